/*
 * Carries out the three retouch filters on 32-bit pictures, row by row. FilterHKIG and FilterSWCol
 * first build a 256-entry table from their parameters and then map each channel or grey level
 * through it. FilterHSL shifts each pixel's hue, saturation and lightness directly. Each filter
 * checks its parameters before it takes a TPixelLock, so a rejected call leaves the picture
 * unchanged. It then reads the filter engine once and hands RunRows the row count, the thread
 * count and the progress callback.
 */
#include "imaging/PictureFilter.h"

#include "base/Arith.h"
#include "base/Errors.h"
#include "imaging/FilterRows.h"
#include "imaging/HSLPixel.h"
#include "imaging/HSLUtil.h"

#include <QString>

#include <cmath>

namespace {

const QString Only32Bit = QStringLiteral("nur 32bit Bilder werden unterstützt");

// NaN fails every comparison and so every range.
bool InRange(float v, float lo, float hi)
{
    // Both bounds are inclusive, so gamma 0.0001 and a value of exactly -1 or 1 pass.
    return v >= lo && v <= hi;
}

void Require32Bit(const QImage& bitmap)
{
    // A null picture cannot be locked and is left alone further on.
    if (!bitmap.isNull() && !Is32BitPicture(bitmap))
        throw Exception(Only32Bit);
}

} // namespace

bool Is32BitPicture(const QImage& bitmap)
{
    switch (bitmap.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

std::array<std::uint8_t, 256> HKIGTable(float prozHelligkeit, float prozKontrast,
                                        float prozIntensitaet, float gamma)
{
    if (!InRange(prozHelligkeit, -1, 1))
        throw Exception(QStringLiteral("prozHelligkeit außerhalb von -1..1"));
    if (!InRange(prozKontrast, -1, 1))
        throw Exception(QStringLiteral("prozKontrast außerhalb von -1..1"));
    if (!InRange(prozIntensitaet, -1, 1))
        throw Exception(QStringLiteral("prozIntensitaet außerhalb von -1..1"));
    if (!InRange(gamma, 0.0001f, 100))
        throw Exception(QStringLiteral("gamma außerhalb von 0,0001..100"));

    // The contrast factor scales around mid-grey 128: 0.5 gives 128 / 64.5, about 1.98; -0.5 gives
    // 64.5 / 128, about 0.50; 0 gives 1 from either branch.
    const double k = prozKontrast >= 0 ? 128.0 / (128.0 - 127.0 * double(prozKontrast))
                                       : (127.0 * double(prozKontrast) + 128.0) / 128.0;
    // Brightness is an offset in byte steps: 0.2 adds 51 to every entry.
    const int brightness = RoundHalfEven(double(prozHelligkeit) * 255.0);
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // Each entry goes through gamma, brightness, contrast and intensity in this order and is
        // clamped only at the end. With gamma 2 and the others 0, entry 64 becomes 255 * sqrt(64 /
        // 255), about 127.75, and rounds to 128.
        int t = RoundHalfEven(255.0 * std::pow(i / 255.0, 1.0 / double(gamma)));
        t += brightness;
        t = RoundHalfEven(k * (t - 128) + 128.0);
        t = RoundHalfEven((double(prozIntensitaet) + 1.0) * t);
        table[std::size_t(i)] = std::uint8_t(std::clamp(t, 0, 255));
    }
    return table;
}

std::array<TColor, 256> SWColTable(float H, float S)
{
    std::array<TColor, 256> table{};
    // Entry i is the tint at lightness i / 255 for the fixed hue and saturation.
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = HSLToRGB(H, S, i / 255.0);
    return table;
}

void FilterHKIG(QImage& bitmap, const TFilterProgress& progress, float prozHelligkeit,
                float prozKontrast, float prozIntensitaet, float gamma)
{
    // The format check comes before the table, so a wrong format throws even when the parameters
    // are also out of range; both throw before the lock.
    Require32Bit(bitmap);
    const FilterKernels::TByteTable table(
        HKIGTable(prozHelligkeit, prozKontrast, prozIntensitaet, gamma));
    TPixelLock lock(bitmap);
    if (!lock.Locked())
        return;
    // The engine is read once per call, so every row uses the same code path and thread count.
    const TFilterEngine engine = FilterEngine();
    RunRows(
        lock.Height(), lock.Width(), engine.Threads,
        [&](int first, int last) {
            for (int y = first; y < last; ++y)
                FilterKernels::MapChannels(lock.Row(y), lock.Width(), table, engine.Path);
        },
        progress);
}

void FilterHSL(QImage& bitmap, const TFilterProgress& progress, float dH, float dS, float dL)
{
    // Unlike the two table filters there is no format check here, so only the shifts are
    // validated.
    if (!std::isfinite(dH) || !std::isfinite(dS) || !std::isfinite(dL))
        throw Exception(QStringLiteral("dH, dS und dL müssen endliche Zahlen sein"));
    TPixelLock lock(bitmap);
    if (!lock.Locked())
        return;
    const TFilterEngine engine = FilterEngine();
    RunRows(
        lock.Height(), lock.Width(), engine.Threads,
        [&](int first, int last) {
            // Per thread: the rounding to bytes relies on it.
            HSLPixel::TRoundToNearest nearest;
            for (int y = first; y < last; ++y)
                FilterKernels::ShiftRow(lock.Row(y), lock.Width(), dH, dS, dL, engine.Path);
        },
        progress);
}

void FilterSWCol(QImage& bitmap, const TFilterProgress& progress, float H, float S)
{
    Require32Bit(bitmap);
    if (!std::isfinite(H) || !std::isfinite(S))
        throw Exception(QStringLiteral("H und S müssen endliche Zahlen sein"));
    std::array<std::uint32_t, 256> colours{};
    const std::array<TColor, 256> table = SWColTable(H, S);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TColor c = table[i];
        // Packed as 0x00RRGGBB with red in bits 16 to 23, the RGB32 pixel layout without its alpha
        // byte.
        colours[i] = (std::uint32_t(RedOf(c)) << 16) | (std::uint32_t(GreenOf(c)) << 8) |
                     std::uint32_t(BlueOf(c));
    }
    const FilterKernels::TGreyTable greyTable(colours);
    TPixelLock lock(bitmap);
    if (!lock.Locked())
        return;
    const TFilterEngine engine = FilterEngine();
    RunRows(
        lock.Height(), lock.Width(), engine.Threads,
        [&](int first, int last) {
            for (int y = first; y < last; ++y)
                FilterKernels::MapGrey(lock.Row(y), lock.Width(), greyTable, engine.Path);
        },
        progress);
}
