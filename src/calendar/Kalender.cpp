/*
 * Stores the settings of one calendar element in a data-file record and reads them back, keeps
 * month and year in range, and supplies default fonts and the weekday and month texts. Reading and
 * writing share one key list, VisitKalenderFields, which hands each field to a reader or writer
 * functor. The functor's overload for the field's type chooses the matching file call. Month and
 * year are private and only change through the clamping setters, so they are visited through local
 * copies. ApplyKalenderData repeats in memory the changes a write and read-back would make.
 */
#include "calendar/Kalender.h"

#include "calendar/KalenderBesondereTage.h"
#include "i18n/Localizer.h"
#include "storage/DataFile.h"

#include <QBuffer>

#include <algorithm>

namespace {

// The range SetJahr clamps every year into, including years read from a file.
constexpr int kMinJahr = 1700;
constexpr int kMaxJahr = 2500;

// Index 0 is Monday, matching QDate::dayOfWeek() minus one. These German strings are the lookup
// keys, the fallback texts and the texts RegisterKalenderTexts hands to the localizer, so all
// three stay in step.
const char* const kWeekdays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
const char* const kMonths[] = {"Januar", "Februar", "März",     "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// The record holds the size in 16 bits and the style in one byte. A size of 70000 is stored as
// 65535, and a negative size is stored as 0.
TFontRecord ToRecord(const TFont& font)
{
    TFontRecord r;
    r.Charset = font.Charset;
    r.Color = font.Color;
    r.Size = std::uint16_t(std::clamp(font.Size, 0, 65535));
    r.Style = std::uint8_t(font.Style.toInt());
    r.Name = font.Name;
    return r;
}

TFont FromRecord(const TFontRecord& r)
{
    TFont font;
    font.Charset = r.Charset;
    font.Color = r.Color;
    font.Size = r.Size;
    // Only the low four style bits are taken back, so any higher bits found in a record are
    // dropped.
    font.Style = TFontStyles::fromInt(r.Style & 0x0F);
    font.Name = r.Name;
    return font;
}

// Looks a [Default] text up with the German key as its own fallback; code
// that draws a calendar without the program's services gets German.
QString DefaultText(const char* key)
{
    const QString german = QString::fromUtf8(key);
    if (!HasLocalizer())
        return german;
    return Localizer().Lookup(QStringLiteral("Default"), german, german);
}

// Reads one field of the record with its current value as default.
class TFieldReader {
public:
    // Each read passes the field's current value as the default, so a key missing from the record
    // leaves the value Reset gave it. Path is kept by reference, so the string must outlive the
    // reader.
    TFieldReader(TCustomDataFile& file, const QString& path)
        : File(file)
        , Path(path)
    {
    }
    void operator()(const char* key, int& v) { v = File.ReadInteger(Path, Key(key), v); }
    // Colours are stored as signed 32-bit integers and converted back to TColor.
    void operator()(const char* key, TColor& v) { v = TColor(File.ReadInteger(Path, Key(key), qint32(v))); }
    void operator()(const char* key, float& v) { v = float(File.ReadFloat(Path, Key(key), v)); }
    void operator()(const char* key, bool& v) { v = File.ReadBool(Path, Key(key), v); }
    void operator()(const char* key, TFont& v)
    {
        TFontRecord r = ToRecord(v);
        // The font is replaced only when ReadFont reports success; otherwise the current font
        // stays.
        if (File.ReadFont(Path, Key(key), r))
            v = FromRecord(r);
    }
    // A padding is a sub-record whose path is path and key joined with no separator, and its four
    // values come from TPaddingData::ReadFromFile.
    void operator()(const char* key, TPaddingData& v) { v.ReadFromFile(File, Path + Key(key)); }

private:
    static QString Key(const char* key) { return QString::fromLatin1(key); }
    TCustomDataFile& File;
    const QString& Path;
};

// Mirrors TFieldReader with the same overload set, so each field is written with the call that its
// reader uses.
class TFieldWriter {
public:
    TFieldWriter(TCustomDataFile& file, const QString& path)
        : File(file)
        , Path(path)
    {
    }
    void operator()(const char* key, const int& v) { File.WriteInteger(Path, Key(key), v); }
    void operator()(const char* key, const TColor& v) { File.WriteInteger(Path, Key(key), qint32(v)); }
    void operator()(const char* key, const float& v) { File.WriteFloat(Path, Key(key), v); }
    void operator()(const char* key, const bool& v) { File.WriteBool(Path, Key(key), v); }
    void operator()(const char* key, const TFont& v) { File.WriteFont(Path, Key(key), ToRecord(v)); }
    void operator()(const char* key, const TPaddingData& v) { v.WriteToFile(File, Path + Key(key)); }

private:
    static QString Key(const char* key) { return QString::fromLatin1(key); }
    TCustomDataFile& File;
    const QString& Path;
};

} // namespace

// ---------------------------------------------------------------------------

void TPaddingData::ReadFromFile(TCustomDataFile& file, const QString& path)
{
    // Unlike the field reader, a missing key here gives 0, not the value the padding held before.
    Left = float(file.ReadFloat(path, QStringLiteral("Left"), 0));
    Top = float(file.ReadFloat(path, QStringLiteral("Top"), 0));
    Right = float(file.ReadFloat(path, QStringLiteral("Right"), 0));
    Bottom = float(file.ReadFloat(path, QStringLiteral("Bottom"), 0));
}

void TPaddingData::WriteToFile(TCustomDataFile& file, const QString& path) const
{
    file.WriteFloat(path, QStringLiteral("Left"), Left);
    file.WriteFloat(path, QStringLiteral("Top"), Top);
    file.WriteFloat(path, QStringLiteral("Right"), Right);
    file.WriteFloat(path, QStringLiteral("Bottom"), Bottom);
}

// ---------------------------------------------------------------------------

TFont KalenderDefaultFont()
{
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 10;
    f.Style = {};
    f.Color = clBlack;
    return f;
}

TFont KalenderSystemFont()
{
    // The face and size of a font nobody has styled yet.
    TFont f;
    f.Name = QStringLiteral("Tahoma");
    f.Size = 8;
    f.Color = clBlack;
    return f;
}

TKalenderData::TKalenderData()
{
    Reset();
}

void TKalenderData::Reset()
{
    // Month and year go through the setters, so today's date is clamped into 1700..2500.
    const QDate today = KalenderToday();
    SetMonat(today.month());
    SetJahr(today.year());
    Font = KalenderDefaultFont();
    // The weekday and title fonts start as copies of the day-number font, while the special-day
    // list gets the system font.
    WochentagFont = Font;
    MonatJahrFont = Font;
    SondertagFont = KalenderSystemFont();
    TextColorSonntag = clRed;
    TextColorSamstag = clGray;
    Color = clNoColor;
    ColorZeilen = clNoColor;
    ColorZellen = clNoColor;
    CellPadding = {};
    RowPadding = {};
    CellSpacing = {};
    RowSpacing = {};
    FontHeight = 50;
    FTextAlign = 5;
    ShowWochentage = true;
    WochentagSize = 15;
    WochentagCellPadding = {};
    WochentagRowPadding = {};
    WochentagCellSpacing = {};
    WochentagColorZeile = clNoColor;
    WochentagTextAlign = 5;
    WochentagFontHeight = 50;
    WochentagRowSpacing = {};
    WochentagColorZelle = clNoColor;
    ShowMonatJahr = true;
    MonatJahrTextAlign = 5;
    MonatJahrFontHeight = 50;
    MonatJahrSize = 15;
    MonatJahrColorZeile = clNoColor;
    MonatJahrRowPadding = {};
    MonatJahrRowSpacing = {};
    ShowMonatJahrOnBottom = false;
    MonatJahrZweizeilig = false;
    Typ = ktKalender4x7;
    TextColorFeiertag = clRed;
    TextColorGeburtstag = 0x800000;
    ShowSondertage = false;
    SondertagFontHeight = 0;
    SondertagSize = 0;
    SondertagColorZeile = clNoColor;
    SondertagRowSpacing = {};
    SondertagRowPadding = {};
    SonderTagTextAlign = 0;
}

namespace {

// The record's keys in the order files hold them.
template <class Self, class F>
void VisitKalenderFields(Self& d, int& monat, int& jahr, F&& f)
{
    // Self is deduced const when writing and non-const when reading, so this single list drives
    // both directions. The order of the calls is the order the keys are written in, and a field
    // added here is both read and written.
    f("Typ", d.Typ);
    f("Monat", monat);
    f("Jahr", jahr);
    f("Font", d.Font);
    f("TextColorSamstag", d.TextColorSamstag);
    f("TextColorSonntag", d.TextColorSonntag);
    f("TextColorFeiertag", d.TextColorFeiertag);
    f("TextColorGeburtstag", d.TextColorGeburtstag);
    f("Color", d.Color);
    f("ColorZeilen", d.ColorZeilen);
    f("ColorZellen", d.ColorZellen);
    f("FontHeight", d.FontHeight);
    f("FTextAlign", d.FTextAlign);
    f("CellPadding", d.CellPadding);
    f("RowPadding", d.RowPadding);
    f("CellSpacing", d.CellSpacing);
    f("RowSpacing", d.RowSpacing);
    f("ShowWochentage", d.ShowWochentage);
    f("WochentagFont", d.WochentagFont);
    f("WochentagSize", d.WochentagSize);
    f("WochentagFontHeight", d.WochentagFontHeight);
    f("WochentagColorZeile", d.WochentagColorZeile);
    f("WochentagColorZelle", d.WochentagColorZelle);
    f("WochentagTextAlign", d.WochentagTextAlign);
    f("WochentagCellPadding", d.WochentagCellPadding);
    f("WochentagRowPadding", d.WochentagRowPadding);
    f("WochentagCellSpacing", d.WochentagCellSpacing);
    f("WochentagRowSpacing", d.WochentagRowSpacing);
    f("ShowMonatJahr", d.ShowMonatJahr);
    f("ShowMonatJahrOnBottom", d.ShowMonatJahrOnBottom);
    f("MonatJahrTextAlign", d.MonatJahrTextAlign);
    f("MonatJahrFontHeight", d.MonatJahrFontHeight);
    f("MonatJahrSize", d.MonatJahrSize);
    f("MonatJahrColorZeile", d.MonatJahrColorZeile);
    f("MonatJahrZweizeilig", d.MonatJahrZweizeilig);
    f("MonatJahrFont", d.MonatJahrFont);
    f("MonatJahrRowPadding", d.MonatJahrRowPadding);
    f("MonatJahrRowSpacing", d.MonatJahrRowSpacing);
    f("ShowSondertage", d.ShowSondertage);
    f("SondertagFont", d.SondertagFont);
    f("SondertagFontHeight", d.SondertagFontHeight);
    f("SondertagSize", d.SondertagSize);
    f("SondertagColorZeile", d.SondertagColorZeile);
    f("SonderTagTextAlign", d.SonderTagTextAlign);
    f("SondertagRowSpacing", d.SondertagRowSpacing);
    f("SondertagRowPadding", d.SondertagRowPadding);
}

} // namespace

void TKalenderData::ReadFromFile(TCustomDataFile& file, const QString& path)
{
    // Resetting first means keys absent from the record get defaults rather than leftovers from
    // this object's earlier state.
    Reset();
    // The locals start with today's month and year from Reset, so a record without these keys
    // keeps them. The setters then clamp what was read; a stored Monat of 13 becomes 12.
    int monat = FMonat;
    int jahr = FJahr;
    VisitKalenderFields(*this, monat, jahr, TFieldReader(file, path));
    SetMonat(monat);
    SetJahr(jahr);
    // A layout number outside 0..4, for example 7, falls back to the 4x7 layout.
    if (Typ < ktKalender4x7 || Typ > kt2WochenVertical)
        Typ = ktKalender4x7;
}

void TKalenderData::WriteToFile(TCustomDataFile& file, const QString& path) const
{
    // The visitor takes month and year as non-const references, so a const object passes copies.
    int monat = FMonat;
    int jahr = FJahr;
    VisitKalenderFields(*this, monat, jahr, TFieldWriter(file, path));
}

void TKalenderData::SetMonat(int month)
{
    // For example, 0 becomes 1 and 15 becomes 12.
    FMonat = std::clamp(month, 1, 12);
}

void TKalenderData::SetJahr(int year)
{
    FJahr = std::clamp(year, kMinJahr, kMaxJahr);
}

QDate TKalenderData::FirstDay() const
{
    // Always a valid date, because the setters keep the month in 1..12 and the year in range.
    return QDate(FJahr, FMonat, 1);
}

QDate TKalenderData::LastDay() const
{
    const QDate first = FirstDay();
    return QDate(FJahr, FMonat, first.daysInMonth());
}

int TKalenderData::WeekCount() const
{
    const QDate last = LastDay();
    // This finds the Monday on or before the first day; a month starting on a Wednesday (dayOfWeek
    // 3) steps back two days. The loop then counts the Mondays up to the last day. February 2021
    // starts on a Monday and has 28 days, so the Mondays are 1, 8, 15 and 22, giving 4 weeks.
    QDate monday = FirstDay().addDays(1 - FirstDay().dayOfWeek());
    int weeks = 0;
    while (monday <= last) {
        ++weeks;
        monday = monday.addDays(7);
    }
    return weeks;
}

// ---------------------------------------------------------------------------

void ApplyKalenderData(const TKalenderData& source, TKalenderData& target)
{
    // The result of writing source into a record and reading it back into
    // target, without the record: a memory record looks its hundred keys up
    // one by one, which made copying to twelve calendars take a noticeable
    // moment. What the round trip would change is changed here alike.
    const int monat = target.Monat();
    // Month and year are saved before the assignment overwrites them and are put back through the
    // setters at the end.
    const int jahr = target.Jahr();
    target = source;
    for (TFont TKalenderData::*member : {&TKalenderData::Font, &TKalenderData::WochentagFont,
                                         &TKalenderData::MonatJahrFont, &TKalenderData::SondertagFont}) {
        TFont& font = target.*member;
        // The round trip narrows the size to 16 bits and the style to its low four bits, just as
        // storing and reading the font would.
        font = FromRecord(ToRecord(font));
        // A name is stored up to its first null character.
        if (const qsizetype zero = font.Name.indexOf(QChar(0)); zero >= 0)
            font.Name.truncate(zero);
    }
    // This applies the same layout-type fallback as ReadFromFile.
    if (target.Typ < ktKalender4x7 || target.Typ > kt2WochenVertical)
        target.Typ = ktKalender4x7;
    target.SetMonat(monat);
    target.SetJahr(jahr);
}

QString WeekdayName(int day)
{
    // Numbers outside 1..7 yield an empty string instead of indexing past the table.
    if (day < 1 || day > 7)
        return QString();
    return DefaultText(kWeekdays[day - 1]);
}

QString MonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return DefaultText(kMonths[month - 1]);
}

void RegisterKalenderTexts(TLocalizer& localizer)
{
    // These are the same strings DefaultText looks up, so each registered text matches the key
    // used at lookup.
    for (const char* t : kWeekdays)
        localizer.RegisterText(QString::fromUtf8(t));
    for (const char* t : kMonths)
        localizer.RegisterText(QString::fromUtf8(t));
}
