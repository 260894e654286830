/*
 * Maps a table language id to the QLocale of its language, so numbers follow the interface
 * language rather than the system settings. An id outside the table list counts as German.
 */
#include "i18n/LanguageLocale.h"

#include "i18n/Localizer.h"

#include <array>

namespace {

// In the order of Languages.
constexpr std::array<QLocale::Language, LanguageCount> kLocaleLanguages = {
    QLocale::German,   QLocale::English, QLocale::French,    QLocale::Italian, QLocale::Spanish,
    QLocale::Portuguese, QLocale::Polish, QLocale::Hungarian, QLocale::Czech,  QLocale::Dutch,
    QLocale::Finnish,  QLocale::Croatian, QLocale::Serbian,  QLocale::Romanian, QLocale::Greek,
    QLocale::Russian,  QLocale::Swedish, QLocale::NorwegianBokmal, QLocale::Danish, QLocale::Slovenian,
    QLocale::Slovak,   QLocale::Turkish,
};

} // namespace

QLocale LanguageLocale(int id)
{
    // Out-of-range ids, including -1, fall back to index 0, so callers always get a usable locale.
    if (id < 0 || id >= LanguageCount)
        id = 0;
    return QLocale(kLocaleLanguages[std::size_t(id)]);
}

QLocale InterfaceLocale()
{
    return LanguageLocale(HasLocalizer() ? Localizer().CurrentLanguage : 0);
}
