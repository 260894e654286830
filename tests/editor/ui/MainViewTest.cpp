/*
 * Drives the main spread view through its public calls and real Qt events: selection and tracker,
 * view switching and clamping, selection around page structure changes, zoom with its scroll bars
 * and steps, view stepping broadcast to other receivers, handle hit-testing with cursors, painting
 * from the offscreen bitmap and Ctrl+wheel zoom. The fixture builds five pages and a shown 880 ×
 * 680 view before any test runs. It counts SelectionChanged and ZoomChanged, so each test can
 * check that only a real change is reported. With five pages the largest view index is 2.
 */
#include "editor/ui/ZadoveroMainview.h"

#include "editor/Multicaster.h"
#include "model/DocumentTestUtil.h"
#include "model/ZadoveroDocument.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MainViewTest : public testing::Test {
protected:
    MainViewTest()
    {
        Doc.ScreenMode = 1;
        for (int i = 0; i < 5; ++i)
            AddPage(Doc);
        // Built after the pages, so the view starts with them.
        View = std::make_unique<TFBMainView>(&Doc, &Caster);
        View->resize(880, 680);
        View->show();
        QObject::connect(View.get(), &TFBMainView::SelectionChanged,
                         [this] { ++SelectionChanges; });
        QObject::connect(View.get(), &TFBMainView::ZoomChanged, [this] { ++ZoomChanges; });
    }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    std::unique_ptr<TFBMainView> View;
    int SelectionChanges = 0;
    int ZoomChanges = 0;
};

TEST_F(MainViewTest, SelectingTheCurrentSelectionOnlyRefreshesTheTracker)
{
    View->ShowView(1);
    TFBPage* page = Doc.Pages.Items(1);
    TFBTextElement* text = AddElement<TFBTextElement>(page, 60, 70, 40, 20);
    TFBPictureElement* frame = AddElement<TFBPictureElement>(page, 100, 150, 80, 60);

    View->Select(text);
    EXPECT_EQ(SelectionChanges, 1);
    // A text element gets a tracker.
    EXPECT_TRUE(View->Tracker().Visible);
    // The element moved meanwhile: selecting it again takes the new place
    // without a report.
    text->CenterX = 65;
    text->Angle = 30;
    // Selecting the same element again sends no signal, yet the tracker takes the new CenterX and
    // Angle.
    View->Select(text);
    EXPECT_EQ(SelectionChanges, 1);
    EXPECT_TRUE(View->Tracker().Visible);
    EXPECT_EQ(View->Tracker().X, 65);
    EXPECT_EQ(View->Tracker().Angle, 30);

    // Frames get no tracker.
    View->Select(frame);
    EXPECT_EQ(SelectionChanges, 2);
    EXPECT_FALSE(View->Tracker().Visible);
    View->Select(frame);
    EXPECT_EQ(SelectionChanges, 2);
    View->Select(nullptr);
    // Deselecting counts as a change.
    EXPECT_EQ(SelectionChanges, 3);
    EXPECT_EQ(View->Selection(), nullptr);
}

TEST_F(MainViewTest, ChangingTheViewDeselectsAndClampsTheIndex)
{
    View->ShowView(1);
    TFBTextElement* text = AddElement<TFBTextElement>(Doc.Pages.Items(1), 60, 70, 40, 20);
    View->Select(text);
    // Showing the view already shown keeps the selection.
    View->ShowView(1);
    EXPECT_EQ(View->Selection(), text);
    // Past the end clamps to the last view, 2, and drops the selection with one report.
    View->ShowView(99);
    EXPECT_EQ(View->ViewIndex(), 2);
    EXPECT_EQ(View->Selection(), nullptr);
    EXPECT_FALSE(View->Tracker().Visible);
    EXPECT_EQ(SelectionChanges, 2);
}

TEST_F(MainViewTest, StructureChangeDropsTheSelectionBeforePagesGo)
{
    View->ShowView(2);
    TFBTextElement* text = AddElement<TFBTextElement>(Doc.Pages.Items(4), 60, 70, 40, 20);
    View->Select(text);
    ASSERT_EQ(SelectionChanges, 1);

    // Called before the pages go, so the view holds no selected element on a deleted page.
    View->ClearSelectionForStructureChange();
    EXPECT_EQ(View->Selection(), nullptr);
    EXPECT_FALSE(View->Tracker().Visible);
    EXPECT_EQ(SelectionChanges, 2);
    Doc.DeleteSpread(2);
    Doc.Pages.Delete(Doc.Pages.Count() - 1);
    // Clamps the view index to the shrunk spread count.
    View->AfterStructureChange();
    EXPECT_EQ(View->ViewIndex(), Doc.SpreadCount() - 1);
    // Nothing selected: no second report.
    View->ClearSelectionForStructureChange();
    EXPECT_EQ(SelectionChanges, 2);
    // Painting the clamped view works on live pages only.
    View->RenderToBitmap(kNoUpdateRect);
}

TEST_F(MainViewTest, ZoomReportsChangesAndShowsScrollBarsOnlyWhenZoomedIn)
{
    EXPECT_FALSE(View->ScrollModel().Bar(TScrollAxis::Horizontal).Shown());
    EXPECT_EQ(View->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    View->SetZoom(2);
    EXPECT_EQ(ZoomChanges, 1);
    EXPECT_EQ(View->Zoom(), 2);
    // From zoom 2 on, both bars are always on; at zoom 1 they are always off.
    EXPECT_EQ(View->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(View->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The widget's bars and the model agree after the client shrank.
    EXPECT_EQ(View->ScrollModel().ClientWidth(), View->viewport()->width());
    EXPECT_EQ(View->horizontalScrollBar()->value(),
              View->ScrollModel().ScrollPos(TScrollAxis::Horizontal));
    // Setting the zoom already in force sends no ZoomChanged.
    View->SetZoom(2);
    EXPECT_EQ(ZoomChanges, 1);
    View->SetZoom(1);
    EXPECT_EQ(ZoomChanges, 2);
    EXPECT_EQ(View->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(View->ScrollModel().ClientWidth(), View->viewport()->width());
}

TEST_F(MainViewTest, PageStepsScrollFiftyPixels)
{
    // Zoom 3 leaves room to scroll.
    View->SetZoom(3);
    QScrollBar* bar = View->horizontalScrollBar();
    const int start = View->ScrollModel().ScrollPos(TScrollAxis::Horizontal);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(View->ScrollModel().ScrollPos(TScrollAxis::Horizontal), start + 50);
    EXPECT_EQ(bar->value(), start + 50);
    // A page step is 50 px and a single step 10 px: +50 then −10 gives +40.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(View->ScrollModel().ScrollPos(TScrollAxis::Horizontal), start + 40);
}

TEST_F(MainViewTest, NextAndPreviousViewTellTheOthersButNotTheView)
{
    std::vector<std::pair<const void*, int>> heard;
    int other = 0;
    TMulticaster::TReceiver r;
    r.ViewChanged = [&](const void* sender, int view) { heard.emplace_back(sender, view); };
    // &other is only the key for this extra receiver.
    Caster.Connect(&other, r);
    View->NextView();
    View->NextView();
    View->NextView(); // already the last view
    View->PreviousView();
    // Four calls make three broadcasts: the third NextView is at the last view already and sends
    // nothing.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], (std::pair<const void*, int>(View.get(), 1)));
    EXPECT_EQ(heard[1].second, 2);
    EXPECT_EQ(heard[2].second, 1);
    EXPECT_EQ(View->ViewIndex(), 1);
}

TEST_F(MainViewTest, ClicksSelectAndHandlesChangeTheCursor)
{
    View->ShowView(1);
    TFBPage* page = Doc.Pages.Items(1);
    TFBTextElement* text = AddElement<TFBTextElement>(page, 60, 70, 40, 20);
    TTransformation t;
    View->Mapping().PageTransformation(page, t);
    // Maps a page point in page units to viewport pixels through the page's transformation.
    const auto window = [&](float x, float y) {
        const TPointF p = t.TransformPoint(PointF(x, y));
        return QPointF(p.X, p.Y);
    };
    const auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent e(type, at, View->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(View->viewport(), &e);
    };

    send(QEvent::MouseButtonPress, window(60, 70));
    send(QEvent::MouseButtonRelease, window(60, 70));
    EXPECT_EQ(View->Selection(), text);
    EXPECT_TRUE(View->Tracker().Visible);

    // The text is 40 wide and 20 high round 60,70, so its right edge is x 80 and its top edge y
    // 60.
    const QPointF rightEdge = window(80, 70);
    struct Case {
        QPointF At;
        int Cursor;
    };
    // Right edge sizes across, top edge sizes up and down, 12 px beyond the edge turns, the centre
    // moves and an empty spot gives the arrow.
    const Case cases[] = {
        {rightEdge, crTrackSizeWE},
        {window(60, 60), crTrackSizeNS},
        {rightEdge + QPointF(12, 0), crTrackTurn},
        {window(60, 70), crViewMove},
        {window(150, 250), crViewArrow},
    };
    for (const Case& c : cases) {
        send(QEvent::MouseMove, c.At);
        EXPECT_EQ(View->CursorId(), c.Cursor) << c.At.x() << "," << c.At.y();
    }
    send(QEvent::MouseMove, rightEdge);
    EXPECT_EQ(View->viewport()->cursor().shape(), Qt::SizeHorCursor);
    send(QEvent::MouseMove, rightEdge + QPointF(12, 0));
    // The turn cursor is a bitmap cursor, not a Qt shape.
    EXPECT_EQ(View->viewport()->cursor().shape(), Qt::BitmapCursor);

    // Pressing on a handle keeps the selection; an empty spot clears it.
    send(QEvent::MouseButtonPress, rightEdge);
    EXPECT_EQ(View->Selection(), text);
    send(QEvent::MouseButtonPress, window(120, 180));
    EXPECT_EQ(View->Selection(), nullptr);
    EXPECT_FALSE(View->Tracker().Visible);
}

TEST_F(MainViewTest, PaintingCopiesTheOffscreenBitmapToTheWindow)
{
    View->ShowView(1);
    Doc.Pages.Items(2)->Seitenfarbe = RGBColor(10, 200, 30);
    // grab forces a paint, which copies the bitmap and resets the update rectangle to
    // kNoUpdateRect.
    const QImage shot = View->viewport()->grab().toImage();
    EXPECT_EQ(View->UpdateRect(), kNoUpdateRect);
    const QImage& bitmap = View->Bitmap();
    TTransformation t;
    View->Mapping().PageTransformation(Doc.Pages.Items(2), t);
    const TPointF mid = t.TransformPoint(PointF(Doc.PageWidth / 2, Doc.PageHeight / 2));
    // Page 2 appears in view 1, so its centre in the bitmap shows the page colour.
    EXPECT_EQ(bitmap.pixelColor(int(mid.X), int(mid.Y)), QColor(10, 200, 30));
    for (const QPoint p : {QPoint(int(mid.X), int(mid.Y)), QPoint(3, 3), QPoint(200, 300)})
        EXPECT_EQ(shot.pixelColor(p), bitmap.pixelColor(p)) << p.x() << "," << p.y();
}

TEST_F(MainViewTest, CtrlWheelZoomsAboutTheMouse)
{
    const QPointF at(300, 200);
    // An angle delta of 120 is one standard wheel notch.
    const auto wheel = [&](int delta) {
        QWheelEvent e(at, View->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(View->viewport(), &e);
    };
    // Towards the user zooms in by 1.05 a notch; a touchpad's small step
    // zooms in proportion, not by a whole notch.
    wheel(-120);
    EXPECT_FLOAT_EQ(View->Zoom(), 1.05f);
    EXPECT_EQ(ZoomChanges, 1);
    wheel(-12);
    // −12 is a tenth of a notch, so the zoom grows by 1.05^0.1.
    EXPECT_NEAR(View->Zoom(), 1.05 * std::pow(1.05, 0.1), 1e-5);
    // Without Ctrl over no picture the wheel neither zooms nor scrolls.
    View->SetZoom(3);
    const int before = View->ScrollModel().ScrollPos(TScrollAxis::Vertical);
    QWheelEvent plain(at, View->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(View->viewport(), &plain);
    EXPECT_EQ(View->ScrollModel().ScrollPos(TScrollAxis::Vertical), before);
    EXPECT_EQ(View->Zoom(), 3.0f);
}

} // namespace
