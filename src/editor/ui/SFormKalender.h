#pragma once

#include "editor/ElementPanels.h"
#include "editor/KalenderPanel.h"
#include "editor/ui/SubForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class TFBPage;

// The calendar panel: the year and first month the document's calendars
// start with, the settings dialog of the selected calendar and the
// holidays and birthdays.
class TSFormKalender : public TSubForm {
    Q_OBJECT
public:
    // Opens the settings dialog; returns its modal result.
    using TDialogRunner = std::function<int(TFBKalenderElement& calendar)>;

    TSFormKalender(TMulticaster* caster, QWidget* page);

    void SetElement(TFBKalenderElement* calendar);
    void ElementChanged(TFBPage* page, TFBElement* element);
    void SetSelectionQuery(TSelectionQuery query) { FSelection = std::move(query); }
    // Tests script the dialogs; the program's are shown by default.
    void SetDialogRunner(TDialogRunner runner) { FDialog = std::move(runner); }
    void SetHolidayRunner(THolidayRunner runner) { FHolidays = std::move(runner); }

    TKalenderPanelLogic& Logic() { return FLogic; }

    QPushButton* BtnBearbeiten = nullptr;
    QLabel* lblKalenderjahr = nullptr;
    QLabel* lblJahr = nullptr;
    QPushButton* BtnMinus = nullptr;
    QPushButton* BtnPlus = nullptr;
    QLabel* lblErsterMonat = nullptr;
    QComboBox* cbMonat = nullptr;
    QPushButton* BtnFeiertageGeburtstage = nullptr;

    void BtnBearbeitenClick();
    void BtnPlusClick();
    void BtnMinusClick();
    void cbMonatChange();
    void BtnFeiertageGeburtstageClick();

protected:
    void AfterTranslate() override;

private:
    void Refresh();
    void FillMonths();
    // The buttons act only on the calendar the view still has selected.
    bool CanAct() const;

    TKalenderPanelLogic FLogic;
    TSelectionQuery FSelection;
    TDialogRunner FDialog;
    THolidayRunner FHolidays;
};
