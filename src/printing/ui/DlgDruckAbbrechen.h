#pragma once

#include "i18n/ui/LocalizerForm.h"
#include "printing/PrintUi.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

// Puts the window in the middle of the screen its owner (else the
// primary screen) shows on, as the print windows open.
void CentreOnScreen(QWidget& window, QWidget* owner);

// The small window that shows which page is printing, with the button that
// stops the job. It stays on top of the disabled main window.
class TDlgDruckAbbrechen : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    explicit TDlgDruckAbbrechen(QWidget* owner);

    QLabel* lText;
    QPushButton* cmdAbbrechen;
    // Set by the button (and by closing the window) since it was made.
    bool Cancelled = false;

    // Escape and the window's close button stop the job like the button.
    void reject() override;
};

// The print engine's windows in the program: the progress window above,
// message boxes through the prompter, and the print dialog, which the
// program installs (without one every page is printed once).
class TPrintUi : public IPrintUi {
public:
    // owner: the main window, disabled while the progress window shows.
    explicit TPrintUi(QWidget* owner);
    ~TPrintUi() override;

    std::function<bool(TPrintDialogRequest&)> PrintDialog;

    bool ShowPrintDialog(TPrintDialogRequest& request) override;
    void ShowPrintProgress(const QString& text) override;
    bool PrintCancelled() override;
    void ClosePrintProgress() override;
    void ShowInformation(const QString& text) override;
    void ShowError(const QString& text) override;

    TDlgDruckAbbrechen* ProgressWindow() const { return Progress; }

private:
    QPointer<QWidget> Owner;
    QPointer<TDlgDruckAbbrechen> Progress;
    // Refuses to close the owner while the job runs.
    QPointer<QObject> CloseGuard;
};
