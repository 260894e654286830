#pragma once

#include "i18n/ui/LocalizerForm.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TKalenderTageListe;

// Edits a document's holidays and birthdays for one year: one row per day
// with the date, an editable holiday cell and an editable birthday cell.
// The lists change only on OK; entries of other years are never touched.
class TDlgFeiertagGeburtstag : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    // The grid starts at the 1st of month. onModified runs when OK changed
    // either list (the caller marks its document modified).
    TDlgFeiertagGeburtstag(QWidget* parent, int month, int year, TKalenderTageListe& feiertage,
                           TKalenderTageListe& geburtstage, std::function<void()> onModified = {});

    int Year() const { return FYear; }
    // The date of a grid row (day of the year - 1).
    QDate RowDate(int row) const;

    QTableWidget* sg;
    QPushButton* BtnOK;
    QPushButton* BtnAbbrechen;
    QPushButton* BtnFeiertageBerechnen;
    // The region the calculation is for: country, then its state, canton
    // or community (the first entry stands for the whole country).
    QLabel* LblRegion;
    QComboBox* CbLand;
    QComboBox* CbRegion;
    // Adds the notable days that are no days off (Christmas Eve, ...).
    QCheckBox* CbBesondereTage;

    // Replaces the year's entries of both lists by the non-empty cells.
    void BtnOKClick();
    // Fills the holiday column with the holidays of the chosen region and
    // year and keeps the choice for next time; the list itself changes only
    // when OK follows.
    void BtnFeiertageBerechnenClick();

    // The code of the chosen region ("AT-7"); SelectRegion chooses one by
    // code and returns false when the rules do not know it.
    QString SelectedRegion() const;
    bool SelectRegion(const QString& code);

protected:
    void RegisterTexts() override;
    void AfterTranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillColumn(int column, const TKalenderTageListe& list);
    void StoreColumn(int column, TKalenderTageListe& list);
    void SizeColumns();
    void FillCountries();
    void FillParts();

    int FMonth;
    int FYear;
    TKalenderTageListe& Feiertage;
    TKalenderTageListe& Geburtstage;
    std::function<void()> OnModified;
};

// Shows the dialog modally; returns mrOk or mrCancel.
int ShowFeiertagGeburtstag(int month, int year, TKalenderTageListe& feiertage,
                           TKalenderTageListe& geburtstage, std::function<void()> onModified = {},
                           QWidget* parent = nullptr);
