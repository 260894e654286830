/*
 * Tests the calendar settings object: defaults taken from an injectable clock, clamping of month,
 * year and layout type, the month's date helpers, localized weekday and month names, and storage
 * in a data file. Record and ReadRecord write and read a TKalenderData through a TMemoryDataFile
 * over a QBuffer. Most tests compare two such byte records instead of comparing fields one by one,
 * so any stored field that differs fails the test. FixedToday pins the date that new objects take
 * their month and year from. Changed() supplies a value with every field off its default, so the
 * round-trip and apply tests cover every key.
 */
#include "calendar/Kalender.h"
#include "calendar/KalenderBesondereTage.h"
#include "i18n/Localizer.h"
#include "storage/DataFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Pins the calendar clock to one date for the lifetime of the object and hands SetKalenderClock an
// empty function again on destruction. Objects created while it lives take that date's month and
// year as their defaults.
class FixedToday {
public:
    explicit FixedToday(QDate d) { SetKalenderClock([d] { return d; }); }
    ~FixedToday() { SetKalenderClock({}); }
};

// Serializes d into a fresh byte array under the given path. Two calls on equal settings give
// equal bytes, which is how the tests compare whole objects.
QByteArray Record(const TKalenderData& d, const QString& path = QStringLiteral("E/KalenderData"))
{
    QByteArray bytes;
    // QBuffer writes straight into bytes, so the array holds the record once WriteToFile returns.
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    TMemoryDataFile f(stream);
    d.WriteToFile(f, path);
    return bytes;
}

// Takes the bytes by value because QBuffer needs a non-const QByteArray pointer. Reading starts
// from a default-constructed object, so keys missing from the record keep their defaults.
TKalenderData ReadRecord(QByteArray bytes, const QString& path = QStringLiteral("E/KalenderData"))
{
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TMemoryDataFile f(stream);
    TKalenderData d;
    d.ReadFromFile(f, path);
    return d;
}

TFont MakeFont(const char* name, int size, TFontStyles style, TColor color)
{
    TFont f;
    f.Name = QString::fromLatin1(name);
    f.Size = size;
    f.Style = style;
    f.Color = color;
    return f;
}

// Every field away from its default.
TKalenderData Changed()
{
    TKalenderData d;
    // Month and year go through setters, which clamp them. 2 and 2031 lie inside 1..12 and
    // 1700..2500, so they are stored unchanged.
    d.SetMonat(2);
    d.SetJahr(2031);
    d.WochentagFont = MakeFont("Courier New", 11, TFontStyle::Bold, 0x010203);
    d.Font = MakeFont("Trebuchet MS", 12, TFontStyle::Italic, 0x040506);
    d.TextColorSonntag = 1;
    d.TextColorSamstag = 2;
    d.Color = 3;
    d.ColorZeilen = 4;
    d.ColorZellen = 5;
    // Every padding and spacing gets four distinct numbers, so a swapped side changes the record.
    // The first value is the Right side and the last is Left, as the read-back at the end of
    // KeysInFileOrder shows.
    d.CellPadding = {1, 2, 3, 4};
    d.RowPadding = {5, 6, 7, 8};
    d.CellSpacing = {9, 10, 11, 12};
    d.RowSpacing = {13, 14, 15, 16};
    // A non-integral height checks that the float survives storage. It is written as an 8-byte
    // double.
    d.FontHeight = 37.5f;
    d.FTextAlign = 9;
    d.ShowWochentage = false;
    d.WochentagSize = 18;
    d.WochentagCellPadding = {17, 18, 19, 20};
    d.WochentagRowPadding = {21, 22, 23, 24};
    d.WochentagCellSpacing = {25, 26, 27, 28};
    d.WochentagColorZeile = 6;
    d.WochentagTextAlign = 10;
    d.WochentagFontHeight = 33;
    d.WochentagRowSpacing = {29, 30, 31, 32};
    d.WochentagColorZelle = 7;
    d.ShowMonatJahr = false;
    d.MonatJahrTextAlign = 11;
    d.MonatJahrFontHeight = 40;
    d.MonatJahrSize = 20;
    d.MonatJahrColorZeile = 8;
    d.MonatJahrFont = MakeFont("Arial Black", 13, TFontStyle::Underline | TFontStyle::Bold, 0x070809);
    d.MonatJahrRowPadding = {33, 34, 35, 36};
    d.MonatJahrRowSpacing = {37, 38, 39, 40};
    d.ShowMonatJahrOnBottom = true;
    d.MonatJahrZweizeilig = true;
    d.Typ = kt2WochenVertical;
    d.TextColorFeiertag = 9;
    d.TextColorGeburtstag = 10;
    d.ShowSondertage = true;
    d.SondertagFontHeight = 30;
    d.SondertagFont = MakeFont("Verdana", 14, TFontStyle::StrikeOut, 0x0A0B0C);
    d.SondertagSize = 7;
    d.SondertagColorZeile = 11;
    d.SondertagRowSpacing = {41, 42, 43, 44};
    d.SondertagRowPadding = {45, 46, 47, 48};
    d.SonderTagTextAlign = 12;
    return d;
}

} // namespace

TEST(KalenderData, DefaultsOfANewCalendar)
{
    // With the clock at 14 Sept 2027, a new object starts in month 9 of 2027.
    FixedToday today(QDate(2027, 9, 14));
    TKalenderData d;
    EXPECT_EQ(d.Monat(), 9);
    EXPECT_EQ(d.Jahr(), 2027);
    EXPECT_EQ(d.Font, KalenderDefaultFont());
    EXPECT_EQ(d.Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(d.Font.Color, clBlack);
    EXPECT_EQ(d.WochentagFont, d.Font);
    EXPECT_EQ(d.MonatJahrFont, d.Font);
    EXPECT_EQ(d.SondertagFont, KalenderSystemFont());
    EXPECT_EQ(d.TextColorSonntag, 255u);
    EXPECT_EQ(d.TextColorSamstag, 8421504u);
    EXPECT_EQ(d.TextColorFeiertag, 255u);
    EXPECT_EQ(d.TextColorGeburtstag, 8388608u);
    EXPECT_EQ(d.Color, clNoColor);
    EXPECT_EQ(d.FontHeight, 50);
    EXPECT_EQ(d.FTextAlign, 5);
    EXPECT_EQ(d.WochentagSize, 15);
    EXPECT_EQ(d.MonatJahrSize, 15);
    EXPECT_TRUE(d.ShowWochentage);
    EXPECT_TRUE(d.ShowMonatJahr);
    EXPECT_FALSE(d.ShowSondertage);
    EXPECT_EQ(d.SondertagSize, 0);
    EXPECT_EQ(d.SonderTagTextAlign, 0);
    EXPECT_EQ(d.Typ, ktKalender4x7);
    EXPECT_EQ(d.CellPadding, TPaddingData());

    // Reset brings back every default, month and year included.
    TKalenderData changed = Changed();
    changed.Reset();
    // The fresh object d was created under the same fixed clock, so equal bytes mean Reset also
    // restored the month and year from the clock.
    EXPECT_EQ(Record(changed), Record(d));
}

TEST(KalenderData, SettersClampMonthAndYear)
{
    // Setters clamp the month to 1..12 and the year to 1700..2500, with both ends inclusive. For
    // example, 13 becomes 12, 0 becomes 1, 2501 becomes 2500 and -2000 becomes 1700.
    const struct {
        int Month, Year, ExpectedMonth, ExpectedYear;
    } cases[] = {
        {13, 1650, 12, 1700}, {0, 2501, 1, 2500}, {-5, -2000, 1, 1700}, {1, 1700, 1, 1700}, {12, 2500, 12, 2500},
    };
    // A fresh object per case, so no clamp depends on the values of an earlier case.
    for (const auto& c : cases) {
        TKalenderData d;
        d.SetMonat(c.Month);
        d.SetJahr(c.Year);
        EXPECT_EQ(d.Monat(), c.ExpectedMonth) << c.Month;
        EXPECT_EQ(d.Jahr(), c.ExpectedYear) << c.Year;
    }
}

TEST(KalenderData, FirstLastDayAndWeekCount)
{
    // WeekCount counts the Monday-based weeks that the month touches. August 2021 begins on a
    // Sunday, so one day fills the first week and the other 30 need five more weeks, giving 6.
    // February 2015 likewise gives 1 + 4 = 5.
    const struct {
        int Year, Month;
        QDate Last;
        int Weeks;
    } cases[] = {
        {2021, 2, QDate(2021, 2, 28), 4}, // starts on a Monday, 28 days
        {2022, 1, QDate(2022, 1, 31), 6}, // 31 days from a Saturday
        {2021, 8, QDate(2021, 8, 31), 6}, // 31 days from a Sunday
        {2015, 2, QDate(2015, 2, 28), 5}, // 28 days from a Sunday
        {2024, 2, QDate(2024, 2, 29), 5},
        {2024, 4, QDate(2024, 4, 30), 5},
    };
    for (const auto& c : cases) {
        TKalenderData d;
        d.SetJahr(c.Year);
        d.SetMonat(c.Month);
        EXPECT_EQ(d.FirstDay(), QDate(c.Year, c.Month, 1));
        EXPECT_EQ(d.LastDay(), c.Last);
        EXPECT_EQ(d.WeekCount(), c.Weeks) << c.Year << "-" << c.Month;
    }
}

TEST(KalenderData, NamesComeFromTheLanguageTable)
{
    // Names resolve through the localizer only after RegisterKalenderTexts has added the calendar
    // texts.
    TTestServices env;
    TLocalizer& loc = env.Services().Localizer();
    RegisterKalenderTexts(loc);
    // Weekday 1 is Monday and 7 is Sunday. Numbers outside 1..7 for weekdays, or 1..12 for months,
    // give an empty string.
    EXPECT_EQ(WeekdayName(1), QStringLiteral("Mo"));
    EXPECT_EQ(WeekdayName(7), QStringLiteral("So"));
    EXPECT_EQ(MonthName(3), QStringLiteral("März"));
    EXPECT_EQ(MonthName(12), QStringLiteral("Dezember"));
    for (int n : {0, 8, -1})
        EXPECT_EQ(WeekdayName(n), QString()) << n;
    for (int n : {0, 13})
        EXPECT_EQ(MonthName(n), QString()) << n;

    loc.SetEnabledLanguages(0x21F);
    // The names change after a language switch without registering again, so each call looks its
    // text up at that moment.
    loc.SwitchLanguage(1);
    EXPECT_EQ(WeekdayName(2), QStringLiteral("Tu"));
    EXPECT_EQ(MonthName(3), QStringLiteral("March"));
    EXPECT_EQ(MonthName(5), QStringLiteral("May"));
}

// ---------------------------------------------------------------------------
// Records

TEST(KalenderRecord, RoundTripKeepsEveryField)
{
    // Write, read, write again. Equal bytes mean every stored field came back, and the explicit
    // checks name a few of them, including the non-integral height.
    const TKalenderData out = Changed();
    const TKalenderData in = ReadRecord(Record(out));
    EXPECT_EQ(Record(in), Record(out));
    EXPECT_EQ(in.Monat(), 2);
    EXPECT_EQ(in.Jahr(), 2031);
    EXPECT_EQ(in.MonatJahrFont, out.MonatJahrFont);
    EXPECT_EQ(in.WochentagRowSpacing, out.WochentagRowSpacing);
    EXPECT_FLOAT_EQ(in.FontHeight, 37.5f);
}

TEST(KalenderRecord, KeysInFileOrderWithPaddingsBesideTheRecord)
{
    // A different root path checks that all keys follow the path argument instead of a fixed one.
    QByteArray bytes = Record(Changed(), QStringLiteral("P/KalenderData"));
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TMemoryDataFile f(stream);
    // BuildCache fills the index that Index() returns, in the order the entries were written.
    f.BuildCache();

    const char* const order[] = {
        "Typ", "Monat", "Jahr", "Font", "TextColorSamstag", "TextColorSonntag", "TextColorFeiertag",
        "TextColorGeburtstag", "Color", "ColorZeilen", "ColorZellen", "FontHeight", "FTextAlign",
        "CellPadding", "RowPadding", "CellSpacing", "RowSpacing", "ShowWochentage", "WochentagFont",
        "WochentagSize", "WochentagFontHeight", "WochentagColorZeile", "WochentagColorZelle",
        "WochentagTextAlign", "WochentagCellPadding", "WochentagRowPadding", "WochentagCellSpacing",
        "WochentagRowSpacing", "ShowMonatJahr", "ShowMonatJahrOnBottom", "MonatJahrTextAlign",
        "MonatJahrFontHeight", "MonatJahrSize", "MonatJahrColorZeile", "MonatJahrZweizeilig",
        "MonatJahrFont", "MonatJahrRowPadding", "MonatJahrRowSpacing", "ShowSondertage", "SondertagFont",
        "SondertagFontHeight", "SondertagSize", "SondertagColorZeile", "SonderTagTextAlign",
        "SondertagRowSpacing", "SondertagRowPadding"};
    QStringList expected;
    for (const char* key : order) {
        const QString k = QString::fromLatin1(key);
        // Paddings and spacings are stored under their own path, which is the record path with the
        // key name appended and no separator. Each has four keys, Left, Top, Right and Bottom. An
        // example is "P/KalenderDataCellPadding" with "Left". All other fields are single keys
        // under the record path.
        if (k.endsWith(QLatin1String("Padding")) || k.endsWith(QLatin1String("Spacing"))) {
            for (const char* side : {"Left", "Top", "Right", "Bottom"})
                expected << QStringLiteral("P/KalenderData") + k + QLatin1Char('|') + QLatin1String(side);
        } else {
            expected << QStringLiteral("P/KalenderData|") + k;
        }
    }
    QStringList actual;
    // The '|' only joins path and key so they can be compared as one string.
    for (const TDataFileCacheItem& item : f.Index())
        actual << item.Path + QLatin1Char('|') + item.Key;
    EXPECT_EQ(actual, expected);

    // Types as stored: floats as doubles, colours as integers.
    TDataFileEntry entry;
    // Both the float FontHeight and a padding side take 8 bytes, so they are stored as doubles.
    ASSERT_TRUE(f.FindEntry(QStringLiteral("P/KalenderData"), QStringLiteral("FontHeight"), entry));
    EXPECT_EQ(entry.Size, 8);
    ASSERT_TRUE(f.FindEntry(QStringLiteral("P/KalenderDataCellPadding"), QStringLiteral("Left"), entry));
    EXPECT_EQ(entry.Size, 8);
    EXPECT_EQ(f.ReadInteger(QStringLiteral("P/KalenderData"), QStringLiteral("Color"), -1), 3);
    // Changed() set CellPadding to {1, 2, 3, 4}. Left reads back 4 and Right reads back 1, so the
    // first initializer is Right and the last is Left.
    EXPECT_DOUBLE_EQ(f.ReadFloat(QStringLiteral("P/KalenderDataCellPadding"), QStringLiteral("Left"), -1), 4);
    EXPECT_DOUBLE_EQ(f.ReadFloat(QStringLiteral("P/KalenderDataCellPadding"), QStringLiteral("Right"), -1), 1);
}

TEST(KalenderRecord, ReadingStartsFromTheDefaults)
{
    // The clock is fixed so that the month, which is missing from the record, has a known default
    // of 4.
    FixedToday today(QDate(2030, 4, 1));
    // A record that holds only a few keys and no paddings.
    QByteArray bytes;
    {
        // The inner scope ends the data file and the buffer before the bytes are read back.
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadWrite);
        TMemoryDataFile f(stream);
        f.WriteInteger(QStringLiteral("K"), QStringLiteral("FTextAlign"), 9);
        f.WriteInteger(QStringLiteral("K"), QStringLiteral("Jahr"), 2026);
    }
    const TKalenderData in = ReadRecord(bytes, QStringLiteral("K"));
    EXPECT_EQ(in.FTextAlign, 9);
    EXPECT_EQ(in.Jahr(), 2026);
    EXPECT_EQ(in.Monat(), 4);
    // The expected object is built under the same clock, so its month is also 4. Only the two
    // stored keys differ from the defaults.
    TKalenderData expected;
    expected.FTextAlign = 9;
    expected.SetJahr(2026);
    EXPECT_EQ(Record(in), Record(expected));
    for (const TPaddingData* p : {&in.CellPadding, &in.RowSpacing, &in.WochentagRowPadding, &in.SondertagRowPadding})
        EXPECT_EQ(*p, TPaddingData());
}

TEST(KalenderRecord, StoredNumbersOutOfRangeAreLimited)
{
    // Reading applies the same limits as the setters and also limits Typ. Values outside 0..4,
    // such as 7, -1 and 256, become 0, while 3 and 4 are kept. Values far outside the range, such
    // as ±70000, still end at the bounds.
    const struct {
        int Monat, Jahr, Typ;
        int ExpectedMonat, ExpectedJahr, ExpectedTyp;
    } cases[] = {
        {13, 1650, 7, 12, 1700, 0},
        {0, 9999, -1, 1, 2500, 0},
        {-70000, 70000, 256, 1, 2500, 0},
        {6, 2024, 4, 6, 2024, 4},
        {1, 1700, 3, 1, 1700, 3},
    };
    for (const auto& c : cases) {
        QByteArray bytes;
        {
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadWrite);
            TMemoryDataFile f(stream);
            f.WriteInteger(QStringLiteral("K"), QStringLiteral("Typ"), c.Typ);
            f.WriteInteger(QStringLiteral("K"), QStringLiteral("Monat"), c.Monat);
            f.WriteInteger(QStringLiteral("K"), QStringLiteral("Jahr"), c.Jahr);
        }
        // The month, year and type are checked in that order, each against its case, and the <<
        // prints the stored input when a check fails.
        const TKalenderData in = ReadRecord(bytes, QStringLiteral("K"));
        EXPECT_EQ(in.Monat(), c.ExpectedMonat) << c.Monat;
        EXPECT_EQ(in.Jahr(), c.ExpectedJahr) << c.Jahr;
        EXPECT_EQ(in.Typ, c.ExpectedTyp) << c.Typ;
        // Every date a painter asks for exists.
        EXPECT_TRUE(in.LastDay().isValid());
    }
}

TEST(KalenderRecord, ApplyCopiesSettingsButKeepsMonthAndYear)
{
    // The target gets every setting of the source except the month and the year, which stay at
    // 11/1999.
    const TKalenderData source = Changed();
    TKalenderData target;
    target.SetMonat(11);
    target.SetJahr(1999);
    ApplyKalenderData(source, target);
    EXPECT_EQ(target.Monat(), 11);
    EXPECT_EQ(target.Jahr(), 1999);
    // Copying the source and then resetting its month and year gives the record the target should
    // now match.
    TKalenderData expected = source;
    expected.SetMonat(11);
    expected.SetJahr(1999);
    EXPECT_EQ(Record(target), Record(expected));
}

namespace {

// Copying settings gives what the record of the source reads as, also for
// values a record cannot hold as they are.
TEST(KalenderRecord, ApplyGivesWhatTheRecordWouldGive)
{
    // Values a record cannot hold as they are: Typ 9, a huge font size, an empty font name, a name
    // with an embedded NUL, and non-Latin characters.
    TKalenderData source = Changed();
    source.Typ = 9;
    source.Font.Size = 70000;
    source.WochentagFont.Name = QString();
    source.MonatJahrFont.Name = QStringLiteral("Serif") + QChar(0) + QStringLiteral("rest");
    source.SondertagFont.Name = QStringLiteral("Ünïcødé ✓");
    TKalenderData target;
    target.SetMonat(3);
    target.SetJahr(2044);
    ApplyKalenderData(source, target);

    // The expected value is the source after one write-read trip. So Apply must give exactly what
    // storing and reloading the source would give, for instance Typ 9 becoming 0 and the font name
    // being cut at the NUL.
    TKalenderData expected = ReadRecord(Record(source));
    expected.SetMonat(3);
    expected.SetJahr(2044);
    EXPECT_EQ(Record(target), Record(expected));
    EXPECT_EQ(target.Typ, 0);
    EXPECT_EQ(target.MonatJahrFont.Name, QStringLiteral("Serif"));
}

} // namespace
