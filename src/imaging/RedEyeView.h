#pragma once

// What the red-eye dialog's view does with the mouse, without the window:
// hand tool (drag to scroll, click to zoom), brush tool (paint on press and
// drag, an outline following the mouse), Ctrl+wheel zoom. The widget feeds
// it points in its viewport and the current scroll position and carries
// out the actions it returns.

#include "imaging/PixPinsel.h"

#include <QPoint>
#include <QRect>
#include <QSize>

enum class TRedEyeTool {
    Hand,  // initial
    Brush,
};

enum class TRedEyeButton { None, Left, Right, Other };

// One mouse event: where it happened in the view's viewport, the scroll
// position at that moment and the viewport's size.
struct TRedEyeMouse {
    QPoint Viewport;
    QPoint Scroll;
    QSize Client;
};

struct TRedEyeAction {
    // Retouch the picture under the brush centred on this picture pixel.
    bool Paint = false;
    QPoint PaintAt;
    // Scroll to this position (the scroll bars still limit it).
    bool SetScroll = false;
    QPoint Scroll;
    // The zoom changed: resize the view to DisplaySize() and scroll to
    // Scroll (SetScroll is set too).
    bool Zoomed = false;
    // The brush outline moved: repaint both rectangles (picture display
    // coordinates; an empty one means none).
    bool OutlineMoved = false;
    QRect OldOutline;
    QRect NewOutline;
};

class TRedEyeViewState {
public:
    static constexpr int InitialBrushSize = 5;
    // Where the outline is while it is not shown.
    static constexpr QPoint NoPosition{-1000, -1000};

    explicit TRedEyeViewState(QSize picture);

    QSize Picture() const { return FPicture; }
    double Zoom() const { return FZoom; }
    TRedEyeTool Tool() const { return FTool; }
    int BrushSize() const { return FBrushSize; }
    TPixPinsel& Brush() { return FBrush; }
    // The picture at the current zoom, each side truncated.
    QSize DisplaySize() const;

    void SetTool(TRedEyeTool tool);
    // 3, 5 or 9 picture pixels across; the mask is made round again.
    void SetBrushSize(int size);

    TRedEyeAction MouseDown(const TRedEyeMouse& mouse, TRedEyeButton button);
    TRedEyeAction MouseMove(const TRedEyeMouse& mouse, bool leftHeld);
    TRedEyeAction MouseUp(const TRedEyeMouse& mouse, TRedEyeButton button);
    // Only with Ctrl held; returns false (not handled) otherwise. Zooms in
    // for a negative delta, out for a positive one.
    bool Wheel(const TRedEyeMouse& mouse, int delta, bool ctrl, TRedEyeAction& action);
    // The mouse left the view: the outline goes.
    TRedEyeAction Leave();

    // The outline's rectangle in display coordinates while shown, else
    // empty.
    QRect Outline() const;
    // The display point (viewport + scroll) where the outline is drawn.
    QPoint OutlinePosition() const { return FLastBrush; }

private:
    TRedEyeAction ZoomAt(const TRedEyeMouse& mouse, bool zoomIn);
    TRedEyeAction MoveOutline(QPoint display);

    QSize FPicture;
    double FZoom = 1;
    TRedEyeTool FTool = TRedEyeTool::Hand;
    int FBrushSize = InitialBrushSize;
    TPixPinsel FBrush;
    QPoint FLastBrush = NoPosition;
    // The mouse-down record.
    QPoint FDownViewport;
    QPoint FDownScroll;
};
