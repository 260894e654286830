/*
 * Turns mouse events into TRedEyeAction records and keeps the zoom, tool, brush and outline state
 * between them. A press stores the viewport point and scroll position. A hand-tool drag scrolls
 * relative to that record, and a release that RedEyeIsClick judges a click zooms at the mouse.
 * With the brush tool each move goes through MoveOutline, which reports the old and new outline
 * rectangles only when they differ.
 */
#include "imaging/RedEyeView.h"

#include "imaging/RoteAugen.h"

TRedEyeViewState::TRedEyeViewState(QSize picture)
    : FPicture(picture)
    , FBrush(InitialBrushSize, InitialBrushSize)
{
    FBrush.MakeCircle();
}

QSize TRedEyeViewState::DisplaySize() const
{
    return RedEyeDisplaySize(FPicture, FZoom);
}

void TRedEyeViewState::SetTool(TRedEyeTool tool)
{
    FTool = tool;
}

void TRedEyeViewState::SetBrushSize(int size)
{
    // FBrushSize is kept beside the mask because Outline sizes the rectangle from it.
    FBrushSize = size;
    FBrush.SetSize(size, size);
    FBrush.MakeCircle();
}

QRect TRedEyeViewState::Outline() const
{
    // With the hand tool the outline is always empty, so MoveOutline reports no change and nothing
    // is repainted.
    if (FTool != TRedEyeTool::Brush || FLastBrush == NoPosition)
        return QRect();
    return RedEyeBrushOutline(FLastBrush, FZoom, FBrushSize);
}

TRedEyeAction TRedEyeViewState::MoveOutline(QPoint display)
{
    TRedEyeAction action;
    const QRect before = Outline();
    FLastBrush = display;
    const QRect after = Outline();
    if (before != after) {
        action.OutlineMoved = true;
        action.OldOutline = before;
        action.NewOutline = after;
    }
    return action;
}

TRedEyeAction TRedEyeViewState::MouseDown(const TRedEyeMouse& mouse, TRedEyeButton button)
{
    // This is recorded for every button and tool, because both the hand-tool drag and the click
    // test in MouseUp measure from this press.
    FDownViewport = mouse.Viewport;
    FDownScroll = mouse.Scroll;
    TRedEyeAction action;
    if (FTool == TRedEyeTool::Brush && button == TRedEyeButton::Left) {
        const QPoint display = mouse.Viewport + mouse.Scroll;
        action = MoveOutline(display);
        action.Paint = true;
        action.PaintAt = RedEyePicturePoint(display, FZoom);
    }
    return action;
}

TRedEyeAction TRedEyeViewState::MouseMove(const TRedEyeMouse& mouse, bool leftHeld)
{
    if (FTool == TRedEyeTool::Hand) {
        TRedEyeAction action;
        if (leftHeld) {
            action.SetScroll = true;
            // The scroll is measured from the press, not from the last move, so it follows the
            // total drag distance.
            action.Scroll = RedEyeDragScroll(FDownScroll, FDownViewport, mouse.Viewport);
        }
        return action;
    }
    const QPoint display = mouse.Viewport + mouse.Scroll;
    TRedEyeAction action = MoveOutline(display);
    if (leftHeld) {
        action.Paint = true;
        action.PaintAt = RedEyePicturePoint(display, FZoom);
    }
    return action;
}

TRedEyeAction TRedEyeViewState::MouseUp(const TRedEyeMouse& mouse, TRedEyeButton button)
{
    if (FTool != TRedEyeTool::Hand ||
        (button != TRedEyeButton::Left && button != TRedEyeButton::Right) ||
        !RedEyeIsClick(FDownViewport, mouse.Viewport))
        return {};
    // The left button zooms in and the right zooms out; a release after a drag zooms nothing.
    return ZoomAt(mouse, button == TRedEyeButton::Left);
}

bool TRedEyeViewState::Wheel(const TRedEyeMouse& mouse, int delta, bool ctrl, TRedEyeAction& action)
{
    if (!ctrl || delta == 0)
        return false;
    action = ZoomAt(mouse, delta < 0);
    return true;
}

TRedEyeAction TRedEyeViewState::Leave()
{
    return MoveOutline(NoPosition);
}

TRedEyeAction TRedEyeViewState::ZoomAt(const TRedEyeMouse& mouse, bool zoomIn)
{
    const TRedEyeZoom zoom =
        RedEyeZoomAt(FZoom, zoomIn, FPicture, mouse.Viewport, mouse.Scroll, mouse.Client);
    // The outline stood at the old scale; it comes back with the next move.
    TRedEyeAction action = MoveOutline(NoPosition);
    FZoom = zoom.Zoom;
    action.Zoomed = true;
    action.SetScroll = true;
    action.Scroll = zoom.Scroll;
    return action;
}
