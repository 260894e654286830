#pragma once

#include <QLocale>
#include <QString>

// Numbers the user reads and types in dialogs, in the decimal format of a
// locale (the interface language's, see i18n/LanguageLocale.h).

// The shortest text that reads back as the same float ("33,333" rather
// than the digits of its double widening); never an exponent.
QString FloatText(float value, const QLocale& locale);
// At most two decimals, no trailing zeros and no trailing separator
// (50.50 -> "50,5", 15.00 -> "15").
QString PercentText(float value, const QLocale& locale);
// Reads a number written with the locale's decimal separator; a point is
// taken as well, since none of these numbers has a group separator.
// Surrounding blanks are ignored; false for anything else (an empty text).
bool ParseFloatText(const QString& text, const QLocale& locale, double& value);
