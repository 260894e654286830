/*
 * Keeps a date-keyed list of special-day texts, formats one month of it for display, and stores it
 * in a data file as a count plus numbered items. The list is a plain vector that is searched
 * linearly by date. Add merges texts that fall on one date, and ListMonth renders them in date
 * order without reordering the vector. ReadFromFile appends with emplace_back and skips Add's
 * merging, so reading into a filled list can give two entries for one date.
 */
#include "calendar/KalenderBesondereTage.h"

#include "calendar/Holidays.h"

#include "storage/DataFile.h"

#include <QLocale>

#include <algorithm>

namespace {

TKalenderClock& Clock()
{
    // A function-local static, so KalenderToday and SetKalenderClock share this one instance from
    // the first call on.
    static TKalenderClock clock;
    return clock;
}

QString ItemPath(const QString& path, int i)
{
    // Key of item i under path: "P" and 3 give "P/Item3". Reading and writing must use the same
    // scheme.
    return path + QStringLiteral("/Item") + QString::number(i);
}

} // namespace

QDate KalenderToday()
{
    const TKalenderClock& clock = Clock();
    // An empty std::function tests false, so setting an empty clock falls back to the system date.
    return clock ? clock() : QDate::currentDate();
}

void SetKalenderClock(TKalenderClock clock)
{
    Clock() = std::move(clock);
}

// ---------------------------------------------------------------------------

void TKalenderTageListe::Add(const QString& text, const QString& separator, const QDate& date)
{
    const int i = IndexOfDate(date);
    if (i >= 0) {
        TKalendertagSpezial& item = FItems[std::size_t(i)];
        // Keeps one entry per date: adding "B" with ", " to an existing "A" gives "A, B".
        item.Text = item.Text + separator + text;
    } else {
        FItems.emplace_back(text, date);
    }
}

void TKalenderTageListe::Clear()
{
    FItems.clear();
}

void TKalenderTageListe::Sort()
{
    // stable_sort keeps entries with equal dates in their current order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TKalendertagSpezial& a, const TKalendertagSpezial& b) { return a.Datum < b.Datum; });
}

int TKalenderTageListe::IndexOfDate(const QDate& date) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Datum == date)
            return int(i);
    return -1;
}

bool TKalenderTageListe::TextOfDate(const QDate& date, QString& text) const
{
    const int i = IndexOfDate(date);
    if (i < 0)
        return false;
    text = FItems[std::size_t(i)].Text;
    return true;
}

void TKalenderTageListe::DeleteYear(int year)
{
    Sort();
    std::erase_if(FItems, [year](const TKalendertagSpezial& item) { return item.Datum.year() == year; });
}

void TKalenderTageListe::ListMonth(int year, int month, QStringList& lines) const
{
    std::vector<const TKalendertagSpezial*> selected;
    for (const TKalendertagSpezial& item : FItems)
        if (item.Datum.year() == year && item.Datum.month() == month)
            selected.push_back(&item);
    std::stable_sort(selected.begin(), selected.end(),
                     [](const TKalendertagSpezial* a, const TKalendertagSpezial* b) { return a->Datum < b->Datum; });
    const QString sep(DateSeparator());
    for (const TKalendertagSpezial* item : selected) {
        // '/' is a literal in Qt date formats and is replaced next by the locale's separator; 3
        // October with '.' gives "03.10.".
        QString day = item->Datum.toString(QStringLiteral("dd/MM/"));
        day.replace(QLatin1Char('/'), sep);
        lines.append(day + QLatin1Char(' ') + item->Text);
    }
}

QString TKalenderTageListe::MonthText(int year, int month, const QString& separator) const
{
    QStringList lines;
    ListMonth(year, month, lines);
    return lines.join(separator);
}

void TKalenderTageListe::ReadFromFile(TCustomDataFile& file, const QString& path)
{
    const int count = file.ReadInteger(path, QStringLiteral("Anzahl"), 0);
    // Date used for an item stored without "Datum"; .date() later drops the time.
    const QDateTime today(KalenderToday(), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        const QString item = ItemPath(path, i);
        TDataFileEntry entry;
        // Stops at the first absent item even if Anzahl promised more, so a short file never
        // yields empty entries.
        if (!file.FindEntry(item, TCustomDataFile::TestKey, entry))
            break;
        const QDate date = file.ReadDateTime(item, QStringLiteral("Datum"), today).date();
        FItems.emplace_back(file.ReadString(item, QStringLiteral("Text"), QString()), date);
    }
}

void TKalenderTageListe::WriteToFile(TCustomDataFile& file, const QString& path) const
{
    // Items are written as 0 to Count()-1 in the current vector order, matching the keys
    // ReadFromFile looks for.
    file.WriteInteger(path, QStringLiteral("Anzahl"), Count());
    for (int i = 0; i < Count(); ++i) {
        const QString item = ItemPath(path, i);
        const TKalendertagSpezial& entry = FItems[std::size_t(i)];
        file.WriteDateTime(item, QStringLiteral("Datum"), QDateTime(entry.Datum, QTime(0, 0)));
        file.WriteString(item, QStringLiteral("Text"), entry.Text);
    }
}

// ---------------------------------------------------------------------------

QChar DateSeparator()
{
    // The first character between the day, month and year fields of the
    // short format; a format without one keeps the dots.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Set once a d, M or y has been seen, so literal text before the first field and quote
    // characters are never returned; "yyyy-MM-dd" gives '-', and "M/d/yy" gives '/'.
    bool inField = false;
    for (QChar c : format) {
        const bool field = c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y');
        if (field)
            inField = true;
        else if (inField && c != QLatin1Char('\''))
            return c;
    }
    return QLatin1Char('.');
}

QDate EasterSunday(int year)
{
    // Worked for 2024: g = 11, k = 21, x = 3, z = 1, d = 2517, ep = 19, n = 25, then n = 32 - 2542
    // % 7 = 31, giving 31 March.
    const int g = year % 19 + 1;
    const int k = year / 100 + 1;
    const int x = 3 * k / 4 - 12;
    const int z = (8 * k + 5) / 25 - 5;
    const int d = 5 * year / 4 - x - 10;
    int ep = (11 * g + 20 + z - x) % 30;
    if (ep < 0)
        ep += 30;
    if ((ep == 25 && g > 11) || ep == 24)
        ++ep;
    int n = 44 - ep;
    if (n < 21)
        n += 30;
    // n counts days from the start of March and may pass 31, so addDays from 1 March carries it
    // into April.
    n = n + 7 - (d + n) % 7;
    return QDate(year, 3, 1).addDays(n - 1);
}

QDate BussUndBettag(int year)
{
    QDate day(year, 11, 16);
    // In Qt's numbering, 3 is Wednesday, so the loop takes at most six steps.
    while (day.dayOfWeek() != 3)
        day = day.addDays(1);
    return day;
}

void AddGermanHolidays(TKalenderTageListe& list, int year)
{
    const THolidayRules& rules = THolidayRules::BuiltIn();
    AddRegionHolidays(list, rules, *rules.FindRegion(QStringLiteral("DE-ALL")), year, hlGerman, true);
}
