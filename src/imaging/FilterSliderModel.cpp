#include "imaging/FilterSliderModel.h"

#include "base/Arith.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A clamp that moved a typed value by less than this was only the text's
// rounding; the edit keeps what the user typed.
constexpr double RewriteTolerance = 0.000001;

struct TModeSpec {
    double Min, Max, Small, Big, Reset;
};

const TModeSpec& Spec(TSliderMode mode)
{
    static const TModeSpec linear{-100, 100, 1, 10, 0};
    static const TModeSpec expo{0.1, 10, 0.1, 1, 1};
    return mode == smExpo ? expo : linear;
}

} // namespace

TFilterSliderModel::TFilterSliderModel(TSliderMode mode, QChar decimalSeparator)
    : FMode(mode)
    , FSeparator(decimalSeparator)
    , FPosition(Spec(mode).Reset)
{
}

double TFilterSliderModel::Minimum(TSliderMode mode) { return Spec(mode).Min; }
double TFilterSliderModel::Maximum(TSliderMode mode) { return Spec(mode).Max; }
double TFilterSliderModel::SmallStep(TSliderMode mode) { return Spec(mode).Small; }
double TFilterSliderModel::BigStep(TSliderMode mode) { return Spec(mode).Big; }
double TFilterSliderModel::ResetValue(TSliderMode mode) { return Spec(mode).Reset; }

double TFilterSliderModel::Clamp(double position) const
{
    const TModeSpec& s = Spec(FMode);
    if (std::isnan(position))
        return s.Reset;
    return std::clamp(position, s.Min, s.Max);
}

bool TFilterSliderModel::SetPosition(double position)
{
    const double clamped = Clamp(position);
    if (clamped == FPosition)
        return false;
    FPosition = clamped;
    return true;
}

bool TFilterSliderModel::SetMode(TSliderMode mode)
{
    const bool modeChanged = mode != FMode;
    FMode = mode;
    return SetPosition(FPosition) || modeChanged;
}

bool TFilterSliderModel::ApplyKey(TSliderKey key)
{
    const TModeSpec& s = Spec(FMode);
    switch (key) {
    case TSliderKey::SmallDown:
        return SetPosition(FPosition - s.Small);
    case TSliderKey::SmallUp:
        return SetPosition(FPosition + s.Small);
    case TSliderKey::BigDown:
        return SetPosition(FPosition - s.Big);
    case TSliderKey::BigUp:
        return SetPosition(FPosition + s.Big);
    case TSliderKey::Minimum:
        return SetPosition(s.Min);
    case TSliderKey::Maximum:
        return SetPosition(s.Max);
    case TSliderKey::Reset:
        return SetPosition(s.Reset);
    }
    return false;
}

QString TFilterSliderModel::Text() const
{
    if (FMode == smLinear)
        return QString::number(RoundHalfEven(FPosition));
    QString text = QString::number(FPosition, 'f', 2);
    text.replace(QLatin1Char('.'), FSeparator);
    return text;
}

bool TFilterSliderModel::AcceptsChar(QChar c) const
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
           c == FSeparator;
}

double TFilterSliderModel::ParseText(const QString& text, bool* ok) const
{
    QString plain = text.trimmed();
    // Only the separator is a decimal point here; a '.' typed in a locale
    // with a comma is not a number, as the edit does not let it through.
    if (FSeparator != QLatin1Char('.')) {
        if (plain.contains(QLatin1Char('.'))) {
            *ok = false;
            return 0;
        }
        plain.replace(FSeparator, QLatin1Char('.'));
    }
    const double value = plain.toDouble(ok);
    if (*ok && !std::isfinite(value))
        *ok = false;
    return value;
}

TFilterSliderModel::TEditResult TFilterSliderModel::EditChanged(const QString& text)
{
    TEditResult result;
    const double typed = ParseText(text, &result.Parsed);
    if (!result.Parsed)
        return result;
    result.Changed = SetPosition(typed);
    if (std::abs(FPosition - typed) > RewriteTolerance && !WithinReach(text))
        result.Rewrite = Text();
    return result;
}

bool TFilterSliderModel::WithinReach(const QString& text) const
{
    // The values the text can still become when the user types on: more
    // fractional digits move it by less than one unit of its last digit;
    // without a separator it can still grow without bound ("0" can become
    // "0,5").
    const QString plain = text.trimmed();
    bool ok = false;
    const double value = ParseText(plain, &ok);
    if (!ok)
        return false;
    const double low = std::abs(value);
    double high = std::numeric_limits<double>::infinity();
    const qsizetype separator = plain.indexOf(FSeparator);
    if (separator >= 0)
        high = low + std::pow(10.0, -double(plain.size() - separator - 1));
    const TModeSpec& s = Spec(FMode);
    // [low, high], or [-high, -low] for a negative text; closed, so that
    // "0,0" on the way to "0,05" stays until the last digit.
    if (plain.startsWith(QLatin1Char('-')))
        return -low >= s.Min && -high <= s.Max;
    return low <= s.Max && high >= s.Min;
}

int TFilterSliderModel::ThumbCenter(int left, int right) const
{
    const double span = right - left;
    if (FMode == smLinear)
        return left + RoundHalfEven((FPosition + 100) / 200 * span);
    return left + RoundHalfEven(span * (std::log10(FPosition) + 1) / 2);
}

double TFilterSliderModel::PositionAt(int x, int left, int right) const
{
    int width = right - left;
    width += width & 1; // up to an even number
    const double t = width > 0 ? double(x - left) / width : 0;
    if (FMode == smLinear)
        return t * 200 - 100;
    return std::pow(10.0, 2 * t - 1);
}

std::vector<TSliderTick> TFilterSliderModel::Ticks(int left, int right) const
{
    std::vector<TSliderTick> ticks;
    const double span = right - left;
    if (FMode == smLinear) {
        for (int i = 0; i <= 20; ++i)
            ticks.push_back({left + RoundHalfEven(i / 20.0 * span), i % 5 == 0});
        return ticks;
    }
    // 0.1, then 1 ... 10; the decades stand out.
    const auto at = [&](double v) { return left + RoundHalfEven(span * (std::log10(v) + 1) / 2); };
    ticks.push_back({at(0.1), true});
    for (int v = 1; v <= 10; ++v)
        ticks.push_back({at(v), v == 1 || v == 10});
    return ticks;
}
