/*
 * Formats floats and percentages for dialogs and reads them back. Both formatters build C-notation
 * text first, and one shared helper then swaps the point for the locale's decimal separator.
 * Parsing rejects group separators and retries once with the point.
 */
#include "base/NumberText.h"

#include <charconv>
#include <cmath>

namespace {

QString Localized(QString text, const QLocale& locale)
{
    // A negative zero would otherwise show its sign: -0.0f gives "-0", and PercentText turns
    // -0.001 into "-0.00" and then trims it to "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), locale.decimalPoint());
}

} // namespace

QString FloatText(float value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return Localized(QString::number(double(value)), locale);
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same float,
    // so 33.333f gives "33.333". The fixed format writes 1e20f in full digits, and 64 bytes hold
    // any float written that way.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return Localized(QString::fromLatin1(buf, int(res.ptr - buf)), locale);
}

QString PercentText(float value, const QLocale& locale)
{
    QString text = QString::number(double(value), 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return Localized(text, locale);
}

bool ParseFloatText(const QString& text, const QLocale& locale, double& value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QLocale reader = locale;
    reader.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = reader.toDouble(t, &ok);
    if (!ok) {
        // The retry lets "2.5" parse under a locale whose separator is the comma.
        t.replace(QLatin1Char('.'), locale.decimalPoint());
        v = reader.toDouble(t, &ok);
    }
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}
