// The page strip widget: its size decides the cells, the arrows select,
// a right press opens the page menu for the view under it, a press and
// release selects, and drops arrive as Qt's drop events.
#include "editor/ui/SFormSeiten.h"
#include "editor/ui/StripCursors.h"
#include "editor/ui/ZadoveroMainview.h"

#include "editor/DragFormats.h"
#include "editor/Multicaster.h"
#include "model/BildManager.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Fixture for the page strip tests. It builds fourteen pages and a strip in a shown parent whose
// height leaves the strip's viewport exactly 118 px once the scroll bar is subtracted. Events are
// processed before SetDocument, so the cells are sized from the laid-out height. Every ViewChanged
// must come from the strip and is stored in Views.
class PageStripWidgetTest : public testing::Test {
protected:
    PageStripWidgetTest()
    {
        Doc.ScreenMode = 1;
        for (int i = 0; i < 14; ++i)
            AddPage(Doc);
        Page = std::make_unique<QWidget>();
        Strip = new TSFormSeiten(&Caster, Page.get());
        Page->resize(450, 118 + Strip->ScrollBox()->horizontalScrollBar()->sizeHint().height());
        Page->show();
        QApplication::processEvents();
        Strip->SetDocument(&Doc);
        TMulticaster::TReceiver r;
        r.ViewChanged = [this](const void* sender, int v) {
            EXPECT_EQ(sender, Strip);
            Views.push_back(v);
        };
        Caster.Connect(&Receiver, r);
    }
    // Runs events the strip queued while the fixture's members still exist.
    ~PageStripWidgetTest() override { QApplication::processEvents(); }

    QWidget* Viewport() { return Strip->ScrollBox()->viewport(); }
    TPageStripModel& Model() { return Strip->Model(); }

    // The client pixel of a page point.
    QPoint At(const TFBPage* page, float x, float y)
    {
        TTransformation t;
        Model().ThumbnailMapping(Doc.SpreadOfPage(Doc.IndexOfPage(page)), t);
        Doc.PageOrigin(t, page);
        const TPointF p = t.TransformPoint(PointF(x, y));
        // Page units go through the spread's thumbnail mapping and the page origin. The result is
        // rounded and shifted left by the scroll position to give viewport pixels.
        return QPoint(int(std::lround(p.X)) - Model().ScrollPos(), int(std::lround(p.Y)));
    }

    void Click(Qt::MouseButton button, QPoint p)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), Viewport()->mapToGlobal(QPointF(p)), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), Viewport()->mapToGlobal(QPointF(p)), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &release);
    }

    Qt::DropAction DropAt(const QMimeData& mime, QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The strip must accept the enter, or Qt would not deliver the drop.
        QDragEnterEvent enter(p, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(Viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(p), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        // Qt proposes a move when the source offers one.
        drop.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(Viewport(), &drop);
        // The strip's chosen action, or IgnoreAction when it refused the drop. The events it
        // queued are processed before returning.
        const Qt::DropAction action = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        QApplication::processEvents();
        return action;
    }

    TFBPictureElement* FilledFrame(TFBPage* page, float cx, float cy, float w, float h, QColor colour)
    {
        auto* frame = AddElement<TFBPictureElement>(page, cx, cy, w, h);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colour);
        // The 40 × 30 image is registered with the document's picture manager, and the frame
        // refers to it by index.
        frame->SetRefIndex(Doc.Bildmanager().AddBitmap(img));
        return frame;
    }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    std::unique_ptr<QWidget> Page;
    TSFormSeiten* Strip = nullptr;
    int Receiver = 0;
    std::vector<int> Views;
};

TEST_F(PageStripWidgetTest, TheClientHeightSetsTheCellsAndTheBar)
{
    EXPECT_EQ(Viewport()->height(), 118);
    // A 118 px viewport gives 100 px cells, and the fourteen pages fill 8 of them: a bar maximum
    // of 800 − width.
    EXPECT_EQ(Model().CellWidth(), 100);
    const QScrollBar* bar = Strip->ScrollBox()->horizontalScrollBar();
    EXPECT_EQ(bar->maximum(), 800 - Viewport()->width());
    EXPECT_EQ(bar->singleStep(), 16);
    Page->resize(450, 140 + bar->sizeHint().height());
    QApplication::processEvents();
    // 22 more pixels of height give 22 more of cell width: 122.
    EXPECT_EQ(Model().CellWidth(), 122);
    EXPECT_EQ(bar->maximum(), 8 * 122 - Viewport()->width());
}

TEST_F(PageStripWidgetTest, ArrowsAndClicksSelectViews)
{
    Strip->ScrollBox()->setFocus();
    // Cells are 100 px wide, so x 250 hits cell 2.
    Click(Qt::LeftButton, {250, 50});
    EXPECT_EQ(Model().SelectedView(), 2);
    for (int i = 0; i < 4; ++i) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(Strip->ScrollBox(), &right);
        EXPECT_TRUE(right.isAccepted());
    }
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(Strip->ScrollBox(), &left);
    EXPECT_EQ(Model().SelectedView(), 5);
    // Each step is broadcast: the click's 2, four rights to 6 and a left back to 5.
    EXPECT_EQ(Views, (std::vector<int> {2, 3, 4, 5, 6, 5}));
    // The arrows never scroll on their own: the selected cell is in sight.
    EXPECT_EQ(Strip->ScrollBox()->horizontalScrollBar()->value(), Model().ScrollPos());
    // Cell 5 spans x 500 to 599, and the scroll keeps all of it in sight.
    EXPECT_LE(Model().ScrollPos(), 500);
    EXPECT_GE(Model().ScrollPos() + Viewport()->width(), 600);

    // Another control's choice is shown without a notice back.
    Strip->SelectView(1);
    EXPECT_EQ(Model().SelectedView(), 1);
    // SelectView from another control sends nothing back.
    EXPECT_EQ(Views.size(), 6u);
}

TEST_F(PageStripWidgetTest, ARightPressOpensTheMenuForTheViewUnderIt)
{
    QMenu* menu = Strip->ContextMenu();
    const auto action = [menu](const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); };
    struct Case {
        int X;
        bool Enabled;
    };
    // x 250 is view 2, where insert-before and delete are enabled; x 50 is view 0, where both are
    // disabled.
    for (const Case c : {Case {250, true}, Case {50, false}}) {
        Click(Qt::RightButton, {c.X, 50});
        QApplication::processEvents();
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(action("mnuSeiteVorAktuellerEinfuegen")->isEnabled(), c.Enabled) << c.X;
        EXPECT_EQ(action("mnuSeiteloeschen")->isEnabled(), c.Enabled) << c.X;
        EXPECT_EQ(action("mnuSeiteloeschen")->text(), QStringLiteral("Doppelseite löschen"));
        menu->hide();
    }
    // A later command finds its place at the end.
    auto* extra = new QAction(QStringLiteral("Automatisch füllen..."), Strip);
    Strip->AppendMenuAction(extra);
    EXPECT_EQ(menu->actions().last(), extra);

    Click(Qt::RightButton, {250, 50});
    menu->hide();
    action("mnuSeiteNachAktuellerEinfuegen")->trigger();
    // Inserting after view 2 adds two pages, moves the selection to view 3 and leaves one record.
    EXPECT_EQ(Doc.Pages.Count(), 16);
    EXPECT_EQ(Model().SelectedView(), 3);
    EXPECT_EQ(GetUndoManager().Count(), 1);
}

TEST_F(PageStripWidgetTest, PictureDropsCopyAndShiftExchanges)
{
    TFBPictureElement* source = FilledFrame(Doc.Pages.Items(3), 60, 60, 80, 80, Qt::red);
    TFBPictureElement* target = FilledFrame(Doc.Pages.Items(5), 60, 60, 80, 80, Qt::blue);
    const int red = source->RefIndex();
    const int blue = target->RefIndex();
    QMimeData mime;
    SetPicFrameId(mime, Model().FrameId(source));

    // Shift swaps the two frames' picture indices and answers Move.
    EXPECT_EQ(DropAt(mime, At(Doc.Pages.Items(5), 60, 60), Qt::ShiftModifier), Qt::MoveAction);
    EXPECT_EQ(target->RefIndex(), red);
    EXPECT_EQ(source->RefIndex(), blue);
    // A plain drop copies although Qt proposed a move.
    EXPECT_EQ(DropAt(mime, At(Doc.Pages.Items(5), 60, 60)), Qt::CopyAction);
    EXPECT_EQ(Doc.Bildmanager().Find(target->RefIndex()), Doc.Bildmanager().Find(blue));
    EXPECT_TRUE(source->HasPicture());
    EXPECT_EQ(GetUndoManager().Count(), 2);

    // The drag image is the frame as the strip shows it, hot spot in the
    // middle; a turned frame leaves the corners of its box clear.
    source->Angle = 30;
    QPoint hotSpot;
    const QImage image = Model().DragImage(*source, hotSpot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(hotSpot, QPoint(image.width() / 2, image.height() / 2));
    // After the swap the source shows blue, so the hot spot is pure blue.
    EXPECT_EQ(image.pixelColor(hotSpot).blue(), 255);
    EXPECT_EQ(image.pixelColor(hotSpot).red(), 0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST_F(PageStripWidgetTest, ADroppedViewMovesAfterTheDropReturns)
{
    const TFBPage* moved = Doc.Pages.Items(5);
    QMimeData mime;
    SetViewIndex(mime, 3);
    // x 195 is near the right of cell 1, so the insertion mark shows at 2.
    QDragEnterEvent enter(QPoint(195, 50), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &enter);
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    EXPECT_EQ(Model().Mark(), 2);
    QDropEvent drop(QPointF(195, 50), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &drop);
    EXPECT_EQ(Model().Mark(), TPageStripModel::NoMark);
    // The move waits until the drop has returned and events run. Then view 3's first page, index
    // 5, stands at index 3 and view 2 is selected.
    EXPECT_EQ(Doc.Pages.Items(5), moved);
    QApplication::processEvents();
    EXPECT_EQ(Doc.Pages.Items(3), moved);
    EXPECT_EQ(Model().SelectedView(), 2);
    GetUndoManager().Undo(Doc);
    EXPECT_EQ(Doc.Pages.Items(5), moved);
}

TEST_F(PageStripWidgetTest, DeletingOrMovingTheSelectedElementsPageLeavesNothingBehind)
{
    // The spread view beside the strip, wired as the main window wires them.
    TFBMainView view(&Doc, &Caster);
    view.resize(600, 400);
    view.show();
    // The hook lets the view drop its selection before the strip changes pages. PagesChanged then
    // clamps the view and ViewChanged follows the strip.
    Strip->SetStructureChangeHook([&view] { view.ClearSelectionForStructureChange(); });
    TMulticaster::TReceiver hub;
    hub.PagesChanged = [&view](const void*) { view.AfterStructureChange(); };
    hub.ViewChanged = [&view](const void*, int v) { view.ShowView(v); };
    Caster.Connect(&view, hub);
    // The delete confirmation is answered yes.
    Svc.Prompts().Answers = {mrYes};

    for (const bool remove : {true, false}) {
        view.ShowView(3);
        TFBPictureElement* frame = FilledFrame(Doc.Pages.Items(5), 60, 60, 80, 80, Qt::green);
        view.Select(frame);
        ASSERT_EQ(view.Selection(), frame);
        if (remove) {
            // x 350 is view 3, which holds page 5 and its frame.
            Click(Qt::RightButton, {350, 50});
            Strip->ContextMenu()->hide();
            Strip->ContextMenu()->findChild<QAction*>(QStringLiteral("mnuSeiteloeschen"))->trigger();
        } else {
            QMimeData mime;
            SetViewIndex(mime, 3);
            // View 3 is dropped at the far end of cell 5.
            DropAt(mime, {595, 50});
        }
        EXPECT_EQ(view.Selection(), nullptr);
        // Painting must not touch the frame whose page was deleted or moved.
        view.repaint();
        QApplication::processEvents();
        GetUndoManager().Undo(Doc);
        Strip->RebuildStrip();
        // The undo restores the pages for the next round; the strip and view are rebuilt to match.
        view.AfterStructureChange();
        view.repaint();
    }
}

TEST(StripCursorsTest, PageAndPictureCursorsAreDrawnAtTheScreensDensity)
{
    struct Case {
        int Id;
        qreal Ratio;
        int Side; // device pixels; 0: the plain arrow
    };
    // Ratio 1 gives 32 device pixels and ratio 2 gives 64, while ratio 0 is drawn like ratio 1.
    // crStripArrow and 125 are drawn as no pixmap and give Qt's plain arrow.
    for (const Case c : {Case {crStripView, 1, 32}, Case {crStripPicture, 2, 64}, Case {crStripView, 0, 32},
                         Case {crStripArrow, 1, 0}, Case {125, 1, 0}}) {
        const QPixmap pixmap = StripCursorPixmap(c.Id, c.Ratio);
        EXPECT_EQ(pixmap.width(), c.Side) << c.Id << " at " << c.Ratio;
        const QCursor cursor = StripCursor(c.Id, c.Ratio);
        EXPECT_EQ(cursor.shape(), c.Side ? Qt::BitmapCursor : Qt::ArrowCursor);
        if (c.Side) {
            // The arrow's tip is the hot spot; the picture differs per id.
            EXPECT_EQ(cursor.hotSpot(), QPoint(1, 1));
            EXPECT_NE(pixmap.toImage(), StripCursorPixmap(c.Id == crStripView ? crStripPicture : crStripView, c.Ratio).toImage());
        }
    }
}

} // namespace
