/*
 * Reads the holiday rule text into THolidayRules and turns its rules into dated holidays for a
 * region and year. Parse builds two lists. Holiday rules each hold a date rule and a name per
 * language. Regions each hold days that point at rules by index, with a kind, optional year
 * ranges, a substitute flag and a fixed name. A part of a country starts from a copy of its
 * country's days. BuiltIn parses the text from the program's resources once, and Compute evaluates
 * each region day for a year, adds substitute days and sorts by date. Errors in the text throw an
 * Exception naming the line.
 */
#include "calendar/Holidays.h"

#include "base/Errors.h"
#include "calendar/KalenderBesondereTage.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>

namespace {

// A code's position is its language number; the country table in DefaultHolidayRegion is indexed
// the same way.
const char* const kLanguageCodes[HolidayLanguageCount] = {"de", "en", "fr", "it", "es", "nl"};

int LanguageIndex(const QString& code)
{
    for (int i = 0; i < HolidayLanguageCount; ++i)
        if (code == QLatin1String(kLanguageCodes[i]))
            return i;
    return -1;
}

// Returns 1 for Monday through 7 for Sunday, the numbering of QDate::dayOfWeek, and 0 for any
// other word, which callers treat as false.
int WeekdayOf(const QString& word)
{
    static const char* const names[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    for (int i = 0; i < 7; ++i)
        if (word == QLatin1String(names[i]))
            return i + 1;
    return 0;
}

[[noreturn]] void Fail(int line, const QString& what)
{
    throw Exception(QStringLiteral("Holiday rules, line %1: %2").arg(line).arg(what));
}

// "MM-DD" of a date that exists in every year (29 February does not).
bool ParseMonthDay(const QString& word, int& month, int& day)
{
    // Month and day take exactly two digits each. Since 2023 is not a leap year, "02-29" fails
    // while "02-28" passes, and "04-31" fails too.
    static const QRegularExpression re(QStringLiteral("^(\\d\\d)-(\\d\\d)$"));
    const auto m = re.match(word);
    if (!m.hasMatch())
        return false;
    month = m.captured(1).toInt();
    day = m.captured(2).toInt();
    return month >= 1 && month <= 12 && day >= 1
           && day <= QDate(2023, month, 1).daysInMonth();
}

// Reads MM-DD; easter with an optional offset; N or last weekday of a month; or a weekday after or
// before a date. Each form may be followed by "move" and weekday shifts. words holds the rule
// without the holiday ID.
THolidayDateRule ParseDateRule(const QStringList& words, int line)
{
    THolidayDateRule rule;
    qsizetype next = 0;
    const auto word = [&](qsizetype i) { return i < words.size() ? words[i] : QString(); };
    static const QRegularExpression easter(QStringLiteral("^easter(?:([+-])(\\d{1,3}))?$"));
    if (ParseMonthDay(word(0), rule.Month, rule.Day)) {
        rule.Type = THolidayDateRule::Fixed;
        next = 1;
    } else if (const auto m = easter.match(word(0)); m.hasMatch()) {
        rule.Type = THolidayDateRule::Easter;
        // A plain "easter" captures no number and gets offset 0, while "easter-2" gives -2.
        rule.Offset = m.captured(2).toInt() * (m.captured(1) == QLatin1String("-") ? -1 : 1);
        next = 1;
    } else if (word(2) == QLatin1String("of")) {
        bool ok = false;
        const int n = word(0).toInt(&ok);
        if (word(0) == QLatin1String("last"))
            rule.Type = THolidayDateRule::LastWeekday;
        else if (ok && n >= 1 && n <= 5) {
            rule.Type = THolidayDateRule::NthWeekday;
            rule.N = n;
        } else
            Fail(line, QStringLiteral("\"%1\" is no count of weekdays (1 to 5 or last)").arg(word(0)));
        rule.Weekday = WeekdayOf(word(1));
        rule.Month = word(3).toInt(&ok);
        // The month must be written with two digits, so "05" is taken and "5" refused.
        if (!rule.Weekday || !ok || rule.Month < 1 || rule.Month > 12 || word(3).size() != 2)
            Fail(line, QStringLiteral("expected \"N WD of MM\""));
        next = 4;
    } else if (WeekdayOf(word(0)) && (word(1) == QLatin1String("after") || word(1) == QLatin1String("before"))) {
        rule.Type = word(1) == QLatin1String("after") ? THolidayDateRule::WeekdayOnOrAfter
                                                      : THolidayDateRule::WeekdayOnOrBefore;
        rule.Weekday = WeekdayOf(word(0));
        if (!ParseMonthDay(word(2), rule.Month, rule.Day))
            Fail(line, QStringLiteral("\"%1\" is no date MM-DD").arg(word(2)));
        next = 3;
    } else {
        Fail(line, QStringLiteral("\"%1\" is no date rule").arg(words.join(QLatin1Char(' '))));
    }
    // Any remaining words must be "move" followed by at least one shift.
    if (next < words.size()) {
        if (words[next] != QLatin1String("move") || next + 1 == words.size())
            Fail(line, QStringLiteral("unexpected \"%1\" after the date rule").arg(words[next]));
        static const QRegularExpression move(QStringLiteral("^([a-z]{3})([+-]\\d)$"));
        for (qsizetype i = next + 1; i < words.size(); ++i) {
            const auto m = move.match(words[i]);
            const int wd = m.hasMatch() ? WeekdayOf(m.captured(1)) : 0;
            if (!wd)
                Fail(line, QStringLiteral("\"%1\" is no move like sun+1").arg(words[i]));
            // Move is indexed by weekday: "sat+2 sun+1" shifts a Saturday date two days and a
            // Sunday date one day, both to Monday. A weekday given twice keeps its last shift.
            rule.Move[std::size_t(wd)] = m.captured(2).toInt();
        }
    }
    return rule;
}

// "2018-", "-1994", "2017", "1971-2001,2003-".
bool ParseYears(const QString& word, std::vector<TYearRange>& out)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})?(-)?(\\d{4})?$"));
    // Each comma-separated part is FIRST, FIRST-, -LAST or FIRST-LAST.
    for (const QString& part : word.split(QLatin1Char(','))) {
        const auto m = re.match(part);
        // Empty parts, as in "2017,", and a lone "-" are refused.
        if (!m.hasMatch() || part.isEmpty() || part == QLatin1String("-"))
            return false;
        const bool dash = !m.captured(2).isEmpty();
        // Two years without a dash, as in "20172018", match the pattern but are refused here.
        if (!dash && m.captured(3).size())
            return false;
        TYearRange r;
        r.First = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
        // An open start becomes 0 and an open end 99999, so "2018-" covers 2018..99999 and "-1994"
        // covers 0..1994.
        r.Last = dash ? (m.captured(3).isEmpty() ? 99999 : m.captured(3).toInt()) : r.First;
        // Reversed ranges such as "2001-1971" are refused.
        if (r.First > r.Last)
            return false;
        out.push_back(r);
    }
    return true;
}

// The entry being read: its kind, its first line for messages, and the names array that the
// indented language lines fill.
struct TBlock {
    enum { None, Text, Holiday, Region } Type = None;
    int Line = 0;
    THolidayNames* Names = nullptr;
};

void CheckNames(const TBlock& block, const QString& what)
{
    // A block without a names array is not checked.
    if (!block.Names)
        return;
    // Every language must have a name once the block ends.
    for (int i = 0; i < HolidayLanguageCount; ++i)
        if ((*block.Names)[std::size_t(i)].isEmpty())
            Fail(block.Line, QStringLiteral("%1 has no name in \"%2\"").arg(what, QLatin1String(kLanguageCodes[i])));
}

} // namespace

QString HolidayLanguageCode(int language)
{
    // An out-of-range number gives an empty string.
    return language >= 0 && language < HolidayLanguageCount ? QLatin1String(kLanguageCodes[language]) : QString();
}

int HolidayLanguageOfInterface(int interfaceLanguage)
{
    // Interface languages without holiday names of their own use English.
    switch (interfaceLanguage) {
    case 0: return hlGerman;
    case 2: return hlFrench;
    case 3: return hlItalian;
    case 4: return hlSpanish;
    case 9: return hlDutch;
    default: return hlEnglish;
    }
}

QDate THolidayDateRule::DateIn(int year) const
{
    QDate date;
    switch (Type) {
    case Fixed:
        date = QDate(year, Month, Day);
        break;
    case Easter:
        date = EasterSunday(year).addDays(Offset);
        break;
    case NthWeekday: {
        const QDate first(year, Month, 1);
        // Second Sunday of May 2024: 1 May is a Wednesday (3), so (7 − 3 + 7) % 7 = 4 gives 5 May,
        // and adding 7 gives 12 May.
        date = first.addDays((Weekday - first.dayOfWeek() + 7) % 7 + 7 * (N - 1));
        // A fifth weekday the month does not have falls back to the fourth.
        if (date.month() != Month)
            date = date.addDays(-7);
        break;
    }
    case LastWeekday: {
        const QDate last(year, Month, QDate(year, Month, 1).daysInMonth());
        // Counts back from the month's last day. For the last Monday of May 2024, 31 May is a
        // Friday (5), and (5 − 1 + 7) % 7 = 4 days back gives 27 May.
        date = last.addDays(-((last.dayOfWeek() - Weekday + 7) % 7));
        break;
    }
    case WeekdayOnOrAfter: {
        const QDate from(year, Month, Day);
        // Monday on or after 18 May 2024: the 18th is a Saturday (6), so (1 − 6 + 7) % 7 = 2 gives
        // 20 May. A start that already falls on the weekday stays.
        date = from.addDays((Weekday - from.dayOfWeek() + 7) % 7);
        break;
    }
    case WeekdayOnOrBefore: {
        const QDate from(year, Month, Day);
        // The same count runs backwards, and a start already on the weekday stays.
        date = from.addDays(-((from.dayOfWeek() - Weekday + 7) % 7));
        break;
    }
    }
    // The shift for the resulting date's weekday is applied last, for every rule type.
    return date.addDays(Move[std::size_t(date.dayOfWeek())]);
}

bool TRegionDay::AppliesIn(int year) const
{
    // No year ranges means every year.
    if (Years.empty())
        return true;
    return std::any_of(Years.begin(), Years.end(),
                       [year](const TYearRange& r) { return year >= r.First && year <= r.Last; });
}

// Works line by line: unindented lines open a "text", "holiday" or "region" block, and indented
// lines fill the open block. The text needs exactly one "text substitute" block and at least one
// region. Holidays must come before the region days that use them, and a country before its parts.
THolidayRules THolidayRules::Parse(const QString& text)
{
    THolidayRules rules;
    QHash<QString, int> ruleIndex;
    QHash<QString, int> regionIndex;
    std::vector<int> regionLines;
    bool haveSubstitute = false;
    TBlock block;
    // Language lines given in a holiday block, so that "same" may come first.
    std::set<int> namedInBlock;

    // Runs before each new block and at the end. It checks the names of the block just read and,
    // for a region, that at least one day remains. It runs before the next push_back, because
    // block.Names points into those vectors.
    const auto closeBlock = [&] {
        if (block.Type == TBlock::Text)
            CheckNames(block, QStringLiteral("the text"));
        else if (block.Type == TBlock::Holiday)
            CheckNames(block, QStringLiteral("holiday \"%1\"").arg(rules.FRules.back().Id));
        else if (block.Type == TBlock::Region) {
            const THolidayRegion& region = rules.FRegions.back();
            CheckNames(block, QStringLiteral("region \"%1\"").arg(region.Code));
            if (region.Days.empty())
                Fail(block.Line, QStringLiteral("region \"%1\" has no days").arg(region.Code));
        }
        block = TBlock();
        namedInBlock.clear();
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i) + 1;
        QString line = lines[i];
        // Lines ending in CR LF are handled like lines ending in LF.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Blank lines and lines starting with # are skipped everywhere, inside blocks too.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Indentation by any white space decides whether a line belongs to the open block. trimmed
        // is not empty here, so the line has a first character.
        const bool indented = line.at(0).isSpace();
        const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString& key = words[0];

        if (!indented) {
            closeBlock();
            block.Line = lineNo;
            if (key == QLatin1String("text")) {
                // Exactly "text substitute", once in the whole text. Its names become the suffix
                // of substitute days.
                if (words.size() != 2 || words[1] != QLatin1String("substitute") || haveSubstitute)
                    Fail(lineNo, QStringLiteral("expected the one \"text substitute\""));
                haveSubstitute = true;
                block.Type = TBlock::Text;
                block.Names = &rules.FSubstituteSuffix;
            } else if (key == QLatin1String("holiday")) {
                if (words.size() < 3)
                    Fail(lineNo, QStringLiteral("expected \"holiday ID RULE\""));
                // Holiday IDs are unique and compared with case, unlike region codes.
                if (ruleIndex.contains(words[1]))
                    Fail(lineNo, QStringLiteral("holiday \"%1\" is defined twice").arg(words[1]));
                THolidayRule rule;
                rule.Id = words[1];
                rule.Date = ParseDateRule(words.mid(2), lineNo);
                // ruleIndex maps the ID to the rule's position, which region days store.
                ruleIndex.insert(rule.Id, int(rules.FRules.size()));
                rules.FRules.push_back(std::move(rule));
                block.Type = TBlock::Holiday;
                block.Names = &rules.FRules.back().Names;
            } else if (key == QLatin1String("region")) {
                THolidayRegion region;
                if (words.size() < 2)
                    Fail(lineNo, QStringLiteral("expected \"region CODE\""));
                region.Code = words[1];
                // Region codes are unique regardless of case, because the keys are upper-cased.
                if (regionIndex.contains(region.Code.toUpper()))
                    Fail(lineNo, QStringLiteral("region \"%1\" is defined twice").arg(region.Code));
                bool own = false;
                for (qsizetype w = 2; w < words.size(); ++w) {
                    if (words[w] == QLatin1String("in") && w + 1 < words.size()) {
                        region.Parent = words[++w];
                        const auto p = regionIndex.find(region.Parent.toUpper());
                        if (p == regionIndex.end())
                            Fail(lineNo, QStringLiteral("region \"%1\" is not defined before").arg(region.Parent));
                        // The parent must be an earlier region that is a country.
                        if (!rules.FRegions[std::size_t(*p)].IsCountry())
                            Fail(lineNo, QStringLiteral("region \"%1\" is no country").arg(region.Parent));
                    } else if (words[w] == QLatin1String("own")) {
                        own = true;
                    } else {
                        Fail(lineNo, QStringLiteral("unexpected \"%1\"").arg(words[w]));
                    }
                }
                if (own && region.Parent.isEmpty())
                    Fail(lineNo, QStringLiteral("\"own\" needs a region it is in"));
                // A part without "own" starts from a copy of its country's days, which its own day
                // lines then replace or extend. With "own" it starts empty.
                if (!region.Parent.isEmpty() && !own)
                    region.Days = rules.FRegions[std::size_t(regionIndex.value(region.Parent.toUpper()))].Days;
                regionIndex.insert(region.Code.toUpper(), int(rules.FRegions.size()));
                rules.FRegions.push_back(std::move(region));
                block.Type = TBlock::Region;
                block.Names = &rules.FRegions.back().Names;
            } else {
                Fail(lineNo, QStringLiteral("unknown entry \"%1\"").arg(key));
            }
            continue;
        }

        if (block.Type == TBlock::None)
            Fail(lineNo, QStringLiteral("indented line outside a block"));
        const int language = LanguageIndex(key);
        if (language >= 0) {
            // The name is the rest of the line after the code, so inner spaces stay as written.
            const QString name = trimmed.mid(key.size()).trimmed();
            if (name.isEmpty())
                Fail(lineNo, QStringLiteral("empty name"));
            // Each language may be named once per block.
            if (namedInBlock.count(language))
                Fail(lineNo, QStringLiteral("second name in \"%1\"").arg(key));
            namedInBlock.insert(language);
            (*block.Names)[std::size_t(language)] = name;
        } else if (key == QLatin1String("same") && block.Type == TBlock::Holiday) {
            const auto r = ruleIndex.find(words.value(1));
            // Exactly one ID, naming an earlier holiday and not the one being defined.
            if (words.size() != 2 || r == ruleIndex.end() || *r == int(rules.FRules.size()) - 1)
                Fail(lineNo, QStringLiteral("\"same\" needs an earlier holiday"));
            // "same" must precede the language lines, so that these can afterwards replace single
            // copied names.
            if (!namedInBlock.empty())
                Fail(lineNo, QStringLiteral("\"same\" must come before the names"));
            rules.FRules.back().Names = rules.FRules[std::size_t(*r)].Names;
        } else if (key == QLatin1String("day") && block.Type == TBlock::Region) {
            TRegionDay day;
            const auto r = ruleIndex.find(words.value(1));
            if (r == ruleIndex.end())
                Fail(lineNo, QStringLiteral("unknown holiday \"%1\"").arg(words.value(1)));
            day.Rule = *r;
            // The third word must be the kind.
            if (words.value(2) == QLatin1String("public"))
                day.Kind = THolidayKind::Public;
            else if (words.value(2) == QLatin1String("notable"))
                day.Kind = THolidayKind::Notable;
            else
                Fail(lineNo, QStringLiteral("expected public or notable after \"%1\"").arg(words.value(1)));
            // After the kind, in any order: "substitute"; one year list; and "as" followed by a
            // fixed name, which takes every remaining word.
            for (qsizetype w = 3; w < words.size(); ++w) {
                if (words[w] == QLatin1String("substitute")) {
                    day.Substitute = true;
                } else if (words[w] == QLatin1String("as") && w + 1 < words.size()) {
                    day.FixedName = words.mid(w + 1).join(QLatin1Char(' '));
                    break;
                } else if (!day.Years.empty() || !ParseYears(words[w], day.Years)) {
                    Fail(lineNo, QStringLiteral("unexpected \"%1\"").arg(words[w]));
                }
            }
            std::vector<TRegionDay>& days = rules.FRegions.back().Days;
            // A day for a rule the region already has, whether inherited or its own, replaces that
            // entry instead of adding a second one.
            const auto same = std::find_if(days.begin(), days.end(),
                                           [&day](const TRegionDay& d) { return d.Rule == day.Rule; });
            if (same != days.end())
                *same = day;
            else
                days.push_back(day);
        } else {
            Fail(lineNo, QStringLiteral("unknown line \"%1\"").arg(trimmed));
        }
    }
    closeBlock();
    const int lastLine = int(lines.size()) - (lines.last().isEmpty() ? 1 : 0);
    if (!haveSubstitute)
        Fail(lastLine, QStringLiteral("the \"text substitute\" is missing"));
    if (rules.FRegions.empty())
        Fail(lastLine, QStringLiteral("no regions"));
    return rules;
}

const THolidayRules& THolidayRules::BuiltIn()
{
    // Parsed on first use. If parsing throws, the static stays uninitialised and the next call
    // tries again.
    static const THolidayRules rules = [] {
        QFile file(QStringLiteral(":/holidays/holidays.txt"));
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("The holiday rules are missing from the program."));
        return Parse(QString::fromUtf8(file.readAll()));
    }();
    return rules;
}

const THolidayRegion* THolidayRules::FindRegion(const QString& code) const
{
    // A linear, case-insensitive search that returns the first match.
    for (const THolidayRegion& region : FRegions)
        if (region.Code.compare(code, Qt::CaseInsensitive) == 0)
            return &region;
    return nullptr;
}

std::vector<const THolidayRegion*> THolidayRules::Countries() const
{
    std::vector<const THolidayRegion*> out;
    for (const THolidayRegion& region : FRegions)
        if (region.IsCountry())
            out.push_back(&region);
    return out;
}

std::vector<const THolidayRegion*> THolidayRules::PartsOf(const QString& countryCode) const
{
    std::vector<const THolidayRegion*> out;
    for (const THolidayRegion& region : FRegions)
        if (region.Parent.compare(countryCode, Qt::CaseInsensitive) == 0)
            out.push_back(&region);
    return out;
}

QString THolidayRules::FullName(const THolidayRegion& region, int language) const
{
    // Out-of-range languages are clamped to the nearest valid one.
    const std::size_t lang = std::size_t(std::clamp(language, 0, HolidayLanguageCount - 1));
    const THolidayRegion* country = region.IsCountry() ? nullptr : FindRegion(region.Parent);
    // A part whose name already says its country ("Deutschland (bundesweit,
    // alle Tage)") stands alone.
    if (!country || region.Names[lang].startsWith(country->Names[lang]))
        return region.Names[lang];
    // Otherwise the country's name is joined to the part's, as in "Deutschland – Bayern".
    return country->Names[lang] + QStringLiteral(" – ") + region.Names[lang];
}

std::vector<THolidayEntry> THolidayRules::Compute(const THolidayRegion& region, int year, int language,
                                                  bool withNotable) const
{
    if (year < FirstHolidayYear || year > LastHolidayYear)
        throw Exception(QStringLiteral("Holidays can be calculated for the years %1 to %2 only.")
                            .arg(FirstHolidayYear)
                            .arg(LastHolidayYear));
    const std::size_t lang = std::size_t(std::clamp(language, 0, HolidayLanguageCount - 1));
    struct TComputed {
        const TRegionDay* Day;
        QDate Date;
    };
    std::vector<TComputed> days;
    // Dates of all applying public days are collected first, so no substitute lands on any public
    // holiday, even one later in the year. Notable dates are not included.
    std::set<QDate> publicDates;
    for (const TRegionDay& day : region.Days) {
        if (!day.AppliesIn(year))
            continue;
        const QDate date = FRules[std::size_t(day.Rule)].Date.DateIn(year);
        days.push_back({&day, date});
        if (day.Kind == THolidayKind::Public)
            publicDates.insert(date);
    }
    // A stable sort, so days on the same date keep the region's order.
    std::stable_sort(days.begin(), days.end(), [](const TComputed& a, const TComputed& b) { return a.Date < b.Date; });

    std::vector<THolidayEntry> out;
    std::set<QDate> taken = publicDates;
    for (const TComputed& c : days) {
        // With withNotable false, notable days are neither listed nor given substitutes.
        if (c.Day->Kind == THolidayKind::Notable && !withNotable)
            continue;
        const QString name = c.Day->FixedName.isEmpty() ? FRules[std::size_t(c.Day->Rule)].Names[lang]
                                                        : c.Day->FixedName;
        out.push_back({c.Date, name, c.Day->Kind});
        // Only a day marked substitute and falling on Saturday or Sunday gets a second entry.
        if (c.Day->Substitute && c.Date.dayOfWeek() >= 6) {
            // The next working day that is free, in date order, so that two
            // weekend days (Christmas on a Saturday) take Monday and Tuesday.
            QDate sub = c.Date.addDays(1);
            // Skips weekends and any date that is already public or already given to an earlier
            // substitute.
            while (sub.dayOfWeek() >= 6 || taken.count(sub))
                sub = sub.addDays(1);
            taken.insert(sub);
            // The substitute keeps the day's kind, and its name gets the language's substitute
            // suffix after a space.
            out.push_back({sub, name + QLatin1Char(' ') + FSubstituteSuffix[lang], c.Day->Kind});
        }
    }
    // Substitute entries were appended right after their own day, so a second sort puts them in
    // date order.
    std::stable_sort(out.begin(), out.end(),
                     [](const THolidayEntry& a, const THolidayEntry& b) { return a.Date < b.Date; });
    return out;
}

void AddRegionHolidays(TKalenderTageListe& list, const THolidayRules& rules, const THolidayRegion& region,
                       int year, int language, bool withNotable)
{
    // Each entry goes into the calendar list with ", " as the separator argument.
    for (const THolidayEntry& entry : rules.Compute(region, year, language, withNotable))
        list.Add(entry.Name, QStringLiteral(", "), entry.Date);
}

QString DefaultHolidayRegion(const THolidayRules& rules, int interfaceLanguage, const QString& territoryCode)
{
    // A territory code that names a country wins.
    if (const THolidayRegion* region = rules.FindRegion(territoryCode); region && region->IsCountry())
        return region->Code;
    // Indexed by holiday language, in the order of kLanguageCodes.
    static const char* const countries[HolidayLanguageCount] = {"DE", "GB", "FR", "IT", "ES", "NL"};
    const QString code = QLatin1String(countries[HolidayLanguageOfInterface(interfaceLanguage)]);
    // Falls back to the first region, which exists because Parse refuses rules without regions.
    return rules.FindRegion(code) ? code : rules.Regions().front().Code;
}
