/*
 * Maps drawing calls given in document millimetres through FTransformation to device pixels and
 * forwards them to a TCanvas that the context does not own. Points go through ToDevice, which
 * trims float noise before rounding. Pen widths and font heights are found by mapping a vector and
 * taking its rounded length. Text layout is measured through an ITextMeasurer on a fixed
 * kMeasureDpi grid and converted to millimetres, while TextOut places characters by cumulatively
 * rounded device advances. Each clip call pushes the canvas clip onto ClipStack and RestoreClip
 * pops it, and pictures are sampled nearest-neighbour into a grid reduced by ReductionFactor, then
 * stretched back onto the canvas by that factor.
 */
#include "graphics/DrawContext.h"

#include "base/Arith.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "graphics/PixelOps.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

// Category for the warnings logged by the picture slots.
Q_LOGGING_CATEGORY(lcRender, "lumarbo.render")

namespace {

// Handle length of a cubic arc that approximates a quarter ellipse, as a
// share of the full width (4/3 * (sqrt(2) - 1) / 2).
constexpr float kEllipseHandle = 0.2761423749154f;

// The layout width is the font's design advance scaled to the em size in measure pixels: a
// 1024-unit advance in a 2048-unit em square at 12 pt (120 pixels per em) gives 60 pixels.
class TDesignMetricsMeasurer final : public ITextMeasurer {
public:
    double TextExtent(const TFont& font, QStringView text) override
    {
        const TFontInfo& info = FontCache().Lookup(font);
        return double(info.TextAdvance(text)) * EmPixels(font) / info.EmSquare();
    }
    double TextCellHeight(const TFont& font, QStringView) override
    {
        const TFontInfo& info = FontCache().Lookup(font);
        return double(info.Metrics().Height) * EmPixels(font) / info.EmSquare();
    }

private:
    // Points to measure pixels; the sign of Size is dropped, so 12 and -12 both give 12 * 720 / 72
    // = 120.
    static double EmPixels(const TFont& font)
    {
        return std::abs(font.Size) * kMeasureDpi / 72.0;
    }
};

// Measure pixels to millimetres: 720 pixels are 25.4 mm, so 60 pixels give about 2.117 mm.
float MeasureToMM(double pixels)
{
    return float(pixels / kMeasureDpi * 25.4);
}

// The smallest reduction that keeps pictures sent to a device at no more
// than 360 dpi; whole-number division of the resolution, or exact.
int ReductionFactor(int dpi, bool exact)
{
    // With dpi 721 the whole-number test stops at 2 (721 / 2 is 360), while the exact test goes on
    // to 3 (360.5 is above 360). A dpi of 360 or less, zero included, keeps 1.
    int f = 1;
    if (exact) {
        while (double(dpi) / f > 360.0)
            ++f;
    } else {
        while (dpi / f > 360)
            ++f;
    }
    return f;
}

// Only the linear part (m[0], m[1], m[3], m[4]) decides; a zero, infinite or NaN determinant means
// the mapping cannot be inverted, and callers then draw nothing.
bool Singular(const TTransformation& t)
{
    const auto& m = t.Matrix();
    const double det = double(m[0]) * m[4] - double(m[1]) * m[3];
    return det == 0 || !std::isfinite(det);
}

// Sums are widened to 64 bits so that a huge sx + sw cannot wrap and pass the bound check.
bool SourceInside(const TLockedBits& data, int sx, int sy, int sw, int sh)
{
    return !data.Empty() && sx >= 0 && sy >= 0 && sw > 0 && sh > 0
           && std::int64_t(sx) + sw <= std::int64_t(data.Width)
           && std::int64_t(sy) + sh <= std::int64_t(data.Height);
}

// True when u lies in [first, first + count) after moving a value one
// below or one past that range onto its edge.
bool PullOntoEdge(int& u, int first, int count)
{
    // With first 0 and count 10, -1 becomes 0 and 10 becomes 9, both accepted; 11 and -2 are left
    // as they are and rejected.
    if (u == first - 1)
        u = first;
    else if (u == first + count)
        u = first + count - 1;
    return u >= first && u < first + count;
}

} // namespace

ITextMeasurer& DesignMetricsMeasurer()
{
    // Created on first use and shared by every context that has no measurer of its own.
    static TDesignMetricsMeasurer measurer;
    return measurer;
}

// bits() on the non-const bitmap gives writable memory; the result points into the bitmap and
// holds only while the bitmap lives unchanged.
TLockedBits BitmapToLockedBits(QImage& bitmap)
{
    TLockedBits bits;
    if (bitmap.isNull() || !pixelops::Is32Bit(bitmap))
        return bits;
    bits.Width = std::uint32_t(bitmap.width());
    bits.Height = std::uint32_t(bitmap.height());
    bits.Stride = std::int32_t(bitmap.bytesPerLine());
    bits.Scan0 = bitmap.bits();
    return bits;
}

// A null picture or a failed conversion leaves Bits empty, which Ok() reports.
TImageLock::TImageLock(const QImage& image)
{
    if (image.isNull())
        return;
    const QImage* source = &image;
    if (!pixelops::Is32Bit(image)) {
        // Kept as a member so Scan0 stays valid for as long as the lock.
        Converted = image.convertToFormat(QImage::Format_ARGB32);
        if (Converted.isNull())
            return;
        source = &Converted;
    }
    Bits.Width = std::uint32_t(source->width());
    Bits.Height = std::uint32_t(source->height());
    Bits.Stride = std::int32_t(source->bytesPerLine());
    // Read only: constBits() does not detach a shared picture.
    Bits.Scan0 = const_cast<std::uint8_t*>(source->constBits());
}

// ---------------------------------------------------------------------------

TDrawContext::TDrawContext(TCanvas* canvas)
    : FCanvas(canvas)
{
}

TDrawContext::~TDrawContext() = default;

void TDrawContext::SetMeasurer(ITextMeasurer* measurer)
{
    Measurer = measurer;
}

void TDrawContext::SetFont(const TFont& font)
{
    FFont = font;
}

void TDrawContext::SetPenColor(TColor color)
{
    FCanvas->SetPenColor(color);
}

void TDrawContext::SetPenStyle(TPenStyle style)
{
    FCanvas->SetPenStyle(style);
}

// With 10 pixels per mm and w = 0.25 the vector is (0, 2.5); 2.5 rounds half to even to 2, so the
// device pen is 2 pixels. Turned 45 degrees with w = 0.3, both components are about 2.12 and round
// to 2, and sqrt(8) = 2.83 rounds to 3.
void TDrawContext::SetPenWidth(float w)
{
    FPenWidth = w;
    int device = 1;
    if (w != 0) {
        float vx, vy;
        FTransformation.TransformVector(0, w, vx, vy);
        const int ix = RoundHalfEven(vx);
        const int iy = RoundHalfEven(vy);
        device = RoundHalfEven(std::sqrt(double(ix) * ix + double(iy) * iy));
    }
    FCanvas->SetPenWidth(device);
}

// The inverse of SetPenWidth: n device pixels are mapped back, without rounding, so PenWidth()
// still reports millimetres.
void TDrawContext::SetPenWidthPixels(int n)
{
    float vx, vy;
    FTransformation.InverseTransformVector(0, float(n), vx, vy);
    FPenWidth = std::sqrt(vx * vx + vy * vy);
    FCanvas->SetPenWidth(n);
}

void TDrawContext::SetBrushColor(TColor color)
{
    FCanvas->SetBrushColor(color);
}

void TDrawContext::SetBrushStyle(TBrushStyle style)
{
    FCanvas->SetBrushStyle(style);
}

QPoint TDrawContext::ToDevice(float x, float y)
{
    float dx, dy;
    FTransformation.TransformPoint(x, y, dx, dy);
    const auto cut = [](float v) {
        // The cut moves values within 0.00005 of a half onto it: 2.49996 becomes 2.5 and rounds to
        // 2, and 3.50002 becomes 3.5 and rounds to 4.
        return RoundHalfEven(std::trunc(double(v) * 10000.0 + 0.5) / 10000.0);
    };
    return QPoint(cut(dx), cut(dy));
}

// Unlike ToDevice there is no rounding, only the inverse of the mapping.
TPointF TDrawContext::ToDocument(int px, int py)
{
    return FTransformation.InverseTransformPoint(PointF(float(px), float(py)));
}

// ---------------------------------------------------------------------------
// Lines and shapes

void TDrawContext::MoveTo(float x, float y)
{
    FCanvas->MoveTo(ToDevice(x, y));
}

void TDrawContext::LineTo(float x, float y)
{
    FCanvas->LineTo(ToDevice(x, y));
}

// Leaves the canvas's current point at the end of the line.
void TDrawContext::Line(float x1, float y1, float x2, float y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

// Each point is mapped and rounded on its own; an empty vector is passed on as an empty polygon.
void TDrawContext::Polyline(const std::vector<TPointF>& points)
{
    QPolygon device;
    device.reserve(qsizetype(points.size()));
    for (const TPointF& p : points)
        device.append(ToDevice(p.X, p.Y));
    FCanvas->Polyline(device);
}

void TDrawContext::PolyBezier(const std::vector<TPointF>& points)
{
    QPolygon device;
    device.reserve(qsizetype(points.size()));
    for (const TPointF& p : points)
        device.append(ToDevice(p.X, p.Y));
    FCanvas->PolyBezier(device);
}

// Continues from the canvas's current point with two control points and an end point.
void TDrawContext::PolyBezierTo(TPointF p1, TPointF p2, TPointF p3)
{
    FCanvas->PolyBezierTo(
        QPolygon({ToDevice(p1.X, p1.Y), ToDevice(p2.X, p2.Y), ToDevice(p3.X, p3.Y)}));
}

void TDrawContext::Rectangle(float l, float t, float r, float b)
{
    // The first corner is repeated at the end, so the outline returns to its start.
    FCanvas->Polygon(QPolygon(
        {ToDevice(l, t), ToDevice(r, t), ToDevice(r, b), ToDevice(l, b), ToDevice(l, t)}));
}

void TDrawContext::RectangleF(const TRectF& r)
{
    Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TDrawContext::CenterRectangle(float cx, float cy, float w, float h)
{
    Rectangle(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
}

// Translating before rotating turns the rectangle about (cx, cy); Pop restores the mapping so
// later calls are unaffected.
void TDrawContext::RotatedRectangle(float angle, float w, float h, float cx, float cy)
{
    FTransformation.Push();
    FTransformation.Translate(cx, cy);
    FTransformation.Rotate(angle);
    Rectangle(-w / 2, -h / 2, w / 2, h / 2);
    FTransformation.Pop();
}

// Four quarter arcs start at the left middle and go through top, right and bottom back to the
// start. Each arc shares its end point with the next, giving 1 + 4 * 3 = 13 points. For w = 20 the
// handles sit 5.52 from the middle point, 0.552 of the radius of 10.
void TDrawContext::EllipsePoints(float cx, float cy, float w, float h, QPolygon& out)
{
    const float kx = kEllipseHandle * w;
    const float ky = kEllipseHandle * h;
    const TPointF points[13] = {
        {cx - w / 2, cy},      {cx - w / 2, cy - ky}, {cx - kx, cy - h / 2},
        {cx, cy - h / 2},      {cx + kx, cy - h / 2}, {cx + w / 2, cy - ky},
        {cx + w / 2, cy},      {cx + w / 2, cy + ky}, {cx + kx, cy + h / 2},
        {cx, cy + h / 2},      {cx - kx, cy + h / 2}, {cx - w / 2, cy + ky},
        {cx - w / 2, cy},
    };
    out.clear();
    for (const TPointF& p : points)
        out.append(ToDevice(p.X, p.Y));
}

void TDrawContext::Ellipse(float cx, float cy, float w, float h)
{
    QPolygon points;
    EllipsePoints(cx, cy, w, h, points);
    // Inside a path opened by the caller the arcs are only added, so several ellipses can form one
    // path or clip.
    if (FCanvas->InPath()) {
        FCanvas->PolyBezier(points);
        FCanvas->CloseFigure();
        return;
    }
    // Otherwise the ellipse gets its own path bracket and is drawn at once.
    FCanvas->BeginPath();
    FCanvas->PolyBezier(points);
    FCanvas->CloseFigure();
    FCanvas->EndPath();
    FCanvas->StrokeAndFillPath();
}

void TDrawContext::BeginPath()
{
    FCanvas->BeginPath();
}

void TDrawContext::EndPath()
{
    FCanvas->EndPath();
}

void TDrawContext::CloseFigure()
{
    FCanvas->CloseFigure();
}

void TDrawContext::StrokePath()
{
    FCanvas->StrokePath();
}

void TDrawContext::FillPath()
{
    FCanvas->FillPath();
}

void TDrawContext::StrokeAndFillPath()
{
    FCanvas->StrokeAndFillPath();
}

// ---------------------------------------------------------------------------
// Clipping

void TDrawContext::PathRectangle(float l, float t, float r, float b)
{
    // Unlike Rectangle the corner is not repeated; the path is left for ClipToPath to consume.
    FCanvas->BeginPath();
    FCanvas->Polygon(QPolygon({ToDevice(l, t), ToDevice(r, t), ToDevice(r, b), ToDevice(l, b)}));
    FCanvas->EndPath();
}

void TDrawContext::ClipToPath(TRegionMode mode)
{
    // Saved before the canvas clip changes, so RestoreClip can bring it back; an absent clip is
    // saved as an empty optional.
    ClipStack.push_back(FCanvas->Clip());
    FCanvas->ClipToPath(mode);
}

void TDrawContext::ClipRect(TRegionMode mode, float l, float t, float r, float b)
{
    PathRectangle(l, t, r, b);
    ClipToPath(mode);
}

void TDrawContext::ClipRotatedRect(TRegionMode mode, float angle, float w, float h, float cx,
                                   float cy)
{
    // The rectangle is mapped to device pixels while the extra rotation is in force; the clip is
    // taken after Pop, from the already mapped path.
    FTransformation.Push();
    FTransformation.Translate(cx, cy);
    FTransformation.Rotate(angle);
    PathRectangle(-w / 2, -h / 2, w / 2, h / 2);
    FTransformation.Pop();
    ClipToPath(mode);
}

void TDrawContext::ClipEllipse(TRegionMode mode, float angle, float w, float h, float cx, float cy)
{
    FTransformation.Push();
    // RotateAt turns about the ellipse's centre; an angle of 0 skips the extra step.
    if (angle != 0)
        FTransformation.RotateAt(cx, cy, angle);
    QPolygon points;
    EllipsePoints(cx, cy, w, h, points);
    FTransformation.Pop();
    FCanvas->BeginPath();
    FCanvas->PolyBezier(points);
    FCanvas->CloseFigure();
    FCanvas->EndPath();
    ClipToPath(mode);
}

void TDrawContext::RestoreClip()
{
    // A RestoreClip with no saved clip removes clipping altogether.
    if (ClipStack.empty()) {
        FCanvas->SetClip(std::nullopt);
        return;
    }
    FCanvas->SetClip(std::move(ClipStack.back()));
    ClipStack.pop_back();
}

// ---------------------------------------------------------------------------
// Text

void TDrawContext::SelectDeviceFont()
{
    // Size in points becomes millimetres (12 pt is 4.233 mm), and the mapped vector (0, size)
    // gives the device em height, kept in FDeviceFontHeight for CharacterAdvances.
    FCanvas->SetFont(FFont);
    float vx, vy;
    FTransformation.TransformVector(0, float(FFont.Size * 25.4 / 72.0), vx, vy);
    const double h = std::sqrt(double(vx) * vx + double(vy) * vy);
    FDeviceFontHeight = float(h);
    // Direction of the mapped vector in tenths of a degree, reduced modulo 3600.
    const int escapement = RoundHalfEven(10 * VectorAngle(vy, vx)) % 3600;
    FCanvas->SetDeviceFont(h, escapement);
}

void TDrawContext::TextOut(const QString& text, int mode, float x, float y)
{
    // A clear brush keeps the text background unpainted; afterwards the style is set to Solid,
    // whatever it was before.
    FCanvas->SetBrushStyle(TBrushStyle::Clear);
    SelectDeviceFont();
    QPoint p = ToDevice(x, y);

    // Advances come from the same device em height the canvas uses, so their sum is the device
    // width of the text.
    const std::vector<int> advances = CharacterAdvances(text, FDeviceFontHeight);
    std::int64_t total = 0;
    for (int advance : advances)
        total += advance;

    // The total device width is mapped back to millimetres and the start moved left by it: 200
    // pixels at 10 pixels per mm start the text 20 mm left of x.
    if (mode == 2) {
        float vx, vy;
        FTransformation.InverseTransformVector(float(total), 0, vx, vy);
        p = ToDevice(x - std::sqrt(vx * vx + vy * vy), y);
    }
    FCanvas->ExtTextOut(p, text, advances);
    FCanvas->SetBrushStyle(TBrushStyle::Solid);
}

std::vector<int> TDrawContext::CharacterAdvances(const QString& text, double emHeight) const
{
    // With widths 3.4, 3.4, 3.4 the running totals 3.4, 6.8, 10.2 round to 3, 7, 10, giving
    // advances 3, 4, 3; rounding each width alone would give 3, 3, 3 and a total of 9.
    const TFontInfo& info = FontCache().Lookup(FFont);
    const std::vector<char32_t> codes = CodePoints(text);
    std::vector<int> advances(codes.size());
    const double em = std::abs(emHeight);
    double cumulative = 0;
    std::int64_t previous = 0;
    // Positions are rounded from the running total, so rounding errors never
    // pile up along the line.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        cumulative += info.CharWidth(codes[i], em);
        // Adding 0.5 before truncating rounds half up for the non-negative totals.
        const auto position = std::int64_t(std::trunc(cumulative + 0.5));
        advances[i] = int(position - previous);
        previous = position;
    }
    return advances;
}

float TDrawContext::TextWidth(const QString& text)
{
    // Falls back to the design-metrics measurer when none was set.
    ITextMeasurer& m = Measurer ? *Measurer : DesignMetricsMeasurer();
    return MeasureToMM(m.TextExtent(FFont, text));
}

float TDrawContext::TextHeight(const QString& text)
{
    ITextMeasurer& m = Measurer ? *Measurer : DesignMetricsMeasurer();
    return MeasureToMM(m.TextCellHeight(FFont, text));
}

void TDrawContext::WrapText(const QString& text, std::vector<TWrappedLine>& lines, float width)
{
    ITextMeasurer& m = Measurer ? *Measurer : DesignMetricsMeasurer();
    // A zero or negative width still gets one character per line.
    const double limit = std::max(0, RoundHalfEven(width / 25.4 * kMeasureDpi));
    const qsizetype n = text.size();
    const auto extent = [&](qsizetype from, qsizetype to) {
        return m.TextExtent(FFont, QStringView(text).mid(from, to - from));
    };

    qsizetype start = 0;
    // Each pass emits one line and moves start forward, so the loop ends.
    while (start < n) {
        qsizetype lastSpace = -1;
        qsizetype k = start;
        // Takes one word at a time (up to a space, a CR or the end) and checks the whole span from
        // start, so spaces inside it are measured too.
        while (true) {
            while (k < n && text[k] != QLatin1Char(' ') && text[k] != QLatin1Char('\r'))
                ++k;
            if (extent(start, k) > limit) {
                if (lastSpace >= 0) {
                    // Breaks at the last space, which belongs to neither line.
                    lines.push_back({text.mid(start, lastSpace - start), false});
                    start = lastSpace + 1;
                } else {
                    // A word longer than the line: the longest head that fits,
                    // at least one character.
                    qsizetype lo = 1;
                    // Binary search for the longest head that fits, relying on the extent growing
                    // with length. For 8 characters of which 5 fit, mid goes 5 (fits), 7, 6,
                    // ending at lo = 5. When even one character is too wide, lo stays 1.
                    qsizetype hi = k - start;
                    while (lo < hi) {
                        const qsizetype mid = (lo + hi + 1) / 2;
                        if (extent(start, start + mid) <= limit)
                            lo = mid;
                        else
                            hi = mid - 1;
                    }
                    lines.push_back({text.mid(start, lo), false});
                    start += lo;
                }
                break;
            }
            // The rest of the text fits, so it becomes the last line, marked as a hard break.
            if (k == n) {
                lines.push_back({text.mid(start), true});
                start = n;
                break;
            }
            if (text[k] == QLatin1Char('\r')) {
                lines.push_back({text.mid(start, k - start), true});
                // CR LF counts as one break; a lone CR keeps what follows.
                start = k + 1 < n && text[k + 1] == QLatin1Char('\n') ? k + 2 : k + 1;
                break;
            }
            // A space: remember it as a break point, step over it and take the next word.
            lastSpace = k;
            ++k;
        }
    }
}

float TDrawContext::DrawText(const QString& text, unsigned flags, float left, float top,
                             float right, float bottom)
{
    // Center wins over right when both flags are set.
    const auto xFor = [&](float width) {
        if (flags & kDtCenter)
            return (left + right - width) / 2;
        if (flags & kDtRight)
            return right - width;
        return left;
    };

    // Without word break the text is one line; kDtCalcRect only measures.
    if (!(flags & kDtWordBreak)) {
        const float width = TextWidth(text);
        const float height = TextHeight(text);
        float y = top;
        if (flags & kDtVCenter)
            y = (top + bottom - height) / 2;
        else if (flags & kDtBottom)
            y = bottom - height;
        if (!(flags & kDtCalcRect))
            TextOut(text, 0, xFor(width), y);
        return height;
    }

    std::vector<TWrappedLine> lines;
    WrapText(text, lines, right - left);
    // Empty text gives no lines and a height of 0.
    if (lines.empty())
        return 0;
    // All lines share one height taken from a sample with a capital and a descender, whatever they
    // contain.
    const float lineHeight = TextHeight(QStringLiteral("Xy"));
    // Three lines of 4.5 mm make 13.5 mm; vertically centred in a box from 0 to 10 that gives
    // -1.75, which the clamp below raises to 0.
    const float total = float(lines.size()) * lineHeight;
    float y = top;
    if (flags & kDtVCenter)
        y = (top + bottom - total) / 2;
    else if (flags & kDtBottom)
        y = bottom - total;
    // Text that does not fit starts at the top and runs out at the bottom.
    y = std::max(y, top);
    if (!(flags & kDtCalcRect)) {
        for (const TWrappedLine& line : lines) {
            // Each line is aligned by its own width.
            TextOut(line.Text, 0, xFor(TextWidth(line.Text)), y);
            y += lineHeight;
        }
    }
    return total;
}

float TDrawContext::DrawTextRect(const TRectF& r, const QString& text, unsigned flags)
{
    return DrawText(text, flags, r.Left, r.Top, r.Right, r.Bottom);
}

TTextMetrics TDrawContext::GetTextMetrics()
{
    // Selects the device font first so the canvas height read next matches the context's font and
    // mapping.
    SelectDeviceFont();
    return FontCache().Lookup(FFont).DeviceMetrics(FCanvas->DeviceFontHeight());
}

// ---------------------------------------------------------------------------
// Picture slots on a plain canvas

bool TDrawContext::Intersects(const TRect& a, const TRect& b)
{
    // Strict comparisons: rectangles that only touch, or an empty one, do not intersect.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TRect TDrawContext::Intersect(const TRect& a, const TRect& b)
{
    TRect r {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
             std::min(a.Bottom, b.Bottom)};
    // Disjoint inputs give an empty rectangle instead of negative sizes: {0,0,10,10} and
    // {20,0,30,10} give left 20 and right 10, and right is raised to 20.
    if (r.Right < r.Left)
        r.Right = r.Left;
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}

namespace {

// The nearest source pixels of the source rectangle for each pixel of a
// reduced device box; pixels whose source lies outside keep the fill. The
// rounding of the first and last device pixels may land one source pixel
// outside; those are pulled onto the edge so that no seam is left.
QImage SampleReduced(const TLockedBits& data, int sx, int sy, int sw, int sh,
                     TTransformation& mapping, const TRect& box, std::uint32_t fill)
{
    // A zero-sized box gives a null image, which is returned as it is.
    QImage image(box.Width(), box.Height(), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(fill);
    for (int y = 0; y < box.Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < box.Width(); ++x) {
            int u, v;
            // Reduced device pixel back to source pixel; the mapping already includes the 1/f
            // reduction.
            mapping.InverseTransformPixel(box.Left + x, box.Top + y, u, v);
            if (PullOntoEdge(u, sx, sw) && PullOntoEdge(v, sy, sh))
                row[x] = data.Row(v)[u];
        }
    }
    return image;
}

// Rounds left and top down and right and bottom up, negatives included, so the reduced box covers
// the original: with f = 2, {-3, 1, 5, 7} becomes {-2, 0, 3, 4}.
TRect Reduce(const TRect& r, int f)
{
    const auto down = [f](int v) { return v >= 0 ? v / f : -((-v + f - 1) / f); };
    const auto up = [f](int v) { return v >= 0 ? (v + f - 1) / f : -(-v / f); };
    return {down(r.Left), down(r.Top), up(r.Right), up(r.Bottom)};
}

} // namespace

void TDrawContext::DrawImageOrthogonalBlt(const QImage& image, float x, float y, float w, float h)
{
    // The negated tests also reject NaN sizes.
    if (image.isNull() || !(w > 0) || !(h > 0))
        return;
    // Device bounding box of the target, cut to the device rectangle; nothing is done when it
    // misses the update rectangle.
    const TRect box = Intersect(FTransformation.BoundingRect(x, y, x + w, y + h), FDeviceRect);
    if (!Intersects(box, FUpdateRect))
        return;
    const TImageLock lock(image);
    if (!lock.Ok()) {
        qCWarning(lcRender).noquote()
            << Format(QStringLiteral("DrawImageOrthogonalBlt: Lockbits failed %d"), {1});
        return;
    }
    const TLockedBits& data = lock.Data();
    // The factor comes from the vertical resolution and is used on both axes.
    const int f = ReductionFactor(FCanvas->DpiY(), false);
    // Combines the reduction by f, the context's mapping, the target origin and the scale from
    // source pixels to target size, so its inverse takes a reduced device pixel to a source pixel.
    TTransformation mapping;
    mapping.Scale(1.0f / f, 1.0f / f);
    mapping.Multiply(FTransformation);
    mapping.Translate(x, y);
    mapping.Scale(w / float(data.Width), h / float(data.Height));
    if (Singular(mapping))
        return;
    const TRect reduced = Reduce(box, f);
    // The whole picture is the source; pixels mapping outside it keep the fill 0.
    const QImage sampled = SampleReduced(data, 0, 0, int(data.Width), int(data.Height), mapping,
                                         reduced, 0);
    // Scaling the reduced box back by f lets each sample cover an f x f block: with f = 2, {-2, 0,
    // 3, 4} becomes the 10 x 8 rectangle at (-4, 0).
    FCanvas->StretchDraw(QRect(reduced.Left * f, reduced.Top * f, reduced.Width() * f,
                               reduced.Height() * f),
                         sampled, sampled.rect(), false);
}

void TDrawContext::DrawBitmapDataOrthogonal(const TLockedBits& data, int sx, int sy, int sw,
                                            int sh, float x, float y, float w, float h)
{
    // sw - 1 source pixels span the width, so a single column or row has no
    // extent to map.
    if (!SourceInside(data, sx, sy, sw, sh) || sw < 2 || sh < 2 || !(w > 0) || !(h > 0))
        return;
    const TRect box = Intersect(FTransformation.BoundingRect(x, y, x + w, y + h), FDeviceRect);
    if (!Intersects(box, FUpdateRect))
        return;
    const int f = ReductionFactor(FCanvas->DpiY(), false);
    TTransformation mapping;
    mapping.Scale(1.0f / f, 1.0f / f);
    mapping.Multiply(FTransformation);
    mapping.Translate(x, y);
    // With sw = 11 and w = 50, each source step is 5 mm, so columns sx and sx + 10 land on x and x
    // + 50.
    mapping.Scale(w / float(sw - 1), h / float(sh - 1));
    // Source coordinates become relative to (sx, sy) before scaling.
    mapping.Translate(float(-sx), float(-sy));
    if (Singular(mapping))
        return;
    const TRect reduced = Reduce(box, f);
    // Device pixels whose source falls outside the rectangle keep this fill.
    constexpr std::uint32_t kPurple = 0xFF800080;
    const QImage sampled = SampleReduced(data, sx, sy, sw, sh, mapping, reduced, kPurple);
    FCanvas->StretchDraw(QRect(reduced.Left * f, reduced.Top * f, reduced.Width() * f,
                               reduced.Height() * f),
                         sampled, sampled.rect(), false);
}

void TDrawContext::DrawImage(const QImage& image, int sx, int sy, int sw, int sh, float cx,
                             float cy, float w, float h, float angle)
{
    // The 64-bit sums keep the bound check from wrapping.
    if (image.isNull() || sx < 0 || sy < 0 || sw <= 0 || sh <= 0
        || std::int64_t(sx) + sw > image.width() || std::int64_t(sy) + sh > image.height())
        return;
    FTransformation.Push();
    FTransformation.Translate(cx, cy);
    FTransformation.Rotate(angle);
    // Only three corners are needed; the fourth follows from the parallelogram.
    const QPoint tl = ToDevice(-w / 2, -h / 2);
    const QPoint tr = ToDevice(w / 2, -h / 2);
    const QPoint bl = ToDevice(-w / 2, h / 2);
    FTransformation.Pop();
    // The picture's top-left, top-right and bottom-left corners go to the
    // three points: a parallelogram.
    const double m11 = double(tr.x() - tl.x()) / sw;
    // If the top edge runs 100 device pixels to the right for sw = 50, m11 is 2 and m12 is 0; m21
    // and m22 are the steps per source row along the left edge.
    const double m12 = double(tr.y() - tl.y()) / sw;
    const double m21 = double(bl.x() - tl.x()) / sh;
    const double m22 = double(bl.y() - tl.y()) / sh;
    // A zero determinant means the corners are collinear, for example when the height maps to no
    // pixels, and nothing is drawn.
    if (m11 * m22 - m12 * m21 == 0)
        return;
    // The offset makes source point (sx, sy) land on tl: with tl.x = 100, m11 = 2, sx = 10 and sy
    // = 0 it is 80, and 2 * 10 + 80 = 100.
    const QTransform mapping(m11, m12, m21, m22, tl.x() - m11 * sx - m21 * sy,
                             tl.y() - m12 * sx - m22 * sy);
    FCanvas->DrawImage(mapping, image, QRectF(sx, sy, sw, sh), true);
}

void TDrawContext::DrawBitmapData(const TLockedBits& data, int sx, int sy, int sw, int sh,
                                  float x, float y, float w, float h)
{
    if (!SourceInside(data, sx, sy, sw, sh) || !(w > 0) || !(h > 0))
        return;
    const auto& m = FTransformation.Matrix();
    // No shear or rotation (off-diagonals zero), or a pure axis swap (diagonals zero), goes to the
    // block-sampling path.
    if ((IsZero(m[1]) && IsZero(m[3])) || (IsZero(m[0]) && IsZero(m[4]))) {
        DrawBitmapDataOrthogonal(data, sx, sy, sw, sh, x, y, w, h);
        return;
    }
    // Uses the exact test for the resolution.
    const int f = ReductionFactor(FCanvas->DpiY(), true);
    TTransformation mapping;
    mapping.Scale(1.0f / f, 1.0f / f);
    mapping.Multiply(FTransformation);
    mapping.Translate(x, y);
    // Here the scale is w / sw, not w / (sw - 1) as in the orthogonal path.
    mapping.Scale(w / float(sw), h / float(sh));
    mapping.Translate(float(-sx), float(-sy));
    if (Singular(mapping))
        return;
    // Bounding box in reduced pixels, widened by one on the right and bottom; pixels it adds that
    // map outside the source are rejected by PullOntoEdge.
    TRect box = mapping.BoundingRect(float(sx), float(sy), float(sx + sw), float(sy + sh));
    box.Right += 1;
    box.Bottom += 1;
    // The device and update rectangles are reduced by f onto the same grid before cutting.
    box = Intersect(box, Reduce(FDeviceRect, f));
    box = Intersect(box, Reduce(FUpdateRect, f));
    if (box.Width() <= 0 || box.Height() <= 0)
        return;

    std::vector<std::uint32_t> run;
    // Each reduced row is drawn as one run from the first to the last pixel whose source lies
    // inside.
    for (int y0 = box.Top; y0 < box.Bottom; ++y0) {
        run.clear();
        int first = 0;
        for (int x0 = box.Left; x0 < box.Right; ++x0) {
            int u, v;
            mapping.InverseTransformPixel(x0, y0, u, v);
            if (PullOntoEdge(u, sx, sw) && PullOntoEdge(v, sy, sh)) {
                if (run.empty())
                    first = x0;
                // Gaps inside a run are filled with 0xFF000000, and each sample gets its top byte
                // set, as the RGB32 line expects.
                run.resize(std::size_t(x0 - first + 1), 0xFF000000u);
                run.back() = data.Row(v)[u] | 0xFF000000u;
            }
        }
        if (run.empty())
            continue;
        // This QImage wraps run's buffer without copying, so run must stay unchanged until
        // StretchDraw returns; it is only cleared for the next row.
        const QImage line(reinterpret_cast<const uchar*>(run.data()), int(run.size()), 1,
                          QImage::Format_RGB32);
        // The run is stretched back by f: f pixels tall and run.size() * f wide, starting at first
        // * f.
        FCanvas->StretchDraw(QRect(first * f, y0 * f, int(run.size()) * f, f), line, line.rect(),
                             false);
    }
}

void TDrawContext::DrawImageAlpha(const TLockedBits&, int, int, int, int, float, float, float,
                                  float)
{
    throw Exception(QStringLiteral("TDrawContext.DrawImageAlpha ist nicht implementiert"));
}

void TDrawContext::DrawShadowRect(float, float, float, float, float, float)
{
    // Painting must go on; the missing shadow is only worth a log line.
    qCWarning(lcRender).noquote() << QStringLiteral(
        "DrawShadowRect(cxDest, cyDest, wDest, hDest, angle, BlurWidth: single) in "
        "TDrawContext noch nicht implementiert");
}
