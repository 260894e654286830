/*
 * Checks the built-in holiday rules from file to output. The rules file is parsed into named rules
 * and regions, each rule's date recipe gives one date per year, and Compute lists a region's days
 * by kind, public or notable. AddRegionHolidays fills the calendar's day list from the same rules,
 * joining names that share a date, and TextOfDate reads them back. The later tests cover the
 * choice of a default region from the locale's territory and the interface language, and the
 * command that prints a region's days or the list of regions.
 */
#include "calendar/HolidayCommand.h"
#include "calendar/Holidays.h"
#include "calendar/KalenderBesondereTage.h"

#include "base/Errors.h"

#include <QTextStream>
#include <gtest/gtest.h>

#include <set>

namespace {

// Every test reads the same built-in rules; a fault in the built-in file shows as an exception
// from here.
const THolidayRules& Rules()
{
    return THolidayRules::BuiltIn();
}

// Throws instead of returning null, so an unknown code fails the calling test with a message
// rather than a null dereference.
const THolidayRegion& Region(const char* code)
{
    const THolidayRegion* region = Rules().FindRegion(QString::fromLatin1(code));
    if (!region)
        throw Exception(QStringLiteral("no region %1").arg(QLatin1String(code)));
    return *region;
}

// The public days of a region as "MM-DD MM-DD ...".
QString PublicDays(const char* code, int year)
{
    QStringList days;
    // Without notable days every entry must be public. Duplicates are removed because one date can
    // hold two holidays, such as Labour Day and Ascension Day on 2008-05-01; the expected strings
    // are in date order, so the order Compute gives is checked as well.
    for (const THolidayEntry& e : Rules().Compute(Region(code), year, hlEnglish, false)) {
        EXPECT_EQ(e.Kind, THolidayKind::Public);
        days << e.Date.toString(QStringLiteral("MM-dd"));
    }
    days.removeDuplicates();
    return days.join(QLatin1Char(' '));
}

// The names of one date, joined as the calendars show them.
QString NamesOn(const char* code, const QDate& date, int language, bool withNotable = true)
{
    TKalenderTageListe list;
    AddRegionHolidays(list, Rules(), Region(code), date.year(), language, withNotable);
    QString text;
    return list.TextOfDate(date, text) ? text : QStringLiteral("<none>");
}

QString RunCommand(const QStringList& args, int* status)
{
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    *status = RunHolidayCommand(args, o, e);
    o.flush();
    e.flush();
    return *status == 0 ? out : err;
}

} // namespace

TEST(HolidayRules, BuiltInFileHasEveryRegionNamedAndNotEmpty)
{
    // Parsing checks the names and that no region is empty; a broken file
    // throws here instead of giving empty lists.
    ASSERT_NO_THROW(Rules());
    // Country codes and their subdivisions; the size check below makes this the complete set.
    const char* const required[] = {
        "DE", "DE-ALL", "DE-BW", "DE-BY", "DE-BE", "DE-BB", "DE-HB", "DE-HH", "DE-HE", "DE-MV", "DE-NI", "DE-NW",
        "DE-RP", "DE-SL", "DE-SN", "DE-ST", "DE-SH", "DE-TH", "AT", "AT-1", "AT-2", "AT-3", "AT-4", "AT-5", "AT-6",
        "AT-7", "AT-8", "AT-9", "CH", "CH-AG", "CH-AI", "CH-AR", "CH-BE", "CH-BL", "CH-BS", "CH-FR", "CH-GE",
        "CH-GL", "CH-GR", "CH-JU", "CH-LU", "CH-NE", "CH-NW", "CH-OW", "CH-SG", "CH-SH", "CH-SO", "CH-SZ", "CH-TG",
        "CH-TI", "CH-UR", "CH-VD", "CH-VS", "CH-ZG", "CH-ZH", "FR", "FR-57", "FR-67", "FR-68", "IT", "ES", "ES-AN",
        "ES-AR", "ES-AS", "ES-IB", "ES-CN", "ES-CB", "ES-CL", "ES-CM", "ES-CT", "ES-EX", "ES-GA", "ES-MD", "ES-MC",
        "ES-NC", "ES-PV", "ES-RI", "ES-VC", "NL", "BE", "LU", "GB", "GB-ENG", "GB-WLS", "GB-SCT", "GB-NIR", "IE",
    };
    for (const char* code : required)
        EXPECT_NE(Rules().FindRegion(QString::fromLatin1(code)), nullptr) << code;
    // The count must equal the list, so the file holds exactly these regions and no others.
    EXPECT_EQ(Rules().Regions().size(), std::size(required));
    for (const THolidayRegion& region : Rules().Regions()) {
        for (const QString& name : region.Names)
            EXPECT_FALSE(name.isEmpty()) << region.Code.toStdString();
        // At least four public days in 2025 in every region, with notable days left out.
        EXPECT_GE(Rules().Compute(region, 2025, hlGerman, false).size(), 4u) << region.Code.toStdString();
        if (!region.IsCountry()) {
            // Each subdivision names a parent that itself exists in the rules.
            EXPECT_NE(Rules().FindRegion(region.Parent), nullptr);
        }
    }
    // Every rule needs a name in every language the file declares.
    for (const THolidayRule& rule : Rules().Rules()) {
        for (const QString& name : rule.Names)
            EXPECT_FALSE(name.isEmpty()) << rule.Id.toStdString();
    }
    // Lookup ignores letter case and returns the same region object, so the pointers compare
    // equal.
    EXPECT_EQ(Rules().FindRegion(QStringLiteral("at-7")), &Region("AT-7"));
    EXPECT_EQ(Rules().FindRegion(QStringLiteral("XX")), nullptr);
}

TEST(HolidayRules, BrokenFilesAreRejectedWithTheirLine)
{
    const QString text = QStringLiteral("text substitute\n de a\n en a\n fr a\n it a\n es a\n nl a\n");
    const QString names = QStringLiteral("  de x\n  en x\n  fr x\n  it x\n  es x\n  nl x\n");
    const QString holiday = QStringLiteral("holiday H 01-01\n") + names;
    const struct {
        QString Body;
        const char* Message;
    } cases[] = {
        {holiday + QStringLiteral("region R\n") + names, "line 15: region \"R\" has no days"},
        {QStringLiteral("holiday H 02-30\n") + names, "line 8: \"02-30\" is no date rule"},
        {QStringLiteral("holiday H 02-29\n") + names, "line 8: \"02-29\" is no date rule"},
        {QStringLiteral("holiday H 6 mon of 05\n") + names, "line 8: \"6\" is no count"},
        {QStringLiteral("holiday H mon after 13-01\n") + names, "line 8: \"13-01\" is no date"},
        {QStringLiteral("holiday H easter+1 move sun\n") + names, "line 8: \"sun\" is no move"},
        {QStringLiteral("holiday H 01-01\n  de x\n  en x\n"), "line 8: holiday \"H\" has no name in \"fr\""},
        {holiday + holiday, "line 15: holiday \"H\" is defined twice"},
        {holiday + QStringLiteral("region R\n") + names + QStringLiteral("  day G public\n"),
         "line 22: unknown holiday \"G\""},
        {holiday + QStringLiteral("region R\n") + names + QStringLiteral("  day H sometimes\n"),
         "line 22: expected public or notable"},
        {holiday + QStringLiteral("region R\n") + names + QStringLiteral("  day H public 2019-2018\n"),
         "line 22: unexpected \"2019-2018\""},
        {holiday + QStringLiteral("region R in X\n") + names, "line 15: region \"X\" is not defined before"},
        {holiday + QStringLiteral("feiertag X\n"), "line 15: unknown entry \"feiertag\""},
        {holiday + QStringLiteral("  fi nimi\n"), "line 15: unknown line \"fi nimi\""},
        {holiday, "line 14: no regions"},
    };
    // Parse must throw for each case; ADD_FAILURE records any it accepts, and the expected text
    // only has to appear within the exception's message.
    for (const auto& c : cases) {
        try {
            THolidayRules::Parse(text + c.Body);
            ADD_FAILURE() << "accepted: " << c.Message;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.Message)))
                << e.message().toStdString() << " / expected " << c.Message;
        }
    }
    // The same pieces put together properly are accepted.
    const THolidayRules ok = THolidayRules::Parse(text + holiday + QStringLiteral("region R\n") + names
                                                  + QStringLiteral("  day H public\n"));
    // The same holiday with a region giving it one public day forms a valid file of one region.
    EXPECT_EQ(ok.Regions().size(), 1u);
}

TEST(HolidayRules, EachKindOfDateRule)
{
    const struct {
        const char* Id;
        int Year;
        QDate Expected;
    } cases[] = {
        {"BussBettag", 2022, QDate(2022, 11, 16)},     // weekday on or before
        {"BussBettag", 2023, QDate(2023, 11, 22)},
        {"FastMonday", 2025, QDate(2025, 9, 22)},      // weekday on or after: Monday after the 3rd Sunday
        {"FastMonday", 2024, QDate(2024, 9, 16)},
        {"GenevaFast", 2024, QDate(2024, 9, 5)},       // Thursday after the 1st Sunday
        {"GenevaFast", 2026, QDate(2026, 9, 10)},
        {"MothersDay", 2025, QDate(2025, 5, 11)},      // n-th weekday
        {"SpringBank", 2026, QDate(2026, 5, 25)},      // last weekday
        {"IeOctober", 2024, QDate(2024, 10, 28)},
        {"CorpusChristi", 2025, QDate(2025, 6, 19)},   // Easter offset
        {"CarnivalMonday", 2024, QDate(2024, 2, 12)},
        {"KingsDay", 2025, QDate(2025, 4, 26)},        // moved from a Sunday
        {"KingsDay", 2026, QDate(2026, 4, 27)},
        {"StBrigid", 2025, QDate(2025, 2, 3)},         // first Monday of February ...
        {"StBrigid", 2026, QDate(2026, 2, 2)},
        {"StBrigid", 2030, QDate(2030, 2, 1)},         // ... or 1 February on a Friday
    };
    for (const auto& c : cases) {
        const auto& rules = Rules().Rules();
        // Rules are found by Id; ASSERT stops at the first missing one rather than dereferencing
        // the end iterator.
        const auto rule = std::find_if(rules.begin(), rules.end(),
                                       [&](const THolidayRule& r) { return r.Id == QLatin1String(c.Id); });
        ASSERT_NE(rule, rules.end()) << c.Id;
        // For example BussBettag: 2022-11-16 is a Wednesday and is kept, while in 2023 the 16th is
        // a Thursday and the date moves to the 22nd. StBrigid in 2030 stays on 1 February because
        // that day is a Friday.
        EXPECT_EQ(rule->Date.DateIn(c.Year), c.Expected) << c.Id << " " << c.Year;
    }
}

TEST(HolidayRules, EveryRuleGivesOneDateInsideItsYear)
{
    // Every rule in each of 201 years; ASSERT stops at the first failure so one broken rule does
    // not flood the output.
    for (int year = 1900; year <= 2100; ++year) {
        for (const THolidayRule& rule : Rules().Rules()) {
            const QDate date = rule.Date.DateIn(year);
            ASSERT_TRUE(date.isValid() && date.year() == year) << rule.Id.toStdString() << " " << year;
        }
    }
}

// The German list the program has always filled in, as the reference.
TEST(HolidayRules, GermanAllDaysListIsTheOldListInEveryYear)
{
    for (int year = 1900; year <= 2100; ++year) {
        const QDate e = EasterSunday(year);
        // The first Wednesday (dayOfWeek 3) from 16 November on: in 2023 the 16th is a Thursday,
        // so the loop walks to the 22nd.
        QDate buss(year, 11, 16);
        while (buss.dayOfWeek() != 3)
            buss = buss.addDays(1);
        const std::pair<const char*, QDate> old[] = {
            {"Neujahr", QDate(year, 1, 1)}, {"Maifeiertag", QDate(year, 5, 1)},
            {"Tag der dt. Einheit", QDate(year, 10, 3)}, {"Hl. Abend", QDate(year, 12, 24)},
            {"1. Weihnachtsfeiertag", QDate(year, 12, 25)}, {"2. Weihnachtsfeiertag", QDate(year, 12, 26)},
            {"Silvester", QDate(year, 12, 31)}, {"Karfreitag", e.addDays(-2)}, {"Ostersonntag", e},
            {"Ostermontag", e.addDays(1)}, {"Christi Himmelfahrt", e.addDays(39)},
            {"Pfingstsonntag", e.addDays(49)}, {"Pfingstmontag", e.addDays(50)}, {"Rosenmontag", e.addDays(-48)},
            {"Fastnacht", e.addDays(-47)}, {"Aschermittwoch", e.addDays(-46)},
            {"Hl. 3 Könige", QDate(year, 1, 6)}, {"Fronleichnam", e.addDays(60)},
            {"Mariä Aufnahme", QDate(year, 8, 15)}, {"Reformationstag", QDate(year, 10, 31)},
            {"Allerheiligen", QDate(year, 11, 1)}, {"Buß- und Bettag", buss},
        };
        TKalenderTageListe expected;
        for (const auto& [name, date] : old)
            expected.Add(QString::fromUtf8(name), QStringLiteral(", "), date);
        for (int language = 0; language < HolidayLanguageCount; ++language) {
            TKalenderTageListe actual;
            // Every language, with notable days switched on and off by language % 2, must give the
            // same German list, so DE-ALL depends on neither.
            AddRegionHolidays(actual, Rules(), Region("DE-ALL"), year, language, language % 2);
            // Both lists are sorted before comparing, as the order of adding differs; sorting the
            // expected list again on each pass changes nothing.
            expected.Sort();
            actual.Sort();
            ASSERT_EQ(actual.Count(), expected.Count()) << year;
            for (int i = 0; i < actual.Count(); ++i) {
                ASSERT_EQ(actual.Items(i).Datum, expected.Items(i).Datum) << year;
                ASSERT_EQ(actual.Items(i).Text, expected.Items(i).Text) << year;
            }
        }
    }
}

// Public days off (not the notable days) against the published lists:
// Germany: the states' Feiertagsgesetze; Austria: Arbeitsruhegesetz section 7;
// Switzerland: the cantonal rest-day laws (SECO overview); France: Code du
// travail L3133-1, L3134-13; Italy: Legge 260/1949 as amended, Legge 151/2025;
// Spain: BOE resolution of 17 October 2024 (the 2025 list; Catalonia moves
// no day, so its list is the statutory one);
// Netherlands: Algemene termijnenwet; Belgium: Wet 4 januari 1974;
// Luxembourg: Code du travail L232-2; United Kingdom: gov.uk/bank-holidays;
// Ireland: citizensinformation.ie "Public holidays", Organisation of Working
// Time Act 1997. Weekend days whose day off moves to a substitute, and
// statutory days on a Sunday, are listed on their own date as well.
TEST(HolidayRules, PublicDaysAgreeWithThePublishedLists)
{
    const struct {
        const char* Region;
        int Year;
        const char* Days;
    } cases[] = {
        {"DE", 2024, "01-01 03-29 04-01 05-01 05-09 05-20 10-03 12-25 12-26"},
        {"DE", 2025, "01-01 04-18 04-21 05-01 05-29 06-09 10-03 12-25 12-26"},
        {"DE", 2026, "01-01 04-03 04-06 05-01 05-14 05-25 10-03 12-25 12-26"},
        {"DE-BY", 2025, "01-01 01-06 04-18 04-21 05-01 05-29 06-09 06-19 10-03 11-01 12-25 12-26"},
        {"DE-BE", 2025, "01-01 03-08 04-18 04-21 05-01 05-08 05-29 06-09 10-03 12-25 12-26"},
        {"DE-BE", 2026, "01-01 03-08 04-03 04-06 05-01 05-14 05-25 10-03 12-25 12-26"},
        {"DE-MV", 2024, "01-01 03-08 03-29 04-01 05-01 05-09 05-20 10-03 10-31 12-25 12-26"},
        {"DE-NI", 2026, "01-01 04-03 04-06 05-01 05-14 05-25 10-03 10-31 12-25 12-26"},
        {"DE-SN", 2024, "01-01 03-29 04-01 05-01 05-09 05-20 10-03 10-31 11-20 12-25 12-26"},
        {"DE-SL", 2026, "01-01 04-03 04-06 05-01 05-14 05-25 06-04 08-15 10-03 11-01 12-25 12-26"},
        {"DE-TH", 2026, "01-01 04-03 04-06 05-01 05-14 05-25 09-20 10-03 10-31 12-25 12-26"},
        {"DE-BB", 2025, "01-01 04-18 04-20 04-21 05-01 05-29 06-08 06-09 10-03 10-31 12-25 12-26"},
        {"AT-7", 2025, "01-01 01-06 04-21 05-01 05-29 06-09 06-19 08-15 10-26 11-01 12-08 12-25 12-26"},
        {"AT", 2026, "01-01 01-06 04-06 05-01 05-14 05-25 06-04 08-15 10-26 11-01 12-08 12-25 12-26"},
        {"AT-9", 2024, "01-01 01-06 04-01 05-01 05-09 05-20 05-30 08-15 10-26 11-01 12-08 12-25 12-26"},
        {"CH-ZH", 2024, "01-01 03-29 04-01 05-01 05-09 05-20 08-01 12-25 12-26"},
        {"CH-ZH", 2026, "01-01 04-03 04-06 05-01 05-14 05-25 08-01 12-25 12-26"},
        {"CH-ZH", 2025, "01-01 04-18 04-21 05-01 05-29 06-09 08-01 12-25 12-26"},
        {"CH-VD", 2025, "01-01 01-02 04-18 04-21 05-29 06-09 08-01 09-22 12-25"},
        {"CH-GE", 2024, "01-01 03-29 04-01 05-09 05-20 08-01 09-05 12-25 12-31"},
        {"CH-TI", 2026, "01-01 01-06 03-19 04-06 05-01 05-14 05-25 06-04 06-29 08-01 08-15 11-01 12-08 12-25 12-26"},
        {"FR", 2024, "01-01 04-01 05-01 05-08 05-09 05-20 07-14 08-15 11-01 11-11 12-25"},
        {"FR", 2026, "01-01 04-06 05-01 05-08 05-14 05-25 07-14 08-15 11-01 11-11 12-25"},
        {"FR", 2025, "01-01 04-21 05-01 05-08 05-29 06-09 07-14 08-15 11-01 11-11 12-25"},
        {"FR-67", 2024, "01-01 03-29 04-01 05-01 05-08 05-09 05-20 07-14 08-15 11-01 11-11 12-25 12-26"},
        {"FR-57", 2026, "01-01 04-03 04-06 05-01 05-08 05-14 05-25 07-14 08-15 11-01 11-11 12-25 12-26"},
        {"IT", 2024, "01-01 01-06 03-31 04-01 04-25 05-01 06-02 08-15 11-01 12-08 12-25 12-26"},
        {"IT", 2025, "01-01 01-06 04-20 04-21 04-25 05-01 06-02 08-15 11-01 12-08 12-25 12-26"},
        {"IT", 2026, "01-01 01-06 04-05 04-06 04-25 05-01 06-02 08-15 10-04 11-01 12-08 12-25 12-26"},
        {"ES-CT", 2024, "01-01 01-06 03-29 04-01 05-01 06-24 08-15 09-11 10-12 11-01 12-06 12-08 12-25 12-26"},
        {"ES-CT", 2026, "01-01 01-06 04-03 04-06 05-01 06-24 08-15 09-11 10-12 11-01 12-06 12-08 12-25 12-26"},
        {"ES-CT", 2025, "01-01 01-06 04-18 04-21 05-01 06-24 08-15 09-11 10-12 11-01 12-06 12-08 12-25 12-26"},
        {"NL", 2024, "01-01 03-31 04-01 04-27 05-05 05-09 05-19 05-20 12-25 12-26"},
        {"NL", 2026, "01-01 04-05 04-06 04-27 05-05 05-14 05-24 05-25 12-25 12-26"},
        {"NL", 2025, "01-01 04-20 04-21 04-26 05-05 05-29 06-08 06-09 12-25 12-26"},
        {"BE", 2024, "01-01 04-01 05-01 05-09 05-20 07-21 08-15 11-01 11-11 12-25"},
        {"BE", 2025, "01-01 04-21 05-01 05-29 06-09 07-21 08-15 11-01 11-11 12-25"},
        {"BE", 2026, "01-01 04-06 05-01 05-14 05-25 07-21 08-15 11-01 11-11 12-25"},
        {"LU", 2025, "01-01 04-21 05-01 05-09 05-29 06-09 06-23 08-15 11-01 12-25 12-26"},
        {"LU", 2026, "01-01 04-06 05-01 05-09 05-14 05-25 06-23 08-15 11-01 12-25 12-26"},
        {"LU", 2024, "01-01 04-01 05-01 05-09 05-20 06-23 08-15 11-01 12-25 12-26"},
        {"GB-ENG", 2025, "01-01 04-18 04-21 05-05 05-26 08-25 12-25 12-26"},
        {"GB-WLS", 2026, "01-01 04-03 04-06 05-04 05-25 08-31 12-25 12-26 12-28"},
        {"GB-ENG", 2027, "01-01 03-26 03-29 05-03 05-31 08-30 12-25 12-26 12-27 12-28"},
        {"GB-ENG", 2022, "01-01 01-03 04-15 04-18 05-02 06-02 06-03 08-29 09-19 12-25 12-26 12-27"},
        {"GB-SCT", 2024, "01-01 01-02 03-29 05-06 05-27 08-05 11-30 12-02 12-25 12-26"},
        {"GB-SCT", 2025, "01-01 01-02 04-18 05-05 05-26 08-04 11-30 12-01 12-25 12-26"},
        {"GB-NIR", 2026, "01-01 03-17 04-03 04-06 05-04 05-25 07-12 07-13 08-31 12-25 12-26 12-28"},
        {"IE", 2024, "01-01 02-05 03-17 04-01 05-06 06-03 08-05 10-28 12-25 12-26"},
        {"IE", 2025, "01-01 02-03 03-17 04-21 05-05 06-02 08-04 10-27 12-25 12-26"},
        {"IE", 2026, "01-01 02-02 03-17 04-06 05-04 06-01 08-03 10-26 12-25 12-26"},
    };
    // The whole year is compared as one string, so a missing, extra or shifted day shows in the
    // output. In GB-ENG 2027, for instance, 25 and 26 December fall on a Saturday and Sunday and
    // appear together with their substitutes on the 27th and 28th.
    for (const auto& c : cases)
        EXPECT_EQ(PublicDays(c.Region, c.Year), QString::fromLatin1(c.Days)) << c.Region << " " << c.Year;
}

TEST(HolidayRules, NamesKindsAndJoinedDays)
{
    const struct {
        const char* Region;
        QDate Date;
        int Language;
        bool WithNotable;
        const char* Names;
    } cases[] = {
        {"DE-BY", QDate(2025, 1, 6), hlGerman, false, "Heilige Drei Könige"},
        {"DE-BY", QDate(2025, 6, 19), hlGerman, false, "Fronleichnam"},
        {"DE-BY", QDate(2025, 8, 15), hlGerman, false, "<none>"},                 // notable only
        {"DE-BY", QDate(2025, 8, 15), hlGerman, true, "Mariä Himmelfahrt"},
        {"DE-BE", QDate(2025, 3, 8), hlGerman, false, "Internationaler Frauentag"},
        {"DE-BE", QDate(2018, 3, 8), hlGerman, false, "<none>"},                  // before 2019
        {"DE-MV", QDate(2022, 3, 8), hlGerman, false, "<none>"},                  // before 2023
        {"DE-HB", QDate(2017, 10, 31), hlGerman, false, "Reformationstag"},       // the 2017 anniversary
        {"DE-HB", QDate(2016, 10, 31), hlGerman, false, "<none>"},
        {"DE-BW", QDate(1994, 11, 16), hlGerman, false, "Buß- und Bettag"},      // everywhere until 1994
        {"DE-BW", QDate(1995, 11, 22), hlGerman, false, "<none>"},
        {"DE-NW", QDate(2024, 2, 12), hlGerman, true, "Rosenmontag"},
        {"DE", QDate(2008, 5, 1), hlEnglish, false, "Labour Day, Ascension Day"},
        {"LU", QDate(2024, 5, 9), hlFrench, false, "Journée de l'Europe, Ascension"},
        {"ES-CT", QDate(2025, 12, 26), hlSpanish, false, "Sant Esteve"},
        {"ES-CT", QDate(2025, 4, 17), hlSpanish, false, "<none>"},                // Maundy Thursday is no day off
        {"ES-MD", QDate(2025, 4, 17), hlSpanish, false, "Jueves Santo"},
        {"ES-MD", QDate(2025, 5, 2), hlSpanish, false, "Fiesta de la Comunidad de Madrid"},
        {"ES-AN", QDate(2026, 2, 28), hlSpanish, false, "Día de Andalucía"},
        {"ES-GA", QDate(2024, 7, 25), hlEnglish, false, "Galicia National Day"},
        {"FR-68", QDate(2025, 4, 18), hlFrench, false, "Vendredi saint"},
        {"GB-ENG", QDate(2027, 12, 28), hlEnglish, false, "Boxing Day (substitute day)"},
        {"GB-ENG", QDate(2027, 12, 27), hlGerman, false, "1. Weihnachtstag (Ersatztag)"},
        {"AT-7", QDate(2025, 3, 19), hlGerman, true, "Josefstag"},
        {"AT-7", QDate(2025, 5, 1), hlGerman, false, "Staatsfeiertag"},
        {"AT-7", QDate(2025, 12, 26), hlItalian, false, "Santo Stefano"},
        {"NL", QDate(2025, 4, 26), hlDutch, false, "Koningsdag"},
        {"CH-VD", QDate(2025, 9, 22), hlFrench, false, "Lundi du Jeûne fédéral"},
        {"CH-ZH", QDate(2025, 12, 26), hlGerman, false, "Stephanstag"},
    };
    // The year of each date selects the year computed, so the cases with earlier years check that
    // a day applies only inside its year range.
    for (const auto& c : cases)
        EXPECT_EQ(NamesOn(c.Region, c.Date, c.Language, c.WithNotable), QString::fromUtf8(c.Names))
            << c.Region << " " << c.Date.toString(Qt::ISODate).toStdString();
}

TEST(HolidayRules, YearsOutsideTheEasterRangeComputeNothing)
{
    // Outside the range that the bounds 1583 and 4099 below mark, AddRegionHolidays throws and
    // leaves the list empty, with nothing added partway.
    for (int year : {1582, 4100, -5}) {
        TKalenderTageListe list;
        EXPECT_THROW(AddRegionHolidays(list, Rules(), Region("DE"), year, hlGerman, true), Exception) << year;
        EXPECT_EQ(list.Count(), 0);
    }
    EXPECT_FALSE(Rules().Compute(Region("DE"), 1583, hlGerman, true).empty());
    EXPECT_FALSE(Rules().Compute(Region("DE"), 4099, hlGerman, true).empty());
}

TEST(HolidayRules, DefaultRegionFromLocaleCountryElseInterfaceLanguage)
{
    const struct {
        int InterfaceLanguage;
        const char* Territory;
        const char* Expected;
    } cases[] = {
        {0, "AT", "AT"}, {1, "IE", "IE"}, {2, "CH", "CH"}, {1, "US", "GB"}, {0, "", "DE"},
        {2, "", "FR"},   {3, "", "IT"},   {4, "", "ES"},   {9, "", "NL"},   {6, "PL", "GB"},
    };
    // A territory that is a country in the rules wins, as AT, IE and CH do; for US, PL or none the
    // interface language decides: 0 gives DE, 2 FR, 3 IT, 4 ES, 9 NL, and 1 and 6 give GB in these
    // cases.
    for (const auto& c : cases)
        EXPECT_EQ(DefaultHolidayRegion(Rules(), c.InterfaceLanguage, QString::fromLatin1(c.Territory)),
                  QString::fromLatin1(c.Expected))
            << c.InterfaceLanguage << " " << c.Territory;
}

TEST(HolidayCommand, PrintsTheDaysOfARegionAndYear)
{
    int status = -1;
    // One line per day: ISO date, tab, name; with --lang en the substitute days of 27 and 28
    // December follow the weekend dates they replace.
    EXPECT_EQ(RunCommand({QStringLiteral("GB-ENG"), QStringLiteral("2027"), QStringLiteral("--lang"),
                          QStringLiteral("en")},
                         &status),
              QStringLiteral("2027-01-01\tNew Year's Day\n2027-03-26\tGood Friday\n2027-03-29\tEaster Monday\n"
                             "2027-05-03\tEarly May bank holiday\n2027-05-31\tSpring bank holiday\n"
                             "2027-08-30\tSummer bank holiday\n2027-12-25\tChristmas Day\n"
                             "2027-12-26\tBoxing Day\n2027-12-27\tChristmas Day (substitute day)\n"
                             "2027-12-28\tBoxing Day (substitute day)\n"));
    EXPECT_EQ(status, 0);

    // Region codes are accepted in lower case, and --lang takes both "de" and "deu"; --all adds
    // the notable days such as 15 August.
    const QString all = RunCommand({QStringLiteral("de-by"), QStringLiteral("2025"), QStringLiteral("--all"),
                                    QStringLiteral("--lang"), QStringLiteral("deu")},
                                   &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(all.contains(QStringLiteral("2025-08-15\tMariä Himmelfahrt\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("2025-12-24\tHeiligabend\n")));
    const QString off = RunCommand({QStringLiteral("DE-BY"), QStringLiteral("2025"), QStringLiteral("--lang"),
                                    QStringLiteral("de")},
                                   &status);
    EXPECT_FALSE(off.contains(QStringLiteral("08-15")));
    // Without --all only the twelve public days of DE-BY in 2025 are printed, the same twelve
    // dates as its PublicDays list.
    EXPECT_EQ(off.count(QLatin1Char('\n')), 12);

    const QString list = RunCommand({QStringLiteral("list"), QStringLiteral("--lang"), QStringLiteral("en")},
                                    &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(list.startsWith(QStringLiteral("DE\tGermany\n")));
    EXPECT_TRUE(list.contains(QStringLiteral("\nAT-7\tAustria – Tyrol\n")));
    EXPECT_TRUE(list.contains(QStringLiteral("\nFR-57\tFrance – Moselle\n")));
    // The list prints one line per region, code, tab and name, beginning with DE, so the line
    // count equals the number of regions.
    EXPECT_EQ(list.count(QLatin1Char('\n')), int(Rules().Regions().size()));
}

TEST(HolidayCommand, BadArgumentsExitWithStatusTwo)
{
    const struct {
        QStringList Args;
        const char* Message;
    } cases[] = {
        {{QStringLiteral("XX"), QStringLiteral("2025")}, "unknown region XX"},
        {{QStringLiteral("DE"), QStringLiteral("1899")}, "from 1900 to 2100"},
        {{QStringLiteral("DE"), QStringLiteral("2101")}, "from 1900 to 2100"},
        {{QStringLiteral("DE"), QStringLiteral("twenty")}, "from 1900 to 2100"},
        {{QStringLiteral("DE")}, "Usage:"},
        {{}, "Usage:"},
        {{QStringLiteral("DE"), QStringLiteral("2025"), QStringLiteral("--lang"), QStringLiteral("pol")}, "--lang"},
        {{QStringLiteral("DE"), QStringLiteral("2025"), QStringLiteral("--lang")}, "--lang"},
        {{QStringLiteral("DE"), QStringLiteral("2025"), QStringLiteral("--everything")}, "unknown option"},
    };
    // Every bad call must return status 2 with its message on the error stream. The command allows
    // only the years 1900 to 2100, narrower than what Compute handles, and a year that is no
    // number gets the same message.
    for (const auto& c : cases) {
        int status = -1;
        const QString err = RunCommand(c.Args, &status);
        EXPECT_EQ(status, 2) << c.Message;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.Message))) << err.toStdString();
    }
}
