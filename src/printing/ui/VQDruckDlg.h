#pragma once

#include "i18n/ui/LocalizerForm.h"
#include "printing/PrintDialogModel.h"
#include "printing/PrintRange.h"
#include "printing/PrintUi.h"
#include "printing/ZadoveroPrinter.h"

#include <QDialog>

#include <optional>

class IPrintDialogs;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TFBDocument;
class TPrinterSupport;

// The print dialog: printer with its properties, the hint what the product
// needs, the range (all, from-to, or for books single sheets through the
// preview), the copies and, for borderless books, the fold position. The
// printer set-up shows the printer group alone.
class TVQDruckDlg : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    TVQDruckDlg(QWidget* parent, TPrinterSupport& support, IPrintDialogs& dialogs,
                bool printerOnly = false);

    QGroupBox* gbDrucker;
    QComboBox* cbDrucker;
    QLabel* lblTyp;
    QLabel* lblOrt;
    QLabel* lblKommentar;
    QPushButton* BtnEigenschaften;
    QGroupBox* gbInfo;
    QPlainTextEdit* meInfo;
    QGroupBox* gbBereich;
    QRadioButton* rbAlle;
    QRadioButton* rbSeiten;
    QLabel* lblVon;
    QLineEdit* edVon;
    QLabel* lblBis;
    QLineEdit* edBis;
    QRadioButton* rbSeitenauswahl;
    QLabel* lblSeitenauswahl;
    QPushButton* BtnSeitenauswahl;
    QGroupBox* gbAnzahl;
    QSpinBox* edAnzahl;
    QPushButton* BtnDruckposition;
    QWidget* shpDruckposition; // the red frame
    QPushButton* BtnOK;
    QPushButton* BtnAbbrechen;

    // Takes what the engine hands over; read back by Store after OK.
    void SetRequest(const TPrintDialogRequest& request);
    // Writes range, copies and shift into the request; the page bits went
    // there as the sheets were chosen.
    void Store(TPrintDialogRequest& request) const;
    float Shift() const { return FShift; }
    const TPrintRange& Range() const { return FRange; }

    // What happens before the dialog runs: keeps the printer to go back to,
    // lays out the range and hint groups, shows the frame with its button.
    void Prepare();
    // Prepare, then runs through the dialogs; true on OK.
    bool ShowModal();

    // Refused while a range field is wrong (the field gets the focus) and
    // when the PDF file dialog is cancelled.
    void accept() override;
    // The printer and its settings as they were when the dialog opened.
    void reject() override;

    void SelectPrinterAt(int index);
    void BtnSeitenauswahlClick();
    void BtnDruckpositionClick();

protected:
    void RegisterTexts() override;
    void AfterTranslate() override;

private:
    void FillPrinters();
    void UpdatePrinterLabels();
    void ApplyLayout();
    void ShowRangeMode();

    TPrinterSupport& Support;
    IPrintDialogs& Dialogs;
    bool PrinterOnly;
    TPrintRange FRange{kRangeFromTo, 0, 0, 1};
    std::vector<bool>* Pages = nullptr;
    TFBDocument* Document = nullptr;
    QString SettingsKey;
    float FShift = kDefaultFoldShift;
    bool ShowFold = false;
    std::optional<TPrinterSnapshot> Kept;
    bool InSelection = false;
    bool Filling = false;

};
