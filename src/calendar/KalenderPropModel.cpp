/*
 * Maps the calendar settings record to and from the plain control values of its settings dialog.
 * Member-pointer tables tie each font part, colour, spacing side and band size to its field in
 * TKalenderData, so Load and Apply walk the same indexes in the same order. Load turns the record
 * into texts, flags and optional colours and keeps a copy of them in FShown. Apply compares each
 * control with that copy, parses only the changed number texts into a scratch copy of the record
 * and then writes that copy back in one step.
 */
#include "calendar/KalenderPropModel.h"

#include "base/Format.h"
#include "base/NumberText.h"
#include "calendar/Kalender.h"
#include "i18n/Localizer.h"

namespace {

// Where one font part keeps its font, alignment bits and height in the record, plus the field name
// an unreadable height is reported under.
struct TFontFields {
    TFont TKalenderData::*Font;
    int TKalenderData::*Align;
    float TKalenderData::*Height;
    const char* HeightKey;
};
// Rows must follow TKalenderTeil: row t serves Fonts[t] in Load and Apply and HeightField(t).
constexpr TFontFields kFonts[ktTeilCount] = {
    {&TKalenderData::Font, &TKalenderData::FTextAlign, &TKalenderData::FontHeight, "FontHeight"},
    {&TKalenderData::WochentagFont, &TKalenderData::WochentagTextAlign, &TKalenderData::WochentagFontHeight,
     "WochentagFontHeight"},
    {&TKalenderData::MonatJahrFont, &TKalenderData::MonatJahrTextAlign, &TKalenderData::MonatJahrFontHeight,
     "MonatJahrFontHeight"},
    {&TKalenderData::SondertagFont, &TKalenderData::SonderTagTextAlign, &TKalenderData::SondertagFontHeight,
     "SondertagFontHeight"},
};

// Entry k serves Colors[k], so the order must follow TKalenderFarbe.
constexpr TColor TKalenderData::*kColors[kfFarbeCount] = {
    &TKalenderData::Color,
    &TKalenderData::ColorZeilen,
    &TKalenderData::ColorZellen,
    &TKalenderData::TextColorSamstag,
    &TKalenderData::TextColorSonntag,
    &TKalenderData::WochentagColorZeile,
    &TKalenderData::WochentagColorZelle,
    &TKalenderData::MonatJahrColorZeile,
    &TKalenderData::TextColorFeiertag,
    &TKalenderData::TextColorGeburtstag,
    &TKalenderData::SondertagColorZeile,
};

// A spacing or padding of the record with its field-name prefix; AbstandField appends the side,
// e.g. kaCellPadding with ksTop gives "CellPadding.Top".
struct TAbstandField {
    TPaddingData TKalenderData::*Padding;
    const char* Key;
};
// Indexed by TKalenderAbstand; each entry has four sides, reached through kSeiten.
constexpr TAbstandField kAbstaende[kaAbstandCount] = {
    {&TKalenderData::RowSpacing, "RowSpacing"},
    {&TKalenderData::RowPadding, "RowPadding"},
    {&TKalenderData::CellSpacing, "CellSpacing"},
    {&TKalenderData::CellPadding, "CellPadding"},
    {&TKalenderData::WochentagRowSpacing, "WochentagRowSpacing"},
    {&TKalenderData::WochentagRowPadding, "WochentagRowPadding"},
    {&TKalenderData::WochentagCellSpacing, "WochentagCellSpacing"},
    {&TKalenderData::WochentagCellPadding, "WochentagCellPadding"},
    {&TKalenderData::MonatJahrRowSpacing, "MonatJahrRowSpacing"},
    {&TKalenderData::MonatJahrRowPadding, "MonatJahrRowPadding"},
    {&TKalenderData::SondertagRowSpacing, "SondertagRowSpacing"},
    {&TKalenderData::SondertagRowPadding, "SondertagRowPadding"},
};
// Sides in TKalenderSeite order; kSeitenNamen must name the same sides in the same order, as
// AbstandField pairs them by index.
constexpr float TPaddingData::*kSeiten[ksSeiteCount] = {&TPaddingData::Left, &TPaddingData::Top,
                                                         &TPaddingData::Right, &TPaddingData::Bottom};
constexpr const char* kSeitenNamen[ksSeiteCount] = {"Left", "Top", "Right", "Bottom"};

struct TGroesseField {
    float TKalenderData::*Size;
    const char* Key;
};
// Indexed by TKalenderGroesse; only the three optional bands have a size, the day grid has none.
constexpr TGroesseField kGroessen[kgGroesseCount] = {
    {&TKalenderData::WochentagSize, "WochentagSize"},
    {&TKalenderData::MonatJahrSize, "MonatJahrSize"},
    {&TKalenderData::SondertagSize, "SondertagSize"},
};

// The alignment bits owned by the buttons: 1 centre and 2 right horizontally, 4 centre and 8
// bottom vertically; other bits of the stored value pass through Apply.
constexpr int kAlignBits = 1 | 2 | 4 | 8;
// Only these styles have buttons; Apply keeps every other style flag of the font.
constexpr TFontStyles kButtonStyles = TFontStyle::Bold | TFontStyle::Italic | TFontStyle::Underline;

// Looks the German text up in the dialog's section, with the German as both key and fallback;
// without a localizer the German is returned.
QString Message(const char* german)
{
    const QString text = QString::fromUtf8(german);
    return HasLocalizer() ? Localizer().Lookup(QString::fromLatin1(kKalenderPropSection), text, text) : text;
}

} // namespace

const char* const kKalenderPropSection = "TKalenderPropDlg";
const char* const kKalenderNotANumber = "'%s' ist kein gültiger Gleitkommawert.";
const char* const kKalenderOutOfRange = "%s liegt nicht zwischen %s und %s.";

// True for the fill colours, which may be "no colour"; the four text colours and values outside
// the enum give false.
bool IsFillColor(TKalenderFarbe farbe)
{
    switch (farbe) {
    case kfTextColorSamstag:
    case kfTextColorSonntag:
    case kfTextColorFeiertag:
    case kfTextColorGeburtstag: return false;
    default: return farbe >= 0 && farbe < kfFarbeCount;
    }
}

TKalenderPropModel::TKalenderPropModel(QLocale locale) : FLocale(std::move(locale)) {}

QString TKalenderPropModel::HeightField(TKalenderTeil teil)
{
    return QString::fromLatin1(kFonts[teil].HeightKey);
}

// Indexes are not range-checked, so callers pass enum values below their counts.
QString TKalenderPropModel::AbstandField(TKalenderAbstand abstand, TKalenderSeite seite)
{
    return QString::fromLatin1(kAbstaende[abstand].Key) + QLatin1Char('.') + QString::fromLatin1(kSeitenNamen[seite]);
}

QString TKalenderPropModel::GroesseField(TKalenderGroesse groesse)
{
    return QString::fromLatin1(kGroessen[groesse].Key);
}

void TKalenderPropModel::Load(const TKalenderData& data)
{
    for (int t = 0; t < ktTeilCount; ++t) {
        const TFont& font = data.*kFonts[t].Font;
        const int align = data.*kFonts[t].Align;
        TKalenderFontControls& c = Fonts[std::size_t(t)];
        c.Name = font.Name;
        c.Color = font.Color;
        c.Fett = font.Style.testFlag(TFontStyle::Bold);
        c.Kursiv = font.Style.testFlag(TFontStyle::Italic);
        c.Underline = font.Style.testFlag(TFontStyle::Underline);
        // Left and top unless a bit says otherwise; right beats centre and
        // bottom beats centre, as only one button of a row can be down.
        c.Horizontal = (align & 2) ? 2 : (align & 1) ? 1 : 0;
        // Same rule as above, e.g. a stored 12 (4|8) gives Vertical 2, bottom.
        c.Vertical = (align & 8) ? 2 : (align & 4) ? 1 : 0;
        const float height = data.*kFonts[t].Height;
        // The day numbers' height is shown as it is stored; the other
        // percentages are rounded for reading.
        c.Height = t == ktTage ? FloatText(height, FLocale) : PercentText(height, FLocale);
    }
    // clNoColor becomes an empty optional; Apply turns an empty optional back into clNoColor.
    for (int k = 0; k < kfFarbeCount; ++k) {
        const TColor color = data.*kColors[k];
        Colors[std::size_t(k)] = color == clNoColor ? std::nullopt : std::optional<TColor>(color);
    }
    // Spacings are shown as rounded percentages, which is why Apply re-reads only the sides whose
    // text changed.
    for (int a = 0; a < kaAbstandCount; ++a)
        for (int s = 0; s < ksSeiteCount; ++s)
            Abstaende[std::size_t(a)][std::size_t(s)] = PercentText((data.*kAbstaende[a].Padding).*kSeiten[s], FLocale);
    for (int g = 0; g < kgGroesseCount; ++g)
        Groessen[std::size_t(g)] = PercentText(data.*kGroessen[g].Size, FLocale);
    ShowWochentage = data.ShowWochentage;
    ShowMonatJahr = data.ShowMonatJahr;
    ShowMonatJahrOnBottom = data.ShowMonatJahrOnBottom;
    MonatJahrZweizeilig = data.MonatJahrZweizeilig;
    ShowSondertage = data.ShowSondertage;
    // Copies only the TKalenderPropValues part of the model, so the baseline is exactly what the
    // controls now show.
    FShown = *this;
}

// Parses in the model's locale and checks the range on the double before narrowing: "150" throws
// the out-of-range message naming the field, and "abc" throws the not-a-number message with the
// text as typed.
float TKalenderPropModel::ReadNumber(const QString& text, const QString& field) const
{
    double value = 0;
    if (!ParseFloatText(text, FLocale, value))
        throw EKalenderFieldError(Format(Message(kKalenderNotANumber), {text}), field);
    if (value < kMin || value > kMax)
        throw EKalenderFieldError(Format(Message(kKalenderOutOfRange),
                                         {text.trimmed(), PercentText(float(kMin), FLocale), PercentText(float(kMax), FLocale)}),
                                  field);
    return float(value);
}

void TKalenderPropModel::Apply(TKalenderData& data)
{
    // Everything goes into a copy first, so a field that cannot be read
    // leaves the record whole.
    TKalenderData result = data;
    for (int t = 0; t < ktTeilCount; ++t) {
        const TKalenderFontControls& c = Fonts[std::size_t(t)];
        const TKalenderFontControls& shown = FShown.Fonts[std::size_t(t)];
        TFont& font = result.*kFonts[t].Font;
        // A cleared font box leaves the font as it was: no name would draw
        // with whatever face the system falls back to.
        if (c.Name != shown.Name && !c.Name.trimmed().isEmpty())
            font.Name = c.Name.trimmed();
        if (c.Color != shown.Color)
            font.Color = c.Color;
        // Any style button changed: clear just the three button styles, then set them from the
        // buttons.
        if (c.Fett != shown.Fett || c.Kursiv != shown.Kursiv || c.Underline != shown.Underline) {
            TFontStyles style = font.Style & ~kButtonStyles;
            style.setFlag(TFontStyle::Bold, c.Fett);
            style.setFlag(TFontStyle::Italic, c.Kursiv);
            style.setFlag(TFontStyle::Underline, c.Underline);
            font.Style = style;
        }
        // E.g. stored 17 with Horizontal now 2 and Vertical 0 gives (17 & ~15) | 2 = 18; bit 16
        // stays.
        if (c.Horizontal != shown.Horizontal || c.Vertical != shown.Vertical) {
            int& align = result.*kFonts[t].Align;
            align = (align & ~kAlignBits) | (c.Horizontal == 1 ? 1 : c.Horizontal == 2 ? 2 : 0) |
                    (c.Vertical == 1 ? 4 : c.Vertical == 2 ? 8 : 0);
        }
        // An unedited height text is never parsed, so a rounded display cannot overwrite the exact
        // stored value; a bad text throws before data is touched.
        if (c.Height != shown.Height)
            result.*kFonts[t].Height = ReadNumber(c.Height, HeightField(TKalenderTeil(t)));
    }
    // Only colours that differ from the baseline are written.
    for (int k = 0; k < kfFarbeCount; ++k)
        if (Colors[std::size_t(k)] != FShown.Colors[std::size_t(k)])
            result.*kColors[k] = Colors[std::size_t(k)].value_or(clNoColor);
    for (int a = 0; a < kaAbstandCount; ++a)
        for (int s = 0; s < ksSeiteCount; ++s) {
            const QString& text = Abstaende[std::size_t(a)][std::size_t(s)];
            if (text != FShown.Abstaende[std::size_t(a)][std::size_t(s)])
                (result.*kAbstaende[a].Padding).*kSeiten[s] =
                    ReadNumber(text, AbstandField(TKalenderAbstand(a), TKalenderSeite(s)));
        }
    for (int g = 0; g < kgGroesseCount; ++g)
        if (Groessen[std::size_t(g)] != FShown.Groessen[std::size_t(g)])
            result.*kGroessen[g].Size = ReadNumber(Groessen[std::size_t(g)], GroesseField(TKalenderGroesse(g)));
    // The check boxes have no rounded form, so they are copied every time.
    result.ShowWochentage = ShowWochentage;
    result.ShowMonatJahr = ShowMonatJahr;
    result.ShowMonatJahrOnBottom = ShowMonatJahrOnBottom;
    result.MonatJahrZweizeilig = MonatJahrZweizeilig;
    result.ShowSondertage = ShowSondertage;
    // Reached only when every changed field was read.
    data = result;
    // The applied values become the new baseline, so a second Apply without edits re-reads no
    // number.
    FShown = *this;
}
