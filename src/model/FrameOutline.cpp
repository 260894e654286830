/*
 * Builds the outline path for a picture frame's region type and tests points against it, with the
 * path centred on the origin. Type 1 is an ellipse made of four cubic quarter arcs. Type 2 is a
 * heart of fixed size that ignores width and height. Type 0, and any other value, is a rectangle
 * of the frame's size. Every path uses the winding fill rule, and the point test rounds the point
 * before asking the path.
 */
#include "model/FrameOutline.h"

#include "base/Arith.h"

#include <cmath>

namespace {

// Control-point distance of a quarter ellipse, as a share of the full axis.
constexpr double kEllipseKappa = 0.2761423749154;

QPainterPath RectangleOutline(double w, double h)
{
    QPainterPath path;
    path.moveTo(-w / 2, -h / 2);
    path.lineTo(w / 2, -h / 2);
    path.lineTo(w / 2, h / 2);
    path.lineTo(-w / 2, h / 2);
    path.closeSubpath();
    return path;
}

QPainterPath EllipseOutline(double w, double h)
{
    const double kx = kEllipseKappa * w;
    const double ky = kEllipseKappa * h;
    QPainterPath path;
    path.moveTo(-w / 2, 0);
    path.cubicTo(-w / 2, -ky, -kx, -h / 2, 0, -h / 2);
    path.cubicTo(kx, -h / 2, w / 2, -ky, w / 2, 0);
    path.cubicTo(w / 2, ky, kx, h / 2, 0, h / 2);
    path.cubicTo(-kx, h / 2, -w / 2, ky, -w / 2, 0);
    path.closeSubpath();
    return path;
}

QPainterPath HeartOutline()
{
    QPainterPath path;
    path.moveTo(0, -86);
    path.cubicTo(15, -86, 22, -93, 40, -93);
    path.cubicTo(67, -93, 92, -65, 92, -29);
    path.cubicTo(92, 43, 29, 93, 0, 93);
    path.cubicTo(-29, 93, -92, 43, -92, -29);
    path.cubicTo(-92, -65, -67, -93, -40, -93);
    path.cubicTo(-22, -93, -15, -86, 0, -86);
    path.closeSubpath();
    return path;
}

} // namespace

// Only types 1 and 2 have their own shape; the heart uses fixed coordinates whatever the size.
QPainterPath FrameOutline(int regionTyp, float width, float height)
{
    QPainterPath path;
    switch (regionTyp) {
    case 1:
        path = EllipseOutline(width, height);
        break;
    case 2:
        path = HeartOutline();
        break;
    default:
        path = RectangleOutline(width, height);
        break;
    }
    path.setFillRule(Qt::WindingFill);
    return path;
}

bool FrameOutlineContains(int regionTyp, float width, float height, float x, float y)
{
    // Non-finite points never hit; the point is rounded with RoundHalfEven before the path is
    // asked.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    const QPointF p(RoundHalfEven(x), RoundHalfEven(y));
    return FrameOutline(regionTyp, width, height).contains(p);
}
