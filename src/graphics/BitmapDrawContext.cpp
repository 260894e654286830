/*
 * Paints pictures and a soft shadow straight into the pixels of a 32-bit QImage. Each drawing
 * routine refreshes the device rectangle and returns early on bad input. It bounds its target in
 * device pixels, cuts that to the bitmap and the update rectangle, and splits it into scan
 * rectangles, following the canvas clip where asked. It then builds the source-to-device mapping
 * and steps its fixed-point inverse along each row. ForEachRow hands half of every rectangle to a
 * helper thread once the area reaches ThreadingThreshold. DrawImageSampled also keeps the sampled
 * pixels in a TSampledPicture, so a repeat draw at the same mapping only copies them.
 */
#include "graphics/BitmapDrawContext.h"

#include "base/Arith.h"
#include "graphics/PixelOps.h"
#include "graphics/ShadowBitmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

// Pixel area from which ForEachRow uses a second thread; zero or a negative value keeps all work
// on the calling thread. For example, 200000 is about a 500 by 400 box.
int TBitmapDrawContext::ThreadingThreshold = 200000;

namespace {

using pixelops::PutPixel;

// Largest device coordinate for which the incremental stepping of the
// 16.16 loop equals IntToFixed followed by FixedMul exactly.
constexpr int kFixedLimit = 32767;

// The determinant of the linear entries m[0], m[1], m[3] and m[4], taken in double; a zero or
// non-finite value means the mapping has no usable inverse.
bool Singular(const TTransformation& t)
{
    const auto& m = t.Matrix();
    const double det = double(m[0]) * m[4] - double(m[1]) * m[3];
    return det == 0 || !std::isfinite(det);
}

// A source rectangle inside the picture and a target of positive size.
bool ValidSlot(const TLockedBits& data, int sx, int sy, int sw, int sh, float w, float h)
{
    // The sums are taken in 64 bits so that sx + sw cannot overflow int; with sx = 10 and sw = 20,
    // the picture must be at least 30 pixels wide.
    return !data.Empty() && sx >= 0 && sy >= 0 && sw > 0 && sh > 0
           && std::int64_t(sx) + sw <= std::int64_t(data.Width)
           && std::int64_t(sy) + sh <= std::int64_t(data.Height) && w > 0 && h > 0;
}

// Source pixels to device pixels for a picture drawn into the millimetre
// rectangle (x, y, w, h); false when the mapping cannot be inverted.
bool SlotMapping(const TTransformation& device, float x, float y, float w, float h, int sx, int sy, int sw,
                 int sh, TTransformation& mapping)
{
    // The steps run from the device outwards: move to the rectangle's corner, scale so that sw
    // source pixels span w, then shift by -sx so that source pixel sx lands on x. With w = 50 and
    // sw = 100, each source pixel covers 0.5 units.
    mapping.Assign(device);
    mapping.Translate(x, y);
    mapping.Scale(w / float(sw), h / float(sh));
    mapping.Translate(float(-sx), float(-sy));
    mapping.Prepare();
    return !Singular(mapping);
}

std::uint32_t* DestRow(QImage& bitmap, int y)
{
    // bytesPerLine is widened before the multiply so large bitmaps do not overflow int; callers
    // call bits() once beforehand, so that this call from a helper thread never detaches the
    // image.
    return reinterpret_cast<std::uint32_t*>(bitmap.bits() + std::intptr_t(bitmap.bytesPerLine()) * y);
}

// Calls fn(y, x0, x1) for every row of every rectangle; large jobs are
// split by rows between this thread and one more. Rows never overlap, so
// the halves write disjoint memory.
template <class Fn>
void ForEachRow(const std::vector<TRect>& rects, int threshold, Fn&& fn)
{
    // Total area in 64 bits, so that many large rectangles cannot overflow.
    std::int64_t area = 0;
    for (const TRect& r : rects)
        area += std::int64_t(r.Width()) * r.Height();
    // Each rectangle is cut at mid; with Top 0 and Height 5, mid is 2, the upper half does rows 0
    // and 1 and the lower half rows 2 to 4.
    const auto rows = [&](bool upper) {
        for (const TRect& r : rects) {
            const int mid = r.Top + r.Height() / 2;
            const int from = upper ? r.Top : mid;
            const int to = upper ? mid : r.Bottom;
            for (int y = from; y < to; ++y)
                fn(y, r.Left, r.Right);
        }
    };
    // The helper takes every upper half and this thread every lower half; fn must therefore
    // tolerate concurrent calls on distinct rows. The join comes before returning, so the captured
    // references outlive the helper.
    if (threshold > 0 && area >= threshold && std::thread::hardware_concurrency() > 1) {
        std::thread helper([&] { rows(true); });
        rows(false);
        helper.join();
    } else {
        // Without threading, both halves run in turn, which visits every row in order from top to
        // bottom.
        rows(true);
        rows(false);
    }
}

// One pixel of DrawImageAlpha: a position exactly one unit before the
// first or at the end of the source edges is moved onto the edge; inside
// the edges it is sampled bilinearly and put by its alpha.
inline void AlphaPixel(std::uint32_t& d, std::int32_t fx, std::int32_t fy,
                       const std::uint8_t* scan0, std::intptr_t stride, int width, int height,
                       std::int32_t left, std::int32_t right, std::int32_t top,
                       std::int32_t bottom, std::uint32_t orMask)
{
    // The edges are in 16.16, so left - 1 is one 1/65536 step before the first source column; only
    // that exact value and the end edge are snapped inwards.
    if (fx == left - 1)
        fx = left;
    else if (fx == right)
        fx = right - 1;
    if (fy == top - 1)
        fy = top;
    else if (fy == bottom)
        fy = bottom - 1;
    if (fx < left || fx >= right || fy < top || fy >= bottom)
        return;
    // The sample's alpha decides the write: 255 replaces the pixel, 0 leaves it, anything else
    // blends it; orMask then forces the alpha byte on RGB32 targets.
    const std::uint32_t s = pixelops::Bilinear(scan0, stride, width, height, fx, fy);
    const std::uint32_t a = s >> 24;
    if (a == 255)
        d = s;
    else if (a != 0)
        d = pixelops::BlendPixel(d, s) | orMask;
}

} // namespace

// Makes a canvas of its own over the bitmap; OwnCanvas keeps it alive for the context's lifetime.
TBitmapDrawContext::TBitmapDrawContext(QImage* bitmap)
    : TBitmapDrawContext(bitmap, nullptr, std::make_unique<TCanvas>(bitmap))
{
}

// Borrows both the image and the canvas of the shadow bitmap; nothing is owned here.
TBitmapDrawContext::TBitmapDrawContext(TShadowBitmap& bitmap)
    : TBitmapDrawContext(&bitmap.Image(), &bitmap.Canvas(), nullptr)
{
}

// The base gets the given canvas or own.get() before own is moved into OwnCanvas. Every raw pixel
// routine here reads and writes 32-bit words, so any other format is converted to ARGB32, after
// the canvas over the old image has been ended.
TBitmapDrawContext::TBitmapDrawContext(QImage* bitmap, TCanvas* canvas,
                                       std::unique_ptr<TCanvas> own)
    : TDrawContext(canvas ? canvas : own.get()), FBitmap(bitmap), OwnCanvas(std::move(own))
{
    if (!FBitmap->isNull() && !pixelops::Is32Bit(*FBitmap)) {
        FCanvas->End();
        *FBitmap = FBitmap->convertToFormat(QImage::Format_ARGB32);
    }
    RefreshDeviceRect();
}

TBitmapDrawContext::~TBitmapDrawContext() = default;

void TBitmapDrawContext::RefreshDeviceRect()
{
    // Refreshed at the start of each drawing routine, so clipping follows the bitmap's current
    // size.
    FDeviceRect = {0, 0, FBitmap->width(), FBitmap->height()};
}

TRect TBitmapDrawContext::CutBox(const TRect& box) const
{
    // Output may touch only the bitmap and the current update rectangle.
    return Intersect(Intersect(box, FDeviceRect), FUpdateRect);
}

// Returns false on an empty box, or when the clip leaves nothing of it.
bool TBitmapDrawContext::ScanRects(const TRect& box, bool useClip, std::vector<TRect>& rects) const
{
    rects.clear();
    if (box.Width() <= 0 || box.Height() <= 0)
        return false;
    if (useClip && FCanvas->HasClip()) {
        // QRect right() and bottom() are inclusive, hence the +1 to give the exclusive right and
        // bottom of TRect; QRect(5, 5, 10, 10) becomes Left 5, Right 15.
        const QRegion region =
            FCanvas->Clip()->intersected(QRect(box.Left, box.Top, box.Width(), box.Height()));
        for (const QRect& r : region)
            rects.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    } else {
        rects.push_back(box);
    }
    return !rects.empty();
}

void TBitmapDrawContext::DrawImage(const QImage& image, int sx, int sy, int sw, int sh, float cx,
                                   float cy, float w, float h, float angle)
{
    DrawImageInto(nullptr, image, sx, sy, sw, sh, cx, cy, w, h, angle);
}

void TBitmapDrawContext::DrawImageSampled(TSampledPicture& samples, const QImage& image, int sx, int sy,
                                          int sw, int sh, float cx, float cy, float w, float h,
                                          float angle)
{
    DrawImageInto(&samples, image, sx, sy, sw, sh, cx, cy, w, h, angle);
}

namespace {

// The 20.12 inverse of the picture mapping, stepped one pixel at a time
// with the same wrapping 32-bit sums as InverseTransformPixel. Calls
// put(x, sample) for every pixel of the row inside the picture's part.
template <class Put>
inline void SampleRow(const TLockedBits& src, const std::array<std::int32_t, 6>& inv, int sx, int sy,
                      int sw, int sh, int y, int x0, int x1, Put&& put)
{
    // Locals, so that stores into the bitmap do not force reloads.
    const std::uint8_t* scan0 = src.Scan0;
    const std::intptr_t stride = src.Stride;
    const std::uint32_t left = std::uint32_t(sx), top = std::uint32_t(sy);
    const std::uint32_t width = std::uint32_t(sw), height = std::uint32_t(sh);
    const std::uint32_t stepX = std::uint32_t(inv[0]);
    const std::uint32_t stepY = std::uint32_t(inv[3]);
    // The start position for x0 in 20.12. 2047 is one unit short of half a pixel (4096 / 2), so
    // the shift by 12 rounds to nearest with exact halves going down. The sums are unsigned, so
    // any wrap is defined.
    std::uint32_t ax = std::uint32_t(x0) * stepX + std::uint32_t(y) * std::uint32_t(inv[1])
                       + std::uint32_t(inv[2]) + 2047u;
    std::uint32_t ay = std::uint32_t(x0) * stepY + std::uint32_t(y) * std::uint32_t(inv[4])
                       + std::uint32_t(inv[5]) + 2047u;
    for (int x = x0; x < x1; ++x, ax += stepX, ay += stepY) {
        const std::int32_t u = std::int32_t(ax) >> 12;
        const std::int32_t v = std::int32_t(ay) >> 12;
        // Subtracting the edge in unsigned form turns left <= u < left + width into one compare,
        // since values below left wrap to large numbers.
        if (std::uint32_t(u) - left < width && std::uint32_t(v) - top < height)
            put(x, reinterpret_cast<const std::uint32_t*>(scan0 + stride * v)[u]);
    }
}

inline void PutSample(std::uint32_t& d, std::uint32_t s, std::uint32_t mask)
{
    // 255 copies, 0 skips, anything else blends; mask sets the alpha byte for RGB32 targets.
    const std::uint32_t a = s >> 24;
    if (a == 255)
        d = s;
    else if (a != 0)
        d = pixelops::BlendPixel(d, s) | mask;
}

// Samples the whole box into samples; false (samples cleared) when a row's
// pixels inside the picture do not form one run, which only a degenerate
// mapping gives.
bool TakeSamples(TSampledPicture& samples, const TLockedBits& src, int threshold)
{
    const TRect box = samples.Box;
    const int bw = box.Width();
    // Spans hold each row's [first, last) in device x, with {0, 0} for rows the picture misses.
    // Pixels hold one full box row per device row.
    samples.Spans.assign(std::size_t(box.Height()), {0, 0});
    samples.Pixels.assign(std::size_t(bw) * std::size_t(box.Height()), 0);
    // Atomic because ForEachRow may run rows on two threads at once.
    std::atomic<bool> runs {true}, opaque {true};
    ForEachRow({box}, threshold, [&](int y, int x0, int x1) {
        const std::size_t row = std::size_t(y - box.Top);
        // Offset by -box.Left so that out can be indexed by device x directly.
        std::uint32_t* out = samples.Pixels.data() + row * std::size_t(bw) - box.Left;
        int first = -1, last = -1;
        bool gap = false, solid = true;
        SampleRow(src, samples.Inverse, samples.Sx, samples.Sy, samples.Sw, samples.Sh, y, x0, x1,
                  [&](int x, std::uint32_t s) {
                      // A gap is any kept pixel that is not right after the previous one; pixels
                      // at 3, 4 and 6 give last = 5 at x = 6 and fail the run.
                      if (first < 0)
                          first = x;
                      else if (x != last)
                          gap = true;
                      last = x + 1;
                      out[x] = s;
                      // The samples count as opaque only if every kept pixel of every row has
                      // alpha 255, which allows the later plain copy.
                      solid = solid && (s >> 24) == 255;
                  });
        if (gap)
            runs = false;
        if (!solid)
            opaque = false;
        if (first >= 0)
            samples.Spans[row] = {first, last};
    });
    samples.Opaque = opaque;
    if (!runs) {
        samples.Clear();
        return false;
    }
    samples.Valid = true;
    return true;
}

} // namespace

void TBitmapDrawContext::DrawImageInto(TSampledPicture* samples, const QImage& image, int sx, int sy,
                                       int sw, int sh, float cx, float cy, float w, float h,
                                       float angle)
{
    RefreshDeviceRect();
    // Quiet return on a null bitmap or picture, a source rectangle outside the image, or a size
    // that is not positive (NaN included).
    if (FBitmap->isNull() || image.isNull() || sx < 0 || sy < 0 || sw <= 0 || sh <= 0
        || std::int64_t(sx) + sw > image.width() || std::int64_t(sy) + sh > image.height()
        || !(w > 0) || !(h > 0))
        return;

    // The frame is the rotated rectangle centred on (cx, cy); Push and Pop leave FTransformation
    // as it was.
    FTransformation.Push();
    FTransformation.Translate(cx, cy);
    FTransformation.Rotate(angle);
    TRect frame = FTransformation.BoundingRect(-w / 2, -h / 2, w / 2, h / 2);
    FTransformation.Pop();
    // One extra pixel on every side catches rounding at the frame's edge.
    frame = {frame.Left - 1, frame.Top - 1, frame.Right + 1, frame.Bottom + 1};
    const TRect box = CutBox(frame);
    std::vector<TRect> rects;
    if (!ScanRects(box, true, rects))
        return;

    // Rotate about the centre, move to the top-left corner, scale source pixels to the size, then
    // shift by the source offset, so that pixel (sx, sy) lands on the corner.
    TTransformation mapping;
    mapping.Assign(FTransformation);
    mapping.RotateAt(cx, cy, angle);
    mapping.Translate(cx - w / 2, cy - h / 2);
    mapping.Scale(w / float(sw), h / float(sh));
    mapping.Translate(float(-sx), float(-sy));
    mapping.Prepare();
    if (Singular(mapping))
        return;

    const auto inv = mapping.InverseFixed12();
    // On RGB32 targets blended pixels get a full alpha byte.
    const std::uint32_t orMask = FBitmap->format() == QImage::Format_RGB32 ? 0xFF000000u : 0;
    QImage& bitmap = *FBitmap;

    if (samples) {
        // The whole frame within the bitmap, not only what this update
        // needs, so that the next update at this mapping finds its pixels.
        const TRect sampled = Intersect(frame, FDeviceRect);
        const std::array<std::int32_t, 6> inverse {inv[0], inv[1], inv[2], inv[3], inv[4], inv[5]};
        // The cache is reused only when image, source rectangle, inverse and box all match what it
        // was built for.
        const bool same = samples->Valid && samples->ImageKey == image.cacheKey() && samples->Sx == sx
                          && samples->Sy == sy && samples->Sw == sw && samples->Sh == sh
                          && samples->Inverse == inverse && samples->Box == sampled;
        if (!same) {
            samples->Clear();
            samples->ImageKey = image.cacheKey();
            samples->Sx = sx;
            samples->Sy = sy;
            samples->Sw = sw;
            samples->Sh = sh;
            samples->Inverse = inverse;
            samples->Box = sampled;
            const TImageLock lock(image);
            if (!lock.Ok())
                return;
            // When sampling fails, samples becomes null and drawing falls through to direct
            // sampling below.
            if (!TakeSamples(*samples, lock.Data(), ThreadingThreshold))
                samples = nullptr;
        }
        if (samples) {
            const TSampledPicture& kept = *samples;
            const int bw = kept.Box.Width();
            bitmap.bits(); // detach once, before any helper thread writes
            ForEachRow(rects, ThreadingThreshold, [&](int y, int x0, int x1) {
                const std::size_t row = std::size_t(y - kept.Box.Top);
                const auto [first, last] = kept.Spans[row];
                // Only the part of the scan rectangle inside the row's span is written.
                const int from = std::max(x0, first), to = std::min(x1, last);
                if (from >= to)
                    return;
                const std::uint32_t* in = kept.Pixels.data() + row * std::size_t(bw) - kept.Box.Left;
                std::uint32_t* d = DestRow(bitmap, y);
                // Fully opaque samples need no blending and are copied as a block.
                if (kept.Opaque) {
                    std::copy(in + from, in + to, d + from);
                    return;
                }
                for (int x = from; x < to; ++x)
                    PutSample(d[x], in[x], orMask);
            });
            return;
        }
    }

    // Direct path: each row is sampled from the locked image as it is drawn.
    const TImageLock lock(image);
    if (!lock.Ok())
        return;
    const TLockedBits& src = lock.Data();
    bitmap.bits(); // detach once, before any helper thread writes
    ForEachRow(rects, ThreadingThreshold, [&](int y, int x0, int x1) {
        std::uint32_t* d = DestRow(bitmap, y);
        SampleRow(src, {inv[0], inv[1], inv[2], inv[3], inv[4], inv[5]}, sx, sy, sw, sh, y, x0, x1,
                  [&](int x, std::uint32_t s) { PutSample(d[x], s, orMask); });
    });
}

// Nearest-neighbour copy without alpha blending; the canvas clip is not used here (ScanRects gets
// false).
void TBitmapDrawContext::DrawBitmapData(const TLockedBits& data, int sx, int sy, int sw, int sh,
                                        float x, float y, float w, float h)
{
    RefreshDeviceRect();
    if (FBitmap->isNull() || !ValidSlot(data, sx, sy, sw, sh, w, h))
        return;

    TRect box = FTransformation.BoundingRect(x, y, x + w, y + h);
    // Widened by one pixel on the right and bottom.
    box = CutBox({box.Left, box.Top, box.Right + 1, box.Bottom + 1});
    std::vector<TRect> rects;
    if (!ScanRects(box, false, rects))
        return;

    TTransformation mapping;
    if (!SlotMapping(FTransformation, x, y, w, h, sx, sy, sw, sh, mapping))
        return;

    const auto inv = mapping.InverseFixed12();
    const std::uint32_t orMask = FBitmap->format() == QImage::Format_RGB32 ? 0xFF000000u : 0;
    QImage& bitmap = *FBitmap;
    bitmap.bits();
    ForEachRow(rects, ThreadingThreshold, [&](int py, int x0, int x1) {
        std::uint32_t* d = DestRow(bitmap, py);
        std::uint32_t ax = std::uint32_t(x0) * std::uint32_t(inv[0])
                           + std::uint32_t(py) * std::uint32_t(inv[1]) + std::uint32_t(inv[2]) + 2047u;
        std::uint32_t ay = std::uint32_t(x0) * std::uint32_t(inv[3])
                           + std::uint32_t(py) * std::uint32_t(inv[4]) + std::uint32_t(inv[5]) + 2047u;
        for (int px = x0; px < x1; ++px, ax += std::uint32_t(inv[0]), ay += std::uint32_t(inv[3])) {
            std::int32_t u = std::int32_t(ax) >> 12;
            std::int32_t v = std::int32_t(ay) >> 12;
            // The rounding at the edges may land half a pixel outside.
            if (u == sx - 1)
                u = sx;
            else if (u == sx + sw)
                u = sx + sw - 1;
            if (v == sy - 1)
                v = sy;
            else if (v == sy + sh)
                v = sy + sh - 1;
            if (std::uint32_t(u - sx) < std::uint32_t(sw) && std::uint32_t(v - sy) < std::uint32_t(sh))
                d[px] = data.Row(v)[u] | orMask;
        }
    });
}

void TBitmapDrawContext::DrawImageAlpha(const TLockedBits& data, int sx, int sy, int sw, int sh,
                                        float x, float y, float w, float h)
{
    RefreshDeviceRect();
    // 16.16 source edges need the data to stay below 32768 pixels.
    if (FBitmap->isNull() || !ValidSlot(data, sx, sy, sw, sh, w, h) || data.Width > std::uint32_t(kFixedLimit)
        || data.Height > std::uint32_t(kFixedLimit))
        return;

    const TRect box = CutBox(FTransformation.BoundingRect(x, y, x + w, y + h));
    std::vector<TRect> rects;
    if (!ScanRects(box, true, rects))
        return;

    TTransformation mapping;
    if (!SlotMapping(FTransformation, x, y, w, h, sx, sy, sw, sh, mapping))
        return;

    const std::int32_t left = IntToFixed(sx);
    const std::int32_t right = IntToFixed(sx + sw);
    const std::int32_t top = IntToFixed(sy);
    const std::int32_t bottom = IntToFixed(sy + sh);
    const auto inv = mapping.InverseFixed16();
    // Stepping is exact only for device coordinates up to kFixedLimit; larger bitmaps map every
    // pixel through InverseTransformFixed instead.
    const bool stepping = FBitmap->width() <= kFixedLimit && FBitmap->height() <= kFixedLimit;
    const std::uint32_t orMask = FBitmap->format() == QImage::Format_RGB32 ? 0xFF000000u : 0;
    const int width = int(data.Width);
    const int height = int(data.Height);
    QImage& bitmap = *FBitmap;
    bitmap.bits();

    if (!stepping) {
        // Slow path for bitmaps too large for exact stepping.
        ForEachRow(rects, ThreadingThreshold, [&](int py, int x0, int x1) {
            std::uint32_t* d = DestRow(bitmap, py);
            for (int px = x0; px < x1; ++px) {
                std::int32_t fx, fy;
                mapping.InverseTransformFixed(IntToFixed(px), IntToFixed(py), fx, fy);
                AlphaPixel(d[px], fx, fy, data.Scan0, data.Stride, width, height, left, right,
                           top, bottom, orMask);
            }
        });
        return;
    }
    ForEachRow(rects, ThreadingThreshold, [&](int py, int x0, int x1) {
        // Copies in locals: the compiler need not reload them after every
        // store into the bitmap.
        const std::uint8_t* scan0 = data.Scan0;
        const std::intptr_t stride = data.Stride;
        const int w = width, h = height;
        const std::int32_t l = left, r = right, t = top, b = bottom;
        const std::uint32_t mask = orMask;
        const std::uint32_t stepX = std::uint32_t(inv[0]);
        const std::uint32_t stepY = std::uint32_t(inv[3]);
        std::uint32_t* d = DestRow(bitmap, py);
        // FixedMul(IntToFixed(p), I) is p * I for |p| < 32768, so the
        // position can be stepped by the matrix entries.
        std::uint32_t ax = std::uint32_t(x0) * stepX + std::uint32_t(py) * std::uint32_t(inv[1])
                           + std::uint32_t(inv[2]);
        std::uint32_t ay = std::uint32_t(x0) * stepY + std::uint32_t(py) * std::uint32_t(inv[4])
                           + std::uint32_t(inv[5]);
        for (int px = x0; px < x1; ++px, ax += stepX, ay += stepY)
            AlphaPixel(d[px], std::int32_t(ax), std::int32_t(ay), scan0, stride, w, h, l, r, t, b,
                       mask);
    });
}

void TBitmapDrawContext::DrawShadowRect(float cxDest, float cyDest, float wDest, float hDest,
                                        float angle, float blurWidth)
{
    RefreshDeviceRect();
    if (FBitmap->isNull() || !(wDest > 0) || !(hDest > 0))
        return;

    FTransformation.Push();
    FTransformation.RotateAt(cxDest, cyDest, angle);
    TRect box = FTransformation.BoundingRect(cxDest - wDest / 2, cyDest - hDest / 2,
                                             cxDest + wDest / 2, cyDest + hDest / 2);
    FTransformation.Pop();
    box = CutBox({box.Left, box.Top, box.Right + 1, box.Bottom + 1});
    std::vector<TRect> rects;
    if (!ScanRects(box, true, rects))
        return;

    // Device length of a vector, rounded half to even; it gives the shadow's cell grid and the
    // fade width in device pixels.
    const auto deviceLength = [this](float x, float y) {
        float vx, vy;
        FTransformation.TransformVector(x, y, vx, vy);
        return RoundHalfEven(std::sqrt(double(vx) * vx + double(vy) * vy));
    };
    const int cellsX = deviceLength(wDest, 0);
    const int cellsY = deviceLength(0, hDest);
    // At least one cell, so the division by fade below is defined.
    const int fade = std::max(1, deviceLength(blurWidth, 0));
    if (cellsX <= 0 || cellsY <= 0)
        return;

    // Maps cell (i, j) of a cellsX by cellsY grid onto the rotated rectangle, one cell per device
    // pixel along each side.
    TTransformation mapping;
    mapping.Assign(FTransformation);
    mapping.RotateAt(cxDest, cyDest, angle);
    mapping.Translate(cxDest - wDest / 2, cyDest - hDest / 2);
    mapping.Scale(wDest / float(cellsX), hDest / float(cellsY));
    mapping.Prepare();
    if (Singular(mapping))
        return;

    const auto inv = mapping.InverseFixed12();
    const std::uint32_t orMask = FBitmap->format() == QImage::Format_RGB32 ? 0xFF000000u : 0;
    QImage& bitmap = *FBitmap;
    bitmap.bits();
    // How far a cell lies inside the fade band from the near edge: fade at the first cell, 0
    // beyond the band.
    const auto distance = [fade](int i, int cells) {
        if (i < fade)
            return fade - i;
        if (i > cells - fade)
            return i + fade - cells;
        return 0;
    };

    ForEachRow(rects, ThreadingThreshold, [&](int py, int x0, int x1) {
        std::uint32_t* d = DestRow(bitmap, py);
        std::uint32_t ax = std::uint32_t(x0) * std::uint32_t(inv[0])
                           + std::uint32_t(py) * std::uint32_t(inv[1]) + std::uint32_t(inv[2]) + 2047u;
        std::uint32_t ay = std::uint32_t(x0) * std::uint32_t(inv[3])
                           + std::uint32_t(py) * std::uint32_t(inv[4]) + std::uint32_t(inv[5]) + 2047u;
        for (int px = x0; px < x1; ++px, ax += std::uint32_t(inv[0]), ay += std::uint32_t(inv[3])) {
            int i = std::int32_t(ax) >> 12;
            int j = std::int32_t(ay) >> 12;
            // A cell index one off the grid is snapped onto it, as with the pictures.
            if (i == -1)
                i = 0;
            else if (i == cellsX)
                i = cellsX - 1;
            if (j == -1)
                j = 0;
            else if (j == cellsY)
                j = cellsY - 1;
            if (i < 0 || i >= cellsX || j < 0 || j >= cellsY)
                continue;
            const int dx = distance(i, cellsX);
            const int dy = distance(j, cellsY);
            double dist;
            // Along an edge the distances add; in a corner they combine as a Euclidean length,
            // which rounds the corners.
            if (dx == 0 || dy == 0)
                dist = dx + dy;
            else
                dist = std::sqrt(double(dx) * dx + double(dy) * dy);
            // With fade 10 and dx = 7, dy = 0, m = round(134.4) = 134, giving alpha 58; cells away
            // from the edges get m = 0 and the full 192 of grey 0x606060.
            const int m = std::clamp(RoundHalfEven(dist / fade * 192), 0, 192);
            if (m < 192)
                d[px] = pixelops::BlendPixel(d[px], (std::uint32_t(192 - m) << 24) | 0x606060u)
                        | orMask;
        }
    });
}
