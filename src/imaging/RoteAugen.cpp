/*
 * The red-eye retouch without a window. It has the per-pixel rule, a brush stroke that rewrites
 * only the red byte of each 32-bit pixel under the brush mask, and the coordinate arithmetic of
 * the dialog's view: window point to picture pixel, displayed size, bounded zoom steps, zooming
 * about a point, hand-tool drag scrolling, click detection and the brush outline. All functions
 * are stateless. Only PaintRedEye touches a picture, and it does so through a pixel lock; the view
 * calls the others with its current zoom and scroll.
 */
#include "imaging/RoteAugen.h"

#include "base/Arith.h"
#include "imaging/FilterRows.h"
#include "imaging/HSLUtil.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The bounds of RedEyeZoomStep. MaxDisplaySide caps the zoom so that picture side times zoom stays
// at or below 30000.
constexpr double ZoomFactor = 1.5;
constexpr double MaxZoom = 20;
constexpr double MinZoom = 0.25;
constexpr double MaxDisplaySide = 30000;

} // namespace

// G() and B() give the colour's green and blue. For example, a reddish RGB 200, 40, 60 becomes 50,
// 40, 60, because (40 + 60) >> 1 = 50.
TColor RedEyeRetouch(TColor colour)
{
    const TRGBHSL hsl(colour);
    if (hsl.H() < 0.09 || hsl.H() > 0.9)
        return RGBColor((hsl.G() + hsl.B()) >> 1, hsl.G(), hsl.B());
    // Colours that are not reddish come back with everything above the low 24 bits cleared.
    return colour & 0xFFFFFF;
}

void PaintRedEye(QImage& picture, TPixPinsel& brush, QPoint at)
{
    // A picture that cannot be locked, such as a null one, is left untouched.
    TPixelLock lock(picture);
    if (!lock.Locked())
        return;
    brush.Value(0, 0); // brings a resized mask to its size first
    const int width = brush.Width();
    const int height = brush.Height();
    for (int e = 0; e < height; ++e) {
        // The brush is centred on `at`: with height 5 and at.y() 10, rows 8 to 12 are painted.
        // Rows above the picture are skipped, and the first row below it ends the loop, since
        // later rows only lie further down.
        const int y = at.y() - height / 2 + e;
        if (y < 0)
            continue;
        if (y >= lock.Height())
            break;
        std::uint32_t* row = lock.Row(y);
        for (int f = 0; f < width; ++f) {
            const int x = at.x() - width / 2 + f;
            if (x < 0)
                continue;
            if (x >= lock.Width())
                break;
            // Mask positions with value 0 lie outside the brush's shape and stay untouched.
            if (brush.Value(f, e) == 0)
                continue;
            const std::uint32_t px = row[x];
            // Each pixel is read as 0xAARRGGBB. Only bits 16 to 23 are replaced, and the mask
            // 0xFF00FFFF keeps alpha, green and blue.
            const TColor c = RGBColor(int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF));
            row[x] = (px & 0xFF00FFFFu) | (std::uint32_t(RedOf(RedEyeRetouch(c))) << 16);
        }
    }
}

QPoint RedEyePicturePoint(QPoint window, double zoom)
{
    // The +0.5 takes the centre of the window pixel: window x 3 at zoom 2 gives int(3.5 / 2) = 1.
    return QPoint(int((window.x() + 0.5) / zoom), int((window.y() + 0.5) / zoom));
}

QSize RedEyeDisplaySize(QSize picture, double zoom)
{
    return QSize(int(picture.width() * zoom), int(picture.height() * zoom));
}

double RedEyeZoomStep(double zoom, bool zoomIn, QSize picture)
{
    zoom = zoomIn ? zoom * ZoomFactor : zoom / ZoomFactor;
    // The order matters: MaxZoom first, then the display-side caps, and MinZoom last, so 0.25
    // holds even for a huge picture. Example: a picture 4000 wide at zoom 6 zooms in to 9, which
    // is cut to 30000 / 4000 = 7.5.
    zoom = std::min(zoom, MaxZoom);
    if (picture.width() > 0 && picture.height() > 0) {
        zoom = std::min(zoom, MaxDisplaySide / picture.width());
        zoom = std::min(zoom, MaxDisplaySide / picture.height());
    }
    return std::max(zoom, MinZoom);
}

TRedEyeZoom RedEyeZoomAt(double zoom, bool zoomIn, QSize picture, QPoint window, QPoint scroll,
                         QSize client)
{
    // The picture pixel under the point, truncated. The new scroll puts it at the client centre:
    // at zoom 1 with window x 100 and scroll 0, zooming in gives zoom 1.5 and scroll x = 150 -
    // client width / 2.
    const int px = int((window.x() + scroll.x()) / zoom);
    const int py = int((window.y() + scroll.y()) / zoom);
    TRedEyeZoom out;
    out.Zoom = RedEyeZoomStep(zoom, zoomIn, picture);
    out.Scroll = QPoint(int(px * out.Zoom) - client.width() / 2,
                        int(py * out.Zoom) - client.height() / 2);
    return out;
}

QPoint RedEyeDragScroll(QPoint scrollAtDown, QPoint downPoint, QPoint current)
{
    // Moving the mouse 10 pixels right lowers the scroll by 10, so the picture moves with the
    // mouse.
    return scrollAtDown + downPoint - current;
}

bool RedEyeIsClick(QPoint down, QPoint up)
{
    // For integers, both tests mean at most 2 pixels of movement on each axis.
    return std::abs(up.x() - down.x()) <= 2 && std::abs(up.y() - down.y()) < 3;
}

QRect RedEyeBrushOutline(QPoint window, double zoom, int brushSize)
{
    // qx is the picture pixel under the mouse, and d matches PaintRedEye's width / 2 offset, so
    // the outline covers the painted pixels. Example: zoom 2, window x 21, size 5 gives qx 10,
    // left 16 and right RoundHalfEven(26) + 1 = 27.
    const int qx = int(window.x() / zoom);
    const int qy = int(window.y() / zoom);
    const int d = brushSize / 2;
    const int left = RoundHalfEven(zoom * (qx - d));
    const int top = RoundHalfEven(zoom * (qy - d));
    const int right = RoundHalfEven(zoom * (qx + brushSize - d)) + 1;
    const int bottom = RoundHalfEven(zoom * (qy + brushSize - d)) + 1;
    return QRect(left, top, right - left, bottom - top);
}
