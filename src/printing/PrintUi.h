#pragma once

#include <QString>

#include <vector>

class TFBDocument;

// What the print engine hands the print dialog and reads back from it.
struct TPrintDialogRequest {
    // In: pages counted from 1; the engine's page bits (one per page).
    int FirstPage = 1;
    int LastPage = 1;
    std::vector<bool>* SelectedPages = nullptr;
    QString Hint;
    float Shift = -1.2f;
    QString SettingsKey; // "Druckeinstellung\<product>"
    TFBDocument* Document = nullptr;
    bool ShowFoldPosition = false; // "Druckposition anpassen"
    bool SheetSelection = false;   // books choose sheets instead of a range

    // Out: 0 all pages, 1 from-to, 2 the chosen sheets (in SelectedPages).
    int RangeMode = 0;
    int From = 1;
    int To = 1;
    int Copies = 1;
};

// The windows the print engine talks to: the print dialog, the progress
// window with its cancel button, and message boxes. The program shows
// real ones; tests and the command line answer without windows.
class IPrintUi {
public:
    virtual ~IPrintUi() = default;
    // False when the user cancelled. The dialog may change the selected
    // printer and its settings; on cancel it restores them.
    virtual bool ShowPrintDialog(TPrintDialogRequest& request) = 0;
    // Shows (creating it the first time) the progress window with the text
    // and lets the interface process pending events.
    virtual void ShowPrintProgress(const QString& text) = 0;
    // Whether "Abbrechen" was pressed since the window opened; false
    // without a window. Processes pending events.
    virtual bool PrintCancelled() = 0;
    virtual void ClosePrintProgress() = 0;
    virtual void ShowInformation(const QString& text) = 0;
    virtual void ShowError(const QString& text) = 0;
};
