// The main window and its element panels: which panel gets the selected
// element, notices of other senders reach the panels, and a step that
// frees the shown frame leaves no panel holding it.

#include "app/ui/Mainform.h"
#include "editor/Multicaster.h"
#include "editor/ui/SFormBild.h"
#include "editor/ui/SFormFarbFlaeche.h"
#include "editor/ui/ZadoveroMainview.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class PanelWiring : public ::testing::Test {
protected:
    PanelWiring()
    {
        GetUndoManager().Clear();
        ApplyProductSetup(Doc(), 31, 10, 0);
        Master.RefreshAfterProjectChange();
        Bild = Master.findChild<TSFormBild*>();
        Farbe = Master.findChild<TSFormFarbFlaeche*>();
    }
    ~PanelWiring() override { GetUndoManager().Clear(); }

    TFBDocument& Doc() { return Master.Document(); }
    TFBMainView& View() { return *Master.MainView(); }
    QString ActiveBottomTab() const { return Master.pagecontrolBottom->currentWidget()->objectName(); }

    TFBPictureElement* PictureFrame(TFBPage* page)
    {
        auto* frame = AddElement<TFBPictureElement>(page, 60, 60, 40, 30);
        const QString path = Env.TempPath(QStringLiteral("p.png"));
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(path, "PNG");
        frame->LoadPicture(path);
        return frame;
    }

    TTestServices Env;
    TMaster Master;
    TSFormBild* Bild = nullptr;
    TSFormFarbFlaeche* Farbe = nullptr;
};

TEST_F(PanelWiring, TheChosenPanelGetsTheSelection)
{
    ASSERT_NE(Bild, nullptr);
    ASSERT_NE(Farbe, nullptr);
    EXPECT_EQ(Bild->parentWidget(), Master.pagecontrolBottom->widget(2));
    EXPECT_EQ(Farbe->parentWidget(), Master.pagecontrolBottom->widget(3));

    TFBPage* page = Doc().LeftPage(0) ? Doc().LeftPage(0) : Doc().RightPage(0);
    TFBPictureElement* frame = PictureFrame(page);
    auto* colour = AddElement<TFBPictureElement>(page, 150, 60, 20, 20);
    colour->SetSolidColor(RGBColor(10, 20, 30));

    const struct {
        TFBElement* Selected;
        const char* Tab;
        TFBElement* PictureShown;
    } cases[] = {
        {frame, "tsBild", frame},
        {colour, "tsFarbflaeche", nullptr},
        {nullptr, "tsSeiten", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tab);
        View().Select(c.Selected);
        EXPECT_EQ(ActiveBottomTab(), QString::fromLatin1(c.Tab));
        EXPECT_EQ(Bild->Logic().Element(), c.PictureShown);
    }
    // The colour-area panel keeps its last frame while its tab is hidden.
    EXPECT_EQ(Farbe->Logic().Element(), colour);
    EXPECT_EQ(Farbe->lblR->text(), QStringLiteral("10"));

    // The view's change of the frame reaches the picture panel; the panel
    // acts only on the selection.
    View().Select(frame);
    frame->SetZoom(2.0f);
    Master.Multicaster().ElementChanged(&View(), frame, frame->Page);
    EXPECT_EQ(Bild->ZoomTrackbar->value(), 200);
    Bild->ZoomTrackbar->setValue(250);
    EXPECT_FLOAT_EQ(frame->Zoom(), 2.5f);
    View().Select(nullptr);
    Bild->BtnBildDrehenLinks->click();
    EXPECT_EQ(GetUndoManager().Count(), 0);
}

TEST_F(PanelWiring, UndoingAPageInsertThatFreesTheShownFrameLeavesThePanelsEmpty)
{
    TFBPage* page = Doc().LeftPage(2) ? Doc().LeftPage(2) : Doc().RightPage(2);
    ASSERT_NE(page, nullptr);
    TFBPictureElement* frame = PictureFrame(page);
    auto* colour = AddElement<TFBPictureElement>(page, 150, 60, 20, 20);
    colour->SetSolidColor(RGBColor(1, 2, 3));
    GetUndoManager().AddSeiteEinfuegen(2);
    View().ShowView(2);
    View().Select(colour);
    View().Select(frame);
    ASSERT_EQ(Bild->Logic().Element(), frame);
    ASSERT_EQ(Farbe->Logic().Element(), colour);

    const int spreads = Doc().SpreadCount();
    Master.BtnRueckgaengigClick();
    ASSERT_EQ(Doc().SpreadCount(), spreads - 1) << "the frames' spread is gone";
    EXPECT_EQ(Bild->Logic().Element(), nullptr);
    EXPECT_EQ(Farbe->Logic().Element(), nullptr);
    EXPECT_TRUE(Farbe->lblR->text().isEmpty());
}

} // namespace
