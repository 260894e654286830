/*
 * Implements the printf-like formatter as one left-to-right scan. It copies plain text and parses
 * each placeholder's optional index, flag, width and precision. It checks the argument's QVariant
 * type against the conversion and appends the padded piece. Any mismatch returns false at once, so
 * out is written only when the whole format succeeded. TryFormat and Format always write a dot as
 * the decimal point; FormatLocal passes the locale's separator.
 */
#include "base/Format.h"

#include <QLocale>

namespace {

bool IsIntegral(const QVariant& v)
{
    // These types count as integers for d, u, x and p, and are also accepted where a float is
    // expected.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsFloat(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QString Pad(const QString& s, int width, bool left)
{
    // Pads only with spaces; a width not above the length leaves the text unchanged, so Pad("ab",
    // 5, false) gives "   ab".
    if (width <= s.size())
        return s;
    const QString fill(width - s.size(), QLatin1Char(' '));
    return left ? s + fill : fill + s;
}

} // namespace

namespace {

// decimalPoint: what %f, %e and %g write between the whole and the
// fractional digits.
bool TryFormatWith(const QString& format, const QVariantList& args, QString& out,
                   const QString& decimalPoint)
{
    QString result;
    // The index of the argument the next placeholder uses; an index prefix moves it, so "%1:s %s"
    // takes arguments 1 and 2.
    int next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        // A lone '%' at the end is a mismatch.
        if (++i >= n)
            return false;
        if (format.at(i) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            continue;
        }
        // Optional "index:" selects the argument and continues from there.
        qsizetype j = i;
        int number = -1;
        while (j < n && format.at(j).isDigit()) {
            number = (number < 0 ? 0 : number) * 10 + format.at(j).digitValue();
            // The caps keep the accumulated numbers within int range.
            if (number > 100000)
                return false;
            ++j;
        }
        // Digits count as an index only when a colon follows. Otherwise i stays put and the same
        // digits are parsed again as the width: in "%5d" the scan stops at 'd', so 5 becomes the
        // width.
        if (j < n && format.at(j) == QLatin1Char(':') && number >= 0) {
            next = number;
            i = j + 1;
        }
        bool left = false;
        if (i < n && format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = -1;
        while (i < n && format.at(i).isDigit()) {
            width = (width < 0 ? 0 : width) * 10 + format.at(i).digitValue();
            if (width > 1000)
                return false;
            ++i;
        }
        int prec = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            // A dot with no digits means precision 0.
            prec = 0;
            while (i < n && format.at(i).isDigit()) {
                prec = prec * 10 + format.at(i).digitValue();
                if (prec > 1000)
                    return false;
                ++i;
            }
        }
        // A format that ends inside a placeholder, or an index past the last argument, is a
        // mismatch.
        if (i >= n || next >= args.size())
            return false;
        const QVariant& arg = args.at(next++);
        // The type letter is case-insensitive, so %D works like %d.
        const QChar type = format.at(i).toLower();
        QString piece;
        if (type == QLatin1Char('d') || type == QLatin1Char('u')) {
            if (!IsIntegral(arg))
                return false;
            // d and u both print the signed value. Precision pads the digits with zeros after the
            // sign, so %.3d of -7 gives "-007".
            const qlonglong v = arg.toLongLong();
            QString digits = QString::number(v < 0 ? -v : v);
            if (prec > 0 && digits.size() < prec)
                digits = QString(prec - digits.size(), QLatin1Char('0')) + digits;
            piece = (v < 0 ? QStringLiteral("-") : QString()) + digits;
        } else if (type == QLatin1Char('x')) {
            if (!IsIntegral(arg))
                return false;
            QString digits = QString::number(arg.toULongLong(), 16).toUpper();
            if (prec > 0 && digits.size() < prec)
                digits = QString(prec - digits.size(), QLatin1Char('0')) + digits;
            piece = digits;
        } else if (type == QLatin1Char('s')) {
            if (arg.typeId() != QMetaType::QString && arg.typeId() != QMetaType::QByteArray
                && arg.typeId() != QMetaType::QChar)
                return false;
            piece = arg.toString();
            // Precision cuts strings: %.2s of "abc" gives "ab".
            if (prec >= 0)
                piece = piece.left(prec);
        } else if (type == QLatin1Char('f') || type == QLatin1Char('e') || type == QLatin1Char('g')
                   || type == QLatin1Char('n')) {
            if (!IsFloat(arg) && !IsIntegral(arg))
                return false;
            const double v = arg.toDouble();
            // Without a precision, f and n write 2 decimals and e and g write 15.
            if (type == QLatin1Char('f'))
                piece = QString::number(v, 'f', prec < 0 ? 2 : prec);
            else if (type == QLatin1Char('e'))
                piece = QString::number(v, 'e', prec < 0 ? 15 : prec).toUpper();
            else if (type == QLatin1Char('g'))
                piece = QString::number(v, 'g', prec < 0 ? 15 : prec);
            else
                piece = QLocale::c().toString(v, 'f', prec < 0 ? 2 : prec);
            // n is formatted by the C locale and never takes the separator, so it writes a dot
            // even in FormatLocal.
            if (type != QLatin1Char('n') && decimalPoint != QLatin1String("."))
                piece.replace(QLatin1Char('.'), decimalPoint);
        } else if (type == QLatin1Char('p')) {
            if (!IsIntegral(arg))
                return false;
            // p prints the value in upper-case hex, padded with zeros to eight digits.
            piece = QString::number(arg.toULongLong(), 16).toUpper().rightJustified(8, QLatin1Char('0'));
        } else {
            return false;
        }
        // Width is applied after precision; the '-' flag puts the spaces on the right.
        result += Pad(piece, width, left);
    }
    out = result;
    return true;
}

} // namespace

bool TryFormat(const QString& format, const QVariantList& args, QString& out)
{
    return TryFormatWith(format, args, out, QStringLiteral("."));
}

QString Format(const QString& format, const QVariantList& args)
{
    QString out;
    // On a mismatch the format comes back unchanged, so "%d" with no arguments stays "%d".
    return TryFormat(format, args, out) ? out : format;
}

QString FormatLocal(const QString& format, const QVariantList& args, const QLocale& locale)
{
    QString out;
    return TryFormatWith(format, args, out, locale.decimalPoint()) ? out : format;
}
