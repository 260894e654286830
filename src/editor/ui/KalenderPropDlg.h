#pragma once

#include "editor/KalenderPanel.h"
#include "i18n/ui/LocalizerForm.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class TFloatEdit;
class TFontNameCombo;
class TVQColorButton;

// The "Schriftart" group of one part of the calendar.
struct TKalenderFontGroup {
    QGroupBox* Box = nullptr;
    TFontNameCombo* Name = nullptr;
    TVQColorButton* Color = nullptr;
    QToolButton* Fett = nullptr;
    QToolButton* Kursiv = nullptr;
    QToolButton* Underline = nullptr;
    // Left, centre, right and top, centre, bottom: one of each down.
    std::array<QToolButton*, 3> Horizontal {};
    std::array<QToolButton*, 3> Vertical {};
    TFloatEdit* Height = nullptr;
};

// "Kalendereigenschaften": every setting of one calendar element on four
// tabs, applied to it alone or to all calendars of its document. The
// widgets only show TKalenderPropCommands' model; its commands do the work.
class TKalenderPropDlg : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    // runner opens the holiday dialog; none: TDlgFeiertagGeburtstag.
    TKalenderPropDlg(TFBKalenderElement& calendar, TMulticaster* caster, QWidget* parent = nullptr,
                     THolidayRunner runner = {});

    TKalenderPropCommands& Commands() { return FCommands; }

    QTabWidget* pcKalender = nullptr;
    QWidget* tsKalender = nullptr;
    QWidget* tsWochentage = nullptr;
    QWidget* tsMonatJahr = nullptr;
    QWidget* tsFeiertage = nullptr;

    std::array<TKalenderFontGroup, ktTeilCount> Fonts;
    std::array<TVQColorButton*, kfFarbeCount> Colors {};
    std::array<std::array<TFloatEdit*, ksSeiteCount>, kaAbstandCount> Abstaende {};
    std::array<TFloatEdit*, kgGroesseCount> Groessen {}; // edWochentageSize, edMonatJahrSize, edFeiertageSize

    QCheckBox* chShowWochentage = nullptr;
    QCheckBox* chMonatJahrAnzeigen = nullptr;
    QCheckBox* chMonatJahrUnten = nullptr;
    QCheckBox* chMonatJahrZweizeilig = nullptr;
    QCheckBox* cbFeiertageAnzeigen = nullptr;
    QPushButton* BtnFeiertageGeburtstage = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnOKfuerAlle = nullptr;
    QPushButton* BtnUebernehmen = nullptr;
    QPushButton* BtnAbbrechen = nullptr;

    // The day numbers' group under the names its controls have in the form.
    QToolButton* tbBtnFett() const { return Fonts[ktTage].Fett; }
    TFloatEdit* edFontheight() const { return Fonts[ktTage].Height; }

    // The button handlers. A field that cannot be read shows its message,
    // brings its tab to the front and keeps the dialog open.
    void BtnOKClick();
    void BtnOKfuerAlleClick();
    void BtnUebernehmenClick();
    void BtnFeiertageGeburtstageClick();

    // mrOk after OK; after an "Übernehmen" every other way out gives
    // mrAbort (something was changed), else mrCancel.
    void reject() override;

protected:
    void RegisterTexts() override;

private:
    QWidget* NewTab(const char* name, const char* caption);
    QGroupBox* NewFontGroup(QWidget* tab, TKalenderTeil teil);
    QGroupBox* NewColorGroup(QWidget* tab, std::initializer_list<std::pair<TKalenderFarbe, const char*>> colors);
    QGroupBox* NewAbstandGroup(QWidget* tab, const char* name, const char* caption, TKalenderAbstand outer,
                               TKalenderAbstand inner);
    QWidget* NewSizeRow(QWidget* tab, TKalenderGroesse groesse, const char* name);
    QCheckBox* NewCheck(QWidget* tab, const char* name, const char* caption);
    void ShowModel();
    void ReadControls();
    // Runs an apply; false after an unreadable field (already shown).
    bool TryApply(void (TKalenderPropCommands::*apply)());

    TKalenderPropCommands FCommands;
    THolidayRunner FRunner;
    int FCloseResult;
};

// Shows the dialog modally for the calendar; returns mrOk, mrCancel or
// mrAbort (closed after "Übernehmen").
int ShowKalenderPropDlg(TFBKalenderElement& calendar, TMulticaster* caster, QWidget* parent = nullptr);
