/*
 * Runs the --holidays command line. It reads the options, picks a holiday language, and then
 * either lists the regions of the built-in rules or prints the holidays of one region and year.
 * Everything goes through THolidayRules::BuiltIn inside one try block. So a missing or broken
 * rules file, like any Exception from the computation, ends in exit status 2 with its message on
 * err.
 */
#include "calendar/HolidayCommand.h"

#include "base/Errors.h"
#include "calendar/Holidays.h"
#include "calendar/KalenderBesondereTage.h"
#include "i18n/Localizer.h"

#include <QTextStream>

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

// "de", "deu" or the interface language number ("0").
int ParseLanguage(const QString& id)
{
    // Holiday language codes are tried first, so "en" gives English directly.
    for (int i = 0; i < HolidayLanguageCount; ++i)
        if (id.compare(HolidayLanguageCode(i), Qt::CaseInsensitive) == 0)
            return i;
    // Next come an interface language's code, or its number written as text.
    for (int i = 0; i < LanguageCount; ++i) {
        const bool named = id.compare(QLatin1String(Languages[std::size_t(i)].Code), Qt::CaseInsensitive) == 0;
        if (named || id == QString::number(i)) {
            const int lang = HolidayLanguageOfInterface(i);
            // Only the six languages the rules are written in are accepted.
            return lang == hlEnglish && i != 1 ? -1 : lang;
        }
    }
    return -1;
}

int DefaultLanguage()
{
    // The first interface language whose primary language matches the system's decides; if none
    // matches, the result is English.
    for (int i = 0; i < LanguageCount; ++i)
        if (Languages[std::size_t(i)].PrimaryLanguage == SystemPrimaryLanguage())
            return HolidayLanguageOfInterface(i);
    return hlEnglish;
}

} // namespace

int RunHolidayCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString usage = QStringLiteral("Usage: lumarbo --holidays REGION YEAR [--lang ID] [--all]\n"
                                         "       lumarbo --holidays list [--lang ID]\n");
    QStringList positional;
    int language = -1;
    bool all = false;
    // Options may stand anywhere among the positional words.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--all")) {
            all = true;
        } else if (args[i] == QLatin1String("--lang")) {
            // "--lang" as the last word, or with an unknown ID, is an error rather than a silent
            // default.
            language = i + 1 < args.size() ? ParseLanguage(args[++i]) : -1;
            if (language < 0) {
                err << "lumarbo: --lang needs one of de, en, fr, it, es, nl\n";
                return 2;
            }
        } else if (args[i].startsWith(QLatin1String("--"))) {
            err << "lumarbo: unknown option " << args[i] << "\n" << usage;
            return 2;
        } else {
            positional << args[i];
        }
    }
    // Without --lang, the system's language decides.
    if (language < 0)
        language = DefaultLanguage();

    try {
        const THolidayRules& rules = THolidayRules::BuiltIn();
        // "list" counts only as the sole positional word. "list 2024" goes on to the region check
        // and fails there as an unknown region.
        if (positional.size() == 1 && positional[0] == QLatin1String("list")) {
            for (const THolidayRegion& region : rules.Regions())
                out << region.Code << '\t' << rules.FullName(region, language) << '\n';
            return 0;
        }
        if (positional.size() != 2) {
            err << usage;
            return 2;
        }
        const THolidayRegion* region = rules.FindRegion(positional[0]);
        if (!region) {
            err << "lumarbo: unknown region " << positional[0]
                << " (lumarbo --holidays list shows the regions)\n";
            return 2;
        }
        bool ok = false;
        const int year = positional[1].toInt(&ok);
        // Refuses words that are no number as well as years outside the range, before any rule is
        // computed.
        if (!ok || year < kFirstYear || year > kLastYear) {
            err << "lumarbo: the year must be a number from " << kFirstYear << " to " << kLastYear << "\n";
            return 2;
        }
        TKalenderTageListe list;
        AddRegionHolidays(list, rules, *region, year, language, all);
        // Sorted before printing, so the output runs in date order.
        list.Sort();
        // Each line is the ISO date, such as 2024-12-25, then a tab and the day's text.
        for (int i = 0; i < list.Count(); ++i)
            out << list.Items(i).Datum.toString(Qt::ISODate) << '\t' << list.Items(i).Text << '\n';
        return 0;
    } catch (const Exception& e) {
        err << "lumarbo: " << e.message() << '\n';
        return 2;
    }
}
