#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <vector>

class TKalenderTageListe;

// Holidays and notable days of the regions the program's users live in,
// computed from rules kept as data (resources/holidays/holidays.txt).

// The languages the rules carry names in, in this order.
constexpr int HolidayLanguageCount = 6;
enum THolidayLanguage { hlGerman, hlEnglish, hlFrench, hlItalian, hlSpanish, hlDutch };
using THolidayNames = std::array<QString, HolidayLanguageCount>;
// Language codes as the rule file writes them ("de", "en", ...).
QString HolidayLanguageCode(int language);
// The names' language for an interface language id; English for the
// interface languages the rules have no names in.
int HolidayLanguageOfInterface(int interfaceLanguage);

// The Gregorian Easter computation holds for these years only.
constexpr int FirstHolidayYear = 1583;
constexpr int LastHolidayYear = 4099;

enum class THolidayKind { Public, Notable };

// How the date of a day is found in a given year.
struct THolidayDateRule {
    enum TType { Fixed, Easter, NthWeekday, LastWeekday, WeekdayOnOrAfter, WeekdayOnOrBefore };
    TType Type = Fixed;
    int Month = 1;
    int Day = 1;
    int Offset = 0;  // days after Easter
    int N = 1;       // the n-th weekday of the month
    int Weekday = 1; // 1 Monday .. 7 Sunday
    // Days to move the date by when it falls on weekday i (index 1..7).
    std::array<int, 8> Move{};
    QDate DateIn(int year) const;
};

struct THolidayRule {
    QString Id;
    THolidayDateRule Date;
    THolidayNames Names;
};

struct TYearRange {
    int First;
    int Last;
};

// One day of a region: which rule, how it counts and in which years.
struct TRegionDay {
    int Rule = -1; // index into THolidayRules::Rules()
    THolidayKind Kind = THolidayKind::Public;
    std::vector<TYearRange> Years; // empty: every year
    bool Substitute = false;
    QString FixedName; // when set, the name in every language
    bool AppliesIn(int year) const;
};

struct THolidayRegion {
    QString Code;   // ISO 3166-1 for countries, ISO 3166-2 for their parts
    QString Parent; // the country a part is listed under; empty for countries
    THolidayNames Names;
    std::vector<TRegionDay> Days; // the parent's days already merged in
    bool IsCountry() const { return Parent.isEmpty(); }
};

// One computed day. Days of one date stay separate entries here.
struct THolidayEntry {
    QDate Date;
    QString Name;
    THolidayKind Kind;
};

class THolidayRules {
public:
    // Reads rules in the rule file's format. Every fault (unknown word, a
    // missing name, a day without rule, an empty region, ...) throws with
    // the line it was found on.
    static THolidayRules Parse(const QString& text);
    // The rules built into the program, read once.
    static const THolidayRules& BuiltIn();

    const std::vector<THolidayRule>& Rules() const { return FRules; }
    const std::vector<THolidayRegion>& Regions() const { return FRegions; }
    // By code, without regard to letter case; nullptr when unknown.
    const THolidayRegion* FindRegion(const QString& code) const;
    std::vector<const THolidayRegion*> Countries() const;
    std::vector<const THolidayRegion*> PartsOf(const QString& countryCode) const;
    // The region's name, and for a part "Country – Part".
    QString FullName(const THolidayRegion& region, int language) const;

    // The region's days of the year in date order, days of one date in the
    // order of the rule file; notable days only when asked for. Throws for
    // a year outside FirstHolidayYear..LastHolidayYear.
    std::vector<THolidayEntry> Compute(const THolidayRegion& region, int year, int language,
                                       bool withNotable) const;

private:
    std::vector<THolidayRule> FRules;
    std::vector<THolidayRegion> FRegions;
    THolidayNames FSubstituteSuffix;
};

// The region to offer a user who has not chosen one yet: the country of
// his locale (territoryCode, ISO 3166-1) when the rules know it, else the
// country of his interface language.
QString DefaultHolidayRegion(const THolidayRules& rules, int interfaceLanguage, const QString& territoryCode);

// The computed days of a region added to list, names of one date joined by
// ", ".
void AddRegionHolidays(TKalenderTageListe& list, const THolidayRules& rules, const THolidayRegion& region,
                       int year, int language, bool withNotable);
