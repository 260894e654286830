/*
 * Keeps the device state itself (pen, brush, font, pen position, a path bracket and a clip region)
 * and turns it into QPainter calls only at the moment something is drawn. Each drawing call asks
 * Painter() for a painter. Painter() either uses an outside painter or begins one of its own on
 * first use, resets the transform to device pixels and re-applies the clip when it has changed.
 * While a path bracket is open, the line, curve and polygon calls append to FPath instead of
 * drawing. The stroke, fill and clip calls use that path up and close the bracket.
 */
#include "graphics/Canvas.h"

#include "base/Arith.h"
#include "graphics/FontCache.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QTransform>

#include <algorithm>

namespace {

// Half the side of the rectangle DeviceRect gives without a device: it runs from -32000 to 31999,
// so 64000 pixels each way.
constexpr int kNoDeviceExtent = 32000;

Qt::BrushStyle QtBrushStyle(TBrushStyle style)
{
    switch (style) {
    case TBrushStyle::Solid: return Qt::SolidPattern;
    case TBrushStyle::Clear: return Qt::NoBrush;
    case TBrushStyle::Horizontal: return Qt::HorPattern;
    case TBrushStyle::Vertical: return Qt::VerPattern;
    case TBrushStyle::FDiagonal: return Qt::FDiagPattern;
    case TBrushStyle::BDiagonal: return Qt::BDiagPattern;
    case TBrushStyle::Cross: return Qt::CrossPattern;
    case TBrushStyle::DiagCross: return Qt::DiagCrossPattern;
    }
    // Reached only for a value outside the listed enumerators; it falls back to a solid brush.
    return Qt::SolidPattern;
}

Qt::PenStyle QtPenStyle(TPenStyle style)
{
    switch (style) {
    case TPenStyle::Dash: return Qt::DashLine;
    case TPenStyle::Dot: return Qt::DotLine;
    case TPenStyle::DashDot: return Qt::DashDotLine;
    case TPenStyle::DashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::Clear: return Qt::NoPen;
    case TPenStyle::Solid:
    // InsideFrame is drawn as a plain solid line.
    case TPenStyle::InsideFrame: return Qt::SolidLine;
    }
    return Qt::SolidLine;
}

} // namespace

TCanvas::TCanvas(QPaintDevice* device)
    : FDevice(device)
{
}

// A null painter leaves both the device and the outside painter null, so Painter() returns nullptr
// and drawing calls do nothing.
TCanvas::TCanvas(QPainter* painter)
    : FDevice(painter ? painter->device() : nullptr), External(painter)
{
}

TCanvas::~TCanvas()
{
    // Only the canvas's own painter is ended; an outside painter is left active for its owner.
    End();
}

QPainter* TCanvas::Painter()
{
    QPainter* painter = External;
    if (!painter && FDevice) {
        if (!Own) {
            // Another painter already works on the device; a second QPainter cannot begin on it,
            // so this call draws nothing instead.
            if (FDevice->paintingActive())
                return nullptr;
            Own = std::make_unique<QPainter>();
            if (!Own->begin(FDevice)) {
                Own.reset();
                return nullptr;
            }
            // A freshly begun painter has no clip, so the stored clip must be applied below.
            ClipDirty = true;
        }
        painter = Own.get();
    }
    if (!painter || !painter->isActive())
        return nullptr;
    // Reset on every call so that coordinates stay device pixels even if an earlier call left a
    // transform on the painter.
    painter->resetTransform();
    // With an outside painter the clip is set on every call, because its owner may have changed
    // the painter's clip in between.
    if (ClipDirty || External) {
        if (FClip)
            painter->setClipRegion(*FClip);
        else
            painter->setClipping(false);
        ClipDirty = false;
    }
    painter->setRenderHint(QPainter::Antialiasing, Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    return painter;
}

void TCanvas::End()
{
    if (Own) {
        Own->end();
        Own.reset();
    }
    // The next own painter starts without a clip, so Painter() must apply it again.
    ClipDirty = true;
}

QRect TCanvas::DeviceRect() const
{
    if (!FDevice)
        return QRect(QPoint(-kNoDeviceExtent, -kNoDeviceExtent),
                     QPoint(kNoDeviceExtent - 1, kNoDeviceExtent - 1));
    return QRect(0, 0, FDevice->width(), FDevice->height());
}

int TCanvas::DpiX() const
{
    // Without a device, 96 dpi is assumed.
    return FDevice ? FDevice->logicalDpiX() : 96;
}

int TCanvas::DpiY() const
{
    return FDevice ? FDevice->logicalDpiY() : 96;
}

// ---------------------------------------------------------------------------
// State

void TCanvas::Changed(TCanvasPart part)
{
    if (OnChange)
        OnChange(*this, part);
}

void TCanvas::SetPen(const TPen& pen)
{
    FPen = pen;
    Changed(TCanvasPart::Pen);
}

void TCanvas::SetPenColor(TColor color)
{
    FPen.Color = color;
    Changed(TCanvasPart::Pen);
}

void TCanvas::SetPenStyle(TPenStyle style)
{
    FPen.Style = style;
    Changed(TCanvasPart::Pen);
}

void TCanvas::SetPenWidth(int width)
{
    // Negative widths become 0, which ToQPen draws like width 1 as a one-pixel cosmetic line.
    FPen.Width = std::max(0, width);
    Changed(TCanvasPart::Pen);
}

void TCanvas::SetBrush(const TBrush& brush)
{
    FBrush = brush;
    Changed(TCanvasPart::Brush);
}

void TCanvas::SetBrushColor(TColor color)
{
    FBrush.Color = color;
    Changed(TCanvasPart::Brush);
}

void TCanvas::SetBrushStyle(TBrushStyle style)
{
    FBrush.Style = style;
    Changed(TCanvasPart::Brush);
}

void TCanvas::SetFont(const TFont& font)
{
    FFont = font;
    Changed(TCanvasPart::Font);
}

void TCanvas::SetFontColor(TColor color)
{
    FFont.Color = color;
    Changed(TCanvasPart::Font);
}

QPen TCanvas::ToQPen() const
{
    if (FPen.Style == TPenStyle::Clear)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(FPen.Color));
    if (FPen.Width <= 1) {
        // One device pixel whatever the painter's scale; the end point is
        // left out as with device lines.
        pen.setWidth(0);
        pen.setCosmetic(true);
        pen.setStyle(QtPenStyle(FPen.Style));
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidth(FPen.Width);
        pen.setStyle(Qt::SolidLine);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QBrush TCanvas::ToQBrush() const
{
    const Qt::BrushStyle style = QtBrushStyle(FBrush.Style);
    // A Clear brush gives an empty QBrush whatever its colour.
    if (style == Qt::NoBrush)
        return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(FBrush.Color), style);
}

void TCanvas::PrepareShape(QPainter& painter) const
{
    painter.setPen(ToQPen());
    painter.setBrush(ToQBrush());
    // Hatches show the background between their lines, as on the devices
    // the layouts were made for.
    painter.setBackgroundMode(Qt::TransparentMode);
}

// ---------------------------------------------------------------------------
// Lines and shapes

void TCanvas::AddToPath(const QPolygon& points, bool closed)
{
    // Each call starts a new figure at points[0]. FigureOpen stays true for open polylines so that
    // a following LineTo continues them, and is false after a closed polygon. The pen position is
    // not moved.
    if (points.isEmpty())
        return;
    FPath.moveTo(points[0]);
    for (qsizetype i = 1; i < points.size(); ++i)
        FPath.lineTo(points[i]);
    if (closed)
        FPath.closeSubpath();
    FigureOpen = !closed;
}

void TCanvas::MoveTo(QPoint p)
{
    FPenPos = p;
    // Inside a path a move always starts a new figure.
    if (FInPath) {
        FPath.moveTo(p);
        FigureOpen = true;
    }
}

void TCanvas::LineTo(QPoint p)
{
    if (FInPath) {
        // At the start of a path, or after a closed figure, the path has no open figure. Without
        // this moveTo the new line would start at the last path point instead of the pen position.
        if (!FigureOpen) {
            FPath.moveTo(FPenPos);
            FigureOpen = true;
        }
        FPath.lineTo(p);
    } else if (QPainter* painter = Painter()) {
        painter->setPen(ToQPen());
        painter->drawLine(FPenPos, p);
    }
    FPenPos = p;
}

void TCanvas::Polyline(const QPolygon& points)
{
    // Fewer than two points make no line and are ignored, inside a path as well.
    if (points.size() < 2)
        return;
    if (FInPath) {
        AddToPath(points, false);
        return;
    }
    if (QPainter* painter = Painter()) {
        painter->setPen(ToQPen());
        painter->drawPolyline(points);
    }
}

void TCanvas::Polygon(const QPolygon& points)
{
    if (points.size() < 2)
        return;
    if (FInPath) {
        AddToPath(points, true);
        return;
    }
    if (QPainter* painter = Painter()) {
        PrepareShape(*painter);
        painter->drawPolygon(points, Qt::OddEvenFill);
    }
}

void TCanvas::PolyBezier(const QPolygon& points)
{
    if (points.size() < 4)
        return;
    QPainterPath curve(points[0]);
    // Points after the last full triple are dropped. With 6 points, i=1 takes points 1 to 3, and
    // i=4 stops because 6 < 6 fails, so points 4 and 5 are ignored.
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        curve.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (FInPath) {
        FPath.addPath(curve);
        FigureOpen = true;
        return;
    }
    if (QPainter* painter = Painter()) {
        painter->setPen(ToQPen());
        // A Bezier run is only stroked, never filled with the current brush.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(curve);
    }
}

void TCanvas::PolyBezierTo(const QPolygon& points)
{
    if (points.size() < 3)
        return;
    QPainterPath curve(FPenPos);
    qsizetype i = 0;
    for (; i + 2 < points.size(); i += 3)
        curve.cubicTo(points[i], points[i + 1], points[i + 2]);
    // The last used point: with 7 points the loop stops at i=6, so the pen moves to points[5] and
    // points[6] is ignored.
    const QPoint end = points[i - 1];
    if (FInPath) {
        if (!FigureOpen) {
            FPath.moveTo(FPenPos);
            FigureOpen = true;
        }
        // connectPath adds a straight line from the path's last point to FPenPos when they differ,
        // for example after a Polyline, which does not move the pen position.
        FPath.connectPath(curve);
    } else if (QPainter* painter = Painter()) {
        painter->setPen(ToQPen());
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(curve);
    }
    FPenPos = end;
}

void TCanvas::FillRect(const QRect& rect)
{
    // A Clear brush or an empty rectangle draws nothing.
    if (FBrush.Style == TBrushStyle::Clear || rect.isEmpty())
        return;
    if (QPainter* painter = Painter()) {
        painter->setBackgroundMode(Qt::TransparentMode);
        painter->fillRect(rect, ToQBrush());
    }
}

// ---------------------------------------------------------------------------
// Paths

void TCanvas::BeginPath()
{
    // Any path left from before is dropped; odd-even filling matches PathToRegion.
    FPath = QPainterPath();
    FPath.setFillRule(Qt::OddEvenFill);
    FInPath = true;
    FigureOpen = false;
}

void TCanvas::EndPath()
{
    // Only closes the bracket; the path stays until a stroke, fill or clip call uses it.
    FInPath = false;
}

void TCanvas::AbortPath()
{
    FInPath = false;
    FPath = QPainterPath();
}

void TCanvas::CloseFigure()
{
    if (FInPath && FigureOpen) {
        FPath.closeSubpath();
        FigureOpen = false;
    }
}

void TCanvas::StrokePath()
{
    // The path is taken out before the painter is fetched, so it is used up even when nothing can
    // be drawn.
    const QPainterPath path = std::exchange(FPath, QPainterPath());
    FInPath = false;
    if (QPainter* painter = Painter())
        painter->strokePath(path, ToQPen());
}

void TCanvas::FillPath()
{
    QPainterPath path = std::exchange(FPath, QPainterPath());
    FInPath = false;
    path.setFillRule(Qt::OddEvenFill);
    // The path is already used up here, so a Clear brush discards it as well.
    if (FBrush.Style == TBrushStyle::Clear)
        return;
    if (QPainter* painter = Painter()) {
        painter->setBackgroundMode(Qt::TransparentMode);
        painter->fillPath(path, ToQBrush());
    }
}

void TCanvas::StrokeAndFillPath()
{
    QPainterPath path = std::exchange(FPath, QPainterPath());
    FInPath = false;
    path.setFillRule(Qt::OddEvenFill);
    if (QPainter* painter = Painter()) {
        PrepareShape(*painter);
        painter->drawPath(path);
    }
}

QRegion TCanvas::PathToRegion()
{
    const QPainterPath path = std::exchange(FPath, QPainterPath());
    FInPath = false;
    QRegion region;
    // Alternate filling: a pixel belongs to the region when it lies inside
    // an odd number of figures.
    for (const QPolygonF& figure : path.toSubpathPolygons()) {
        // Figures of fewer than three points enclose no pixels. toPolygon rounds each figure to
        // integer points before it is turned into a region.
        if (figure.size() >= 3)
            region ^= QRegion(figure.toPolygon(), Qt::OddEvenFill);
    }
    return region;
}

// ---------------------------------------------------------------------------
// Clipping

void TCanvas::SetClip(std::optional<QRegion> clip)
{
    FClip = std::move(clip);
    // The next Painter() call applies the new clip.
    ClipDirty = true;
}

void TCanvas::CombineClip(const QRegion& region, TRegionMode mode)
{
    QRegion result;
    if (!FClip) {
        // Without a device, a difference starts from the 64000-pixel square of DeviceRect.
        result = mode == TRegionMode::Diff ? QRegion(DeviceRect()).subtracted(region) : region;
    } else {
        switch (mode) {
        case TRegionMode::And: result = FClip->intersected(region); break;
        case TRegionMode::Or: result = FClip->united(region); break;
        case TRegionMode::Xor: result = FClip->xored(region); break;
        case TRegionMode::Diff: result = FClip->subtracted(region); break;
        case TRegionMode::Copy: result = region; break;
        }
    }
    SetClip(std::move(result));
}

void TCanvas::ClipToPath(TRegionMode mode)
{
    // The path is used up even when the combined clip is unchanged.
    CombineClip(PathToRegion(), mode);
}

// ---------------------------------------------------------------------------
// Text

void TCanvas::SetDeviceFont(double emPixels, int escapement)
{
    // Only stored; the next ExtTextOut uses it.
    FEmPixels = emPixels;
    FEscapement = escapement;
}

int TCanvas::DeviceFontHeight() const
{
    // The em height is rounded by RoundHalfEven and kept at least 1, so 0.3 pixels gives 1.
    return std::max(1, RoundHalfEven(FEmPixels));
}

void TCanvas::ExtTextOut(QPoint p, QStringView text, const std::vector<int>& advances)
{
    if (text.isEmpty())
        return;
    const TFontInfo& info = FontCache().Lookup(FFont);
    // A font without a usable raw font draws nothing.
    if (!info.RawFont().isValid())
        return;
    QPainter* painter = Painter();
    if (!painter)
        return;

    // The outlines are scaled to the unrounded em height so that they match
    // the advances, which scale with it too.
    const QRawFont raw = info.SizedRawFont(std::max(1.0, FEmPixels));
    const std::vector<char32_t> codes = CodePoints(text);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(qsizetype(codes.size()));
    positions.reserve(qsizetype(codes.size()));
    // Positions add up the advances along the run. For three characters with advances {7, 5}, x is
    // 0, 7 and 12; the third character has no entry and so adds 0.
    qint64 x = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        glyphs.append(info.Glyph(codes[i]).Index);
        positions.append(QPointF(double(x), 0));
        if (i < advances.size())
            x += advances[i];
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(FFont.Style.testFlag(TFontStyle::Underline));
    run.setStrikeOut(FFont.Style.testFlag(TFontStyle::StrikeOut));

    const int ascent = info.DeviceMetrics(DeviceFontHeight()).Ascent;
    painter->save();
    painter->translate(p);
    // Escapement is in tenths of a degree: 900 rotates by -90 degrees, which on the y-down device
    // turns the text counter-clockwise as seen.
    painter->rotate(-FEscapement / 10.0);
    painter->setPen(ToQColor(FFont.Color));
    // The baseline is placed one ascent down, so that p is the top of the character cell.
    painter->drawGlyphRun(QPointF(0, ascent), run);
    painter->restore();
}

// ---------------------------------------------------------------------------
// Images

void TCanvas::DrawImage(const QTransform& mapping, const QImage& image, const QRectF& source,
                        bool smooth)
{
    if (image.isNull() || source.isEmpty())
        return;
    QPainter* painter = Painter();
    if (!painter)
        return;
    // save and restore keep the mapping and the smoothing hint from reaching later calls.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter->setTransform(mapping);
    // The target rectangle equals the source in image coordinates, so the mapping alone decides
    // where and how large the pixels land.
    painter->drawImage(source, image, source);
    painter->restore();
}

void TCanvas::StretchDraw(const QRect& target, const QImage& image, const QRect& source,
                          bool smooth)
{
    if (image.isNull() || target.isEmpty() || source.isEmpty())
        return;
    if (QPainter* painter = Painter()) {
        // The hint is left set after the call; every call that draws images sets it again first.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter->drawImage(target, image, source);
    }
}
