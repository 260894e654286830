#pragma once

#include "base/Colors.h"
#include "base/Errors.h"

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

class TKalenderData;

// The four parts of a calendar with a font of their own.
enum TKalenderTeil : int { ktTage, ktWochentage, ktMonatJahr, ktSondertage, ktTeilCount };

// The colour fields of the settings dialog. The fills may be "no colour",
// the font colours may not.
enum TKalenderFarbe : int {
    kfColor,
    kfColorZeilen,
    kfColorZellen,
    kfTextColorSamstag,
    kfTextColorSonntag,
    kfWochentagColorZeile,
    kfWochentagColorZelle,
    kfMonatJahrColorZeile,
    kfTextColorFeiertag,
    kfTextColorGeburtstag,
    kfSondertagColorZeile,
    kfFarbeCount
};
bool IsFillColor(TKalenderFarbe farbe);

// The spacings (outer edits of a group) and paddings (inner edits).
enum TKalenderAbstand : int {
    kaRowSpacing,
    kaRowPadding,
    kaCellSpacing,
    kaCellPadding,
    kaWochentagRowSpacing,
    kaWochentagRowPadding,
    kaWochentagCellSpacing,
    kaWochentagCellPadding,
    kaMonatJahrRowSpacing,
    kaMonatJahrRowPadding,
    kaSondertagRowSpacing,
    kaSondertagRowPadding,
    kaAbstandCount
};
enum TKalenderSeite : int { ksLeft, ksTop, ksRight, ksBottom, ksSeiteCount };

// The band sizes of the three optional parts.
enum TKalenderGroesse : int { kgWochentagSize, kgMonatJahrSize, kgSondertagSize, kgGroesseCount };

// One "Schriftart" group: the font, its style buttons, the alignment
// buttons (left/centre/right and top/centre/bottom, one of each down) and
// the height in percent of the cell.
struct TKalenderFontControls {
    QString Name;
    TColor Color = clBlack;
    bool Fett = false;
    bool Kursiv = false;
    bool Underline = false;
    int Horizontal = 0; // 0 left, 1 centre, 2 right
    int Vertical = 0;   // 0 top, 1 centre, 2 bottom
    QString Height;

    bool operator==(const TKalenderFontControls&) const = default;
};

// A number field that could not be read; the record is untouched.
class EKalenderFieldError : public Exception {
public:
    // field: the FieldName of the edit, so the dialog can show it.
    EKalenderFieldError(QString message, QString field) : Exception(std::move(message)), Field(std::move(field)) {}
    QString Field;
};

// The values of the calendar settings dialog's controls, without widgets:
// the number texts as the user sees them, the check boxes, the colours
// (none = no colour) and the pressed buttons.
struct TKalenderPropValues {
    std::array<TKalenderFontControls, ktTeilCount> Fonts;
    std::array<std::optional<TColor>, kfFarbeCount> Colors;
    std::array<std::array<QString, ksSeiteCount>, kaAbstandCount> Abstaende;
    std::array<QString, kgGroesseCount> Groessen;
    bool ShowWochentage = true;
    bool ShowMonatJahr = true;
    bool ShowMonatJahrOnBottom = false;
    bool MonatJahrZweizeilig = false;
    bool ShowSondertage = false;
};

// The controls' values with Load from a record and Apply back into it.
class TKalenderPropModel : public TKalenderPropValues {
public:
    // Numbers are shown and read in the locale's format.
    explicit TKalenderPropModel(QLocale locale = QLocale::c());

    const QLocale& Locale() const { return FLocale; }

    void Load(const TKalenderData& data);
    // Every field first, then the record: a field that cannot be read
    // throws EKalenderFieldError and leaves data as it was. Controls still
    // showing what the last Load or Apply put there keep the record's own
    // value, so a percentage shown rounded, a style without a button or an
    // alignment without a button is not changed by an apply.
    void Apply(TKalenderData& data);

    // Names of the number fields for EKalenderFieldError::Field:
    // "FontHeight", "RowSpacing.Left", "WochentagSize", ...
    static QString HeightField(TKalenderTeil teil);
    static QString AbstandField(TKalenderAbstand abstand, TKalenderSeite seite);
    static QString GroesseField(TKalenderGroesse groesse);

    // The number range of every field.
    static constexpr double kMin = -1000;
    static constexpr double kMax = 100;

private:
    float ReadNumber(const QString& text, const QString& field) const;

    QLocale FLocale;
    // What the controls showed after the last Load or Apply.
    TKalenderPropValues FShown;
};

// The section of the settings dialog in the language tables and the
// German texts of its two number messages (%s: the text typed; the field
// value, the lowest and the highest allowed).
extern const char* const kKalenderPropSection;
extern const char* const kKalenderNotANumber;
extern const char* const kKalenderOutOfRange;
