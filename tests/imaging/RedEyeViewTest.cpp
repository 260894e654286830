/*
 * Tests the red-eye view's mouse logic without any widgets. A TRedEyeViewState is built from a
 * picture size and fed mouse downs, moves, ups, wheel turns and leaves. Each call returns a
 * TRedEyeAction that says whether to zoom, scroll, paint or move the brush outline. With the hand
 * tool, clicks zoom and drags scroll; with the brush tool, presses and drags paint and an outline
 * follows the mouse. The last test hands the action's paint point to PaintRedEye to check which
 * picture pixels the brush reaches.
 */
#include "imaging/RedEyeView.h"
#include "imaging/RoteAugen.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

// Builds the mouse record the view methods take: the viewport position, the scroll offset and the
// client size, which defaults to 400 x 300.
TRedEyeMouse At(int x, int y, QPoint scroll = {}, QSize client = {400, 300})
{
    return {QPoint(x, y), scroll, client};
}

TEST(RedEyeView, HandToolClickZoomsButADragScrolls)
{
    // Every case presses at (100, 100) and releases at Up. Per the cases, releasing up to 2 pixels
    // away on both axes counts as a click, and 3 pixels on either axis counts as a drag that
    // leaves the zoom at 1.
    struct TCase {
        QPoint Up; // the mouse-down is at (100, 100)
        TRedEyeButton Button;
        double Zoom; // afterwards
    } const cases[] = {
        {{100, 100}, TRedEyeButton::Left, 1.5},
        {{102, 102}, TRedEyeButton::Left, 1.5},
        {{98, 98}, TRedEyeButton::Right, 1 / 1.5},
        {{103, 100}, TRedEyeButton::Left, 1}, // 3 pixels across: a drag
        {{100, 103}, TRedEyeButton::Left, 1}, // 3 pixels down
        {{100, 100}, TRedEyeButton::Other, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Up.x() << "," << c.Up.y());
        TRedEyeViewState view(QSize(800, 600));
        view.MouseDown(At(100, 100), c.Button);
        const TRedEyeAction action = view.MouseUp(At(c.Up.x(), c.Up.y()), c.Button);
        EXPECT_DOUBLE_EQ(view.Zoom(), c.Zoom);
        EXPECT_EQ(action.Zoomed, c.Zoom != 1);
        EXPECT_FALSE(action.Paint);
    }

    // The picture follows the mouse while the left button is held.
    TRedEyeViewState view(QSize(800, 600));
    view.MouseDown(At(100, 100, {50, 40}), TRedEyeButton::Left);
    // The drag goes from (100, 100) to (130, 90) with scroll (50, 40), and the scroll moves
    // against the mouse: 50 - 30 = 20 and 40 + 10 = 50.
    const TRedEyeAction drag = view.MouseMove(At(130, 90, {50, 40}), true);
    ASSERT_TRUE(drag.SetScroll);
    EXPECT_EQ(drag.Scroll, QPoint(20, 50));
    // Without the held flag the move is a hover and sets no scroll.
    EXPECT_FALSE(view.MouseMove(At(130, 90, {50, 40}), false).SetScroll);
}

TEST(RedEyeView, ZoomStepsAndLimits)
{
    TRedEyeViewState small(QSize(800, 600));
    // Three clicks, each multiplying the zoom by 1.5: 1.5 * 1.5 * 1.5 = 3.375.
    for (int i = 0; i < 3; ++i)
        small.MouseUp(At(0, 0), TRedEyeButton::Left); // the mouse-down record starts at (0, 0)
    EXPECT_DOUBLE_EQ(small.Zoom(), 3.375);
    // Twenty more steps would pass 20, but the zoom stops there, so the 800 x 600 picture is shown
    // as 16000 x 12000.
    for (int i = 0; i < 20; ++i)
        small.MouseUp(At(0, 0), TRedEyeButton::Left);
    EXPECT_DOUBLE_EQ(small.Zoom(), 20);
    EXPECT_EQ(small.DisplaySize(), QSize(16000, 12000));

    // A 4000 x 3000 picture stops at 7.5 instead (a 30000 x 22500 display), and zooming out stops
    // at 0.25.
    TRedEyeViewState wide(QSize(4000, 3000));
    for (int i = 0; i < 20; ++i)
        wide.MouseUp(At(0, 0), TRedEyeButton::Left);
    EXPECT_DOUBLE_EQ(wide.Zoom(), 7.5);
    for (int i = 0; i < 20; ++i)
        wide.MouseUp(At(0, 0), TRedEyeButton::Right);
    EXPECT_DOUBLE_EQ(wide.Zoom(), 0.25);
}

TEST(RedEyeView, ZoomKeepsThePicturePointUnderTheMouseInTheMiddle)
{
    TRedEyeViewState view(QSize(800, 600));
    // Viewport point (150, 100) with scroll (50, 20) is picture point (200, 120). After the zoom,
    // the scroll puts that point's new place (300, 180) at the client centre (200, 150): 300 - 200
    // = 100 and 180 - 150 = 30.
    view.MouseDown(At(150, 100, {50, 20}), TRedEyeButton::Left);
    const TRedEyeAction a = view.MouseUp(At(150, 100, {50, 20}, {400, 300}), TRedEyeButton::Left);
    // Picture point (200, 120) at zoom 1.5 is (300, 180); centred in 400 x 300.
    ASSERT_TRUE(a.SetScroll);
    EXPECT_EQ(a.Scroll, QPoint(100, 30));
}

TEST(RedEyeView, CtrlWheelZoomsInForNegativeDeltas)
{
    TRedEyeViewState view(QSize(800, 600));
    TRedEyeAction action;
    // Wheel returns whether it handled the turn. Without Ctrl it returns false and leaves the zoom
    // untouched.
    EXPECT_FALSE(view.Wheel(At(10, 10), -120, false, action)) << "without Ctrl the view scrolls";
    EXPECT_DOUBLE_EQ(view.Zoom(), 1);
    EXPECT_TRUE(view.Wheel(At(10, 10), -120, true, action));
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.5);
    EXPECT_TRUE(action.Zoomed);
    // Two positive deltas undo the zoom-in and take one step further out: 1.5, then 1, then 1 /
    // 1.5.
    EXPECT_TRUE(view.Wheel(At(10, 10), 120, true, action));
    EXPECT_TRUE(view.Wheel(At(10, 10), 120, true, action));
    EXPECT_DOUBLE_EQ(view.Zoom(), 1 / 1.5);
}

TEST(RedEyeView, BrushPaintsOnPressAndDragAndItsOutlineFollowsTheMouse)
{
    TRedEyeViewState view(QSize(100, 80));
    // The hand tool never paints.
    EXPECT_FALSE(view.MouseDown(At(10, 10), TRedEyeButton::Left).Paint);
    EXPECT_TRUE(view.Outline().isEmpty());

    view.SetTool(TRedEyeTool::Brush);
    view.MouseUp(At(0, 0), TRedEyeButton::Left); // no zoom in brush mode
    EXPECT_DOUBLE_EQ(view.Zoom(), 1);

    // In brush mode a hover paints nothing, but it reports the outline moving from empty to the
    // one RedEyeBrushOutline gives for the mouse point and the starting brush size of 5.
    const TRedEyeAction hover = view.MouseMove(At(20, 30), false);
    EXPECT_FALSE(hover.Paint);
    ASSERT_TRUE(hover.OutlineMoved);
    EXPECT_TRUE(hover.OldOutline.isEmpty());
    EXPECT_EQ(hover.NewOutline, RedEyeBrushOutline(QPoint(20, 30), 1, 5));

    const TRedEyeAction press = view.MouseDown(At(20, 30, {6, 4}), TRedEyeButton::Left);
    ASSERT_TRUE(press.Paint);
    EXPECT_EQ(press.PaintAt, QPoint(26, 34)); // display point = viewport + scroll
    // The right button never paints with the brush.
    EXPECT_FALSE(view.MouseDown(At(20, 30), TRedEyeButton::Right).Paint);

    view.SetBrushSize(9);
    const TRedEyeAction drag = view.MouseMove(At(40, 30), true);
    EXPECT_TRUE(drag.Paint);
    // The drag passes no scroll, so the paint point equals the viewport point. The new brush size
    // shows both in Brush() and in the outline.
    EXPECT_EQ(drag.PaintAt, QPoint(40, 30));
    EXPECT_EQ(view.Brush().Width(), 9);
    EXPECT_EQ(drag.NewOutline, RedEyeBrushOutline(QPoint(40, 30), 1, 9));

    // Leaving hands back the last outline as OldOutline and leaves no outline behind.
    const TRedEyeAction left = view.Leave();
    EXPECT_TRUE(left.OutlineMoved);
    EXPECT_EQ(left.OldOutline, drag.NewOutline);
    EXPECT_TRUE(left.NewOutline.isEmpty());
    EXPECT_TRUE(view.Outline().isEmpty());
}

TEST(RedEyeView, BrushAtTheCornerTouchesOnlyPixelsInsideThePicture)
{
    // A 6 x 6 picture with a size-5 brush pressed at the top-left corner. The brush centre lands
    // on picture pixel (0, 0), so the brush's first two rows and columns lie outside the picture
    // and must be skipped.
    QImage picture(6, 6, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 60));
    TRedEyeViewState view(picture.size());
    view.SetTool(TRedEyeTool::Brush);
    view.SetBrushSize(5);
    const TRedEyeAction a = view.MouseDown(At(0, 0), TRedEyeButton::Left);
    ASSERT_TRUE(a.Paint);
    PaintRedEye(picture, view.Brush(), a.PaintAt);
    // Brush rows and columns 2..4 fall on picture pixels 0..2; the circle
    // of 5 leaves out its corner (4, 4), which is picture pixel (2, 2).
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Pixels under the brush have their red lowered from 200 to 50; every other pixel
            // keeps 200.
            const bool under = x <= 2 && y <= 2 && !(x == 2 && y == 2);
            EXPECT_EQ(picture.pixelColor(x, y).red(), under ? 50 : 200) << x << "," << y;
        }
}

} // namespace
