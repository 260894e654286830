// The two element panels as the user meets them: the picture panel's
// slider, buttons and filter menu with their undo records, its resolution
// display and traffic light, the colour-area panel's labels, swatch and
// button, and the splitter grips.

#include "editor/ui/SFormBild.h"
#include "editor/ui/SFormFarbFlaeche.h"
#include "editor/ui/SplitterGrip.h"

#include "editor/Multicaster.h"
#include "i18n/Localizer.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture for the panel tests. The panels and documents share one undo manager reached through
// GetUndoManager, so it is cleared both on the way in and on the way out. Each ElementChanged
// broadcast is stored with its sender. That lets a test tell a panel's own report (Sender ==
// &panel) from a silent refresh, which leaves Reports unchanged.
class PanelsUiTest : public testing::Test {
public:
    PanelsUiTest()
    {
        GetUndoManager().Clear();
        // Two pages; every frame built below goes on page 0.
        for (int i = 0; i < 2; ++i)
            AddPage(Doc);
        TMulticaster::TReceiver r;
        r.ElementChanged = [this](const void* sender, TFBElement* e, TFBPage*) { Reports.push_back({sender, e}); };
        // &Reports is only the key under which the caster keeps this receiver.
        Caster.Connect(&Reports, r);
    }
    ~PanelsUiTest() override { GetUndoManager().Clear(); }

    TUndoManager& Undo() { return GetUndoManager(); }

    // A side × side mm frame holding a px × px picture: px dpi per inch of
    // frame when side is 25.4.
    TFBPictureElement* Frame(int px, float side = 25.4f)
    {
        // Centred at 50,50 on page 0 with the given side in both directions.
        auto* frame = AddElement<TFBPictureElement>(Doc.Pages.Items(0), 50, 50, side, side);
        // Files is bumped on each call, so every frame loads a picture from its own temporary file
        // and a later frame never overwrites an earlier one's image.
        const QString path = Svc.TempPath(QStringLiteral("p%1.png").arg(++Files));
        QImage img(px, px, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 60));
        img.save(path, "PNG");
        frame->LoadPicture(path);
        return frame;
    }

    // The button state is LeftButton for press and move but empty for release, as Qt reports a
    // button that was just let go. sendEvent is synchronous, so the widget has handled the event
    // when this returns.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint at)
    {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    QPoint ThumbCentre(QSlider* slider)
    {
        // The style is asked where it draws the handle for the current value, so the press lands
        // on the thumb under any platform style. subControlRect needs the orientation, range and
        // position copied into the option to place it.
        QStyleOptionSlider opt;
        opt.initFrom(slider);
        opt.orientation = slider->orientation();
        opt.minimum = slider->minimum();
        opt.maximum = slider->maximum();
        opt.sliderPosition = slider->value();
        opt.sliderValue = slider->value();
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider)
            .center();
    }

    // Declared first, so the services are built before and destroyed after the document, caster
    // and panels' parent.
    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    struct TReport {
        const void* Sender;
        TFBElement* Element;
    };
    std::vector<TReport> Reports;
    int Files = 0;
    // Parent widget for every panel under test.
    QWidget Page;
};

TEST_F(PanelsUiTest, PictureSliderShowsWithoutWritingAndTheUserMoveReports)
{
    TSFormBild panel(&Caster, &Page);
    // The slider works in hundredths of zoom: 100..400 covers zoom 1 to 4, and a page step of 10
    // is 0.1 zoom.
    EXPECT_EQ(panel.ZoomTrackbar->minimum(), 100);
    EXPECT_EQ(panel.ZoomTrackbar->maximum(), 400);
    EXPECT_EQ(panel.ZoomTrackbar->pageStep(), 10);
    EXPECT_FALSE(panel.ZoomTrackbar->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(panel.pos(), QPoint(0, 0));

    TFBPictureElement* frame = Frame(400);
    frame->SetZoom(1.234f);
    Doc.Modified = false;
    panel.SetElement(frame);
    // Zoom 1.234 shows as 123, and the lines below check that showing it writes nothing back: no
    // rounding into the frame, no Modified, no report and no undo record.
    EXPECT_EQ(panel.ZoomTrackbar->value(), 123);
    EXPECT_FLOAT_EQ(frame->Zoom(), 1.234f);
    EXPECT_FALSE(Doc.Modified);
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(Undo().Count(), 0);

    // setValue goes down the same path as a user move, so it writes 1.5 and reports once with the
    // panel as sender.
    panel.ZoomTrackbar->setValue(150);
    EXPECT_FLOAT_EQ(frame->Zoom(), 1.5f);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Sender, &panel);
    EXPECT_EQ(Reports[0].Element, frame);
    EXPECT_TRUE(Doc.Modified);
    // 400 px across a 25.4 mm frame is 400 dpi at zoom 1; at zoom 1.5 that is 400 / 1.5 ≈ 266.7,
    // shown as 267.
    EXPECT_EQ(panel.lbldpi->text(), QStringLiteral("267 dpi"));

    // Another sender's change to the frame is shown, again silently.
    frame->SetZoom(2.0f);
    // Called directly as the caster would call it for another sender's change: the slider follows
    // to 200 and Reports stays at one entry.
    panel.ElementChanged(frame->Page, frame);
    EXPECT_EQ(panel.ZoomTrackbar->value(), 200);
    EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(PanelsUiTest, SliderClicksRecordOnlyWhatTheyChange)
{
    TSFormBild panel(&Caster, &Page);
    // Wide enough that a point 10 px from the right end lies well clear of a thumb sitting at the
    // minimum.
    panel.resize(640, 120);
    TFBPictureElement* frame = Frame(400);
    panel.SetElement(frame);
    QSlider* slider = panel.ZoomTrackbar;

    // On the thumb without moving: nothing stays.
    const QPoint thumb = ThumbCentre(slider);
    Mouse(slider, QEvent::MouseButtonPress, thumb);
    EXPECT_EQ(Undo().Count(), 1) << "the record is pushed at the press";
    Mouse(slider, QEvent::MouseButtonRelease, thumb);
    // The press pushed a record, and a release that changed nothing takes it away again.
    EXPECT_EQ(Undo().Count(), 0);

    // Beside the thumb: one page step, undoable.
    const QPoint beside(slider->width() - 10, slider->height() / 2);
    Mouse(slider, QEvent::MouseButtonPress, beside);
    Mouse(slider, QEvent::MouseButtonRelease, beside);
    // A click beside the thumb moves one page step: 10 hundredths, so 1.0 becomes 1.1.
    EXPECT_FLOAT_EQ(frame->Zoom(), 1.1f);
    ASSERT_EQ(Undo().Count(), 1);
    Undo().Undo(Doc);
    EXPECT_FLOAT_EQ(frame->Zoom(), 1.0f);

    // Keys move without a record.
    panel.SetElement(frame);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(slider, &key);
    // Right arrow moves one single step, one hundredth: 1.0 to 1.01, with no undo record.
    EXPECT_FLOAT_EQ(frame->Zoom(), 1.01f);
    EXPECT_EQ(Undo().Count(), 0);
}

TEST_F(PanelsUiTest, AnEmptyFrameDisablesTheControlsAndClearsTheResolution)
{
    TSFormBild panel(&Caster, &Page);
    panel.SetElement(Frame(300));
    ASSERT_TRUE(panel.BtnBildFilter->isEnabled());
    ASSERT_EQ(panel.lbldpi->text(), QStringLiteral("300 dpi"));

    // A frame that never loaded a picture.
    panel.SetElement(AddElement<TFBPictureElement>(Doc.Pages.Items(0), 10, 10, 10, 10));
    for (QWidget* w : std::initializer_list<QWidget*>{panel.ZoomTrackbar, panel.BtnBildDrehenLinks,
                                                       panel.BtnBildDrehenRechts, panel.BtnBildFilter})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(panel.lbldpi->text().isEmpty());
}

TEST_F(PanelsUiTest, TrafficLightShowsTheResolutionBand)
{
    TSFormBild panel(&Caster, &Page);
    const struct {
        int Dpi;
        int LitLamp; // -1: the grey light, its lamps holes
    } cases[] = {{0, -1}, {99, 0}, {100, 1}, {199, 1}, {200, 2}};
    const QRgb lit[] = {qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(0, 255, 0)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dpi);
        // A dpi of 0 stands for a frame without a picture; otherwise Frame(dpi) gives exactly that
        // resolution on a 25.4 mm side.
        panel.SetElement(c.Dpi ? Frame(c.Dpi) : AddElement<TFBPictureElement>(Doc.Pages.Items(0), 10, 10, 10, 10));
        // grab renders at the screen's device pixel ratio, so the logical probe points are scaled
        // by dpr before sampling.
        const QImage shot = panel.pbAmpel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal dpr = shot.devicePixelRatio();
        for (int lamp = 0; lamp < 3; ++lamp) {
            const QRgb pixel = shot.pixel(int(8 * dpr), int((6 + lamp * 10) * dpr));
            if (c.LitLamp < 0)
                EXPECT_NE(pixel, qRgb(255, 0, 255)) << "holes show the background";
            else
                EXPECT_EQ(pixel == lit[lamp], lamp == c.LitLamp) << lamp;
        }
        if (c.LitLamp < 0) {
            // In the no-picture case the body pixel at 4,28 must be mid grey.
            EXPECT_EQ(shot.pixel(int(4 * dpr), int(28 * dpr)), qRgb(128, 128, 128));
        }
    }
}

TEST_F(PanelsUiTest, TurnAndFilterButtonsLeaveOneRecordOrNone)
{
    TSFormBild panel(&Caster, &Page);
    // Frame(400, 40) is a 40 mm frame; its square picture is replaced at once by a 60 × 20 one.
    TFBPictureElement* frame = Frame(400, 40);
    // A picture that is wider than high shows its turns.
    const QString wide = Svc.TempPath(QStringLiteral("wide.png"));
    QImage(60, 20, QImage::Format_RGB32).save(wide, "PNG");
    frame->LoadPicture(wide);
    panel.SetElement(frame);

    for (QToolButton* button : {panel.BtnBildDrehenLinks, panel.BtnBildDrehenRechts}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->click();
        EXPECT_EQ(Undo().Count(), 1);
        // Either turn swaps width and height with one record, and undoing it restores 60 × 20 and
        // leaves the count at zero, ready for the next button.
        EXPECT_EQ(frame->GetPicture().size(), QSize(20, 60));
        Undo().Undo(Doc);
        EXPECT_EQ(frame->GetPicture().size(), QSize(60, 20));
    }

    bool accept = true;
    std::vector<TPictureFilter> ran;
    // The runner stands in for the real filter run. It pushes a filter record itself and returns
    // accept as the outcome.
    panel.SetFilterRunner([&](TFBPictureElement& f, TPictureFilter filter) {
        ran.push_back(filter);
        Undo().AddBildFilter(f);
        return accept;
    });
    const std::vector<QAction*> items{panel.mnuHKIG, panel.mnuHSL, panel.mnuSWCol, panel.mnuRedEye};
    for (QAction* item : items)
        item->trigger();
    // Each menu item runs its own filter once, in menu order; mnuRedEye maps to RoteAugen.
    EXPECT_EQ(ran, (std::vector<TPictureFilter>{TPictureFilter::HKIG, TPictureFilter::HSL, TPictureFilter::SWCol,
                                                TPictureFilter::RoteAugen}));
    EXPECT_EQ(Undo().Count(), 4);
    accept = false;
    TUndoItem* const top = Undo().Top();
    // The runner pushes a fifth record and then declines. Count staying at 4 with the same Top
    // shows the panel removing a declined filter's record.
    panel.mnuHSL->trigger();
    EXPECT_EQ(Undo().Count(), 4);
    EXPECT_EQ(Undo().Top(), top);
}

TEST_F(PanelsUiTest, ColourAreaShowsAndChangesItsColour)
{
    TSFormFarbFlaeche panel(&Caster, &Page);
    panel.resize(300, 120);
    auto* frame = AddElement<TFBPictureElement>(Doc.Pages.Items(0), 50, 50, 20, 20);
    frame->SetSolidColor(RGBColor(10, 20, 30));
    panel.SetElement(frame);
    EXPECT_EQ(panel.lblR->text(), QStringLiteral("10"));
    EXPECT_EQ(panel.lblG->text(), QStringLiteral("20"));
    EXPECT_EQ(panel.lblB->text(), QStringLiteral("30"));
    // The swatch fills exactly the contents area of panFarbe.
    EXPECT_EQ(panel.pbFarbe->geometry(), panel.panFarbe->contentsRect());
    const QImage swatch = panel.pbFarbe->grab().toImage();
    EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), QColor(10, 20, 30));

    std::optional<TColor> answer;
    // Stands in for the colour dialog: an empty answer means the user cancelled, otherwise the
    // answer is written into color.
    panel.Logic().SetAsk([&answer](TColor& color) {
        if (answer)
            color = *answer;
        return bool(answer);
    });
    panel.BtnFarbeAendern->click();
    // A cancelled choice leaves no record and sends no report.
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_TRUE(Reports.empty());

    answer = RGBColor(250, 128, 0);
    panel.BtnFarbeAendern->click();
    ASSERT_EQ(Undo().Count(), 1);
    // One colour record, and one report naming the panel.
    EXPECT_NE(dynamic_cast<TUndoFarbeEinfuegen*>(Undo().Top()), nullptr);
    EXPECT_EQ(panel.lblR->text(), QStringLiteral("250"));
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Sender, &panel);

    Undo().Undo(Doc);
    // The refresh is passed in by hand after the undo, as another sender's change would be.
    panel.ElementChanged(frame->Page, frame);
    EXPECT_EQ(panel.lblR->text(), QStringLiteral("10"));
}

TEST_F(PanelsUiTest, PanelsFollowALanguageSwitch)
{
    TSFormBild bild(&Caster, &Page);
    TSFormFarbFlaeche farbe(&Caster, &Page);
    bild.SetElement(Frame(150));
    TLocalizer& loc = Svc.Services().Localizer();
    // Language 1 gives English captions and language 0 German ones. The dpi label is rebuilt too
    // and still reads 150 dpi.
    loc.SwitchLanguage(1);
    EXPECT_EQ(bild.BtnBildDrehenRechts->text(), QStringLiteral("Turn right"));
    EXPECT_EQ(bild.mnuSWCol->text(), QStringLiteral("Black and white, tint..."));
    EXPECT_EQ(farbe.BtnFarbeAendern->text(), QStringLiteral("Change colour"));
    EXPECT_EQ(bild.lbldpi->text(), QStringLiteral("150 dpi"));
    // A longer caption widens its button instead of being cut.
    EXPECT_GE(bild.BtnBildDrehenRechts->width(), bild.BtnBildDrehenRechts->sizeHint().width());
    // QRect::right() is x + width − 1, so the filter button starts on the first pixel after the
    // turn button.
    EXPECT_EQ(bild.BtnBildFilter->x(), bild.BtnBildDrehenRechts->geometry().right() + 1);
    loc.SwitchLanguage(0);
    EXPECT_EQ(bild.BtnBildDrehenRechts->text(), QStringLiteral("Rechts drehen"));
    EXPECT_EQ(farbe.BtnFarbeAendern->text(), QStringLiteral("Farbe ändern"));
}

TEST(SplitterGrips, HandlesDrawARaisedGripInTheMiddle)
{
    TGripSplitter splitter(Qt::Vertical);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.setHandleWidth(6);
    splitter.resize(110, 200);
    splitter.show();
    // Handle 1 lies between the two child widgets.
    QSplitterHandle* handle = splitter.handle(1);
    ASSERT_NE(dynamic_cast<TGripSplitterHandle*>(handle), nullptr);
    // Resized to 110 × 6, so the probes below sit at known logical points.
    handle->resize(110, 6);
    const QImage shot = handle->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPalette& pal = handle->palette();
    const qreal dpr = shot.devicePixelRatio();
    const QRgb light = pal.color(QPalette::Light).rgb(), dark = pal.color(QPalette::Dark).rgb();
    const auto at = [&](int x, int y) { return shot.pixel(int(x * dpr), int(y * dpr)); };
    // Light on the top row and left column, dark on the bottom row and right column, gives the
    // raised look. x 10 and 99 lie on the grip; x 5 lies outside it.
    EXPECT_EQ(at(50, 0), light);
    EXPECT_EQ(at(10, 2), light);
    EXPECT_EQ(at(50, 4), dark);
    EXPECT_EQ(at(99, 2), dark);
    EXPECT_NE(at(5, 0), light) << "outside the grip";
}

} // namespace
