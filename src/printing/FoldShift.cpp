/*
 * Keeps the manually set fold shift within ±kMaxFoldShift and formats its label relative to
 * kDefaultFoldShift. Steps go through SetShift, so the clamp applies to them too. The Can...
 * checks allow a small tolerance, so float drift near a limit does not report a step that the
 * clamp would cancel.
 */
#include "printing/FoldShift.h"

#include "base/Format.h"
#include "printing/ZadoveroPrinter.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps of 0.1 in float drift by far less than this.
constexpr float kTolerance = 0.0001f;

} // namespace

bool TFoldShift::SetShift(float shift)
{
    if (!std::isfinite(shift))
        return false;
    FShift = std::clamp(shift, -kMaxFoldShift, kMaxFoldShift);
    return true;
}

bool TFoldShift::CanStepLeft() const
{
    return FShift < kMaxFoldShift - kTolerance;
}

bool TFoldShift::CanStepRight() const
{
    return FShift > -kMaxFoldShift + kTolerance;
}

QString TFoldShift::Label(const QString& leftFormat, const QString& rightFormat,
                          const QLocale& locale) const
{
    // d is the shift minus the default. A positive d uses leftFormat and a negative d uses
    // rightFormat with its magnitude. Anything within the tolerance reads as "0.0 mm" in the
    // locale's number format.
    const double d = double(FShift) - double(kDefaultFoldShift);
    if (std::fabs(d) <= kTolerance)
        return FormatLocal(QStringLiteral("%.1f mm"), {0.0}, locale);
    if (d > 0)
        return FormatLocal(leftFormat, {d}, locale);
    return FormatLocal(rightFormat, {-d}, locale);
}

float ShiftForCalibrationNumber(int number)
{
    // For example, number 1 gives 0, and number 5 gives -(5 - 1) × 0.1 = -0.4.
    return -float(number - 1) * TFoldShift::kStep;
}
