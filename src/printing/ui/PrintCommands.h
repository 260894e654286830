#pragma once

#include "printing/ZadoveroPrinter.h"

#include <QString>

class QDialog;
class QWidget;
class TFBDocument;
class TPrinterSupport;

// The modal steps of printing: running a dialog and asking for the PDF
// file. The program shows real ones; tests answer from a script.
class IPrintDialogs {
public:
    virtual ~IPrintDialogs() = default;
    // Runs the dialog modally and returns its result.
    virtual int Exec(QDialog& dialog) = 0;
    // The file to print into; empty when the user cancelled. ".pdf" is
    // added by the caller. filter: the translated "PDF-Dateien (*.pdf)".
    virtual QString PdfFileName(QWidget* parent, const QString& suggestion,
                                const QString& filter) = 0;
};

// The real dialogs.
class TPrintDialogs : public IPrintDialogs {
public:
    int Exec(QDialog& dialog) override;
    QString PdfFileName(QWidget* parent, const QString& suggestion,
                        const QString& filter) override;
};

// The print command of the main window: one print engine for the
// document, its dialog and printing with the progress window, the window
// disabled meanwhile. Defaults: the real dialogs and the program's printer.
TPrintResult RunPrintCommand(QWidget* parent, TFBDocument& document,
                             IPrintDialogs* dialogs = nullptr, TPrinterSupport* support = nullptr);
// The printer set-up: the print dialog's printer group alone. OK makes
// the chosen printer and its settings the ones prints start from when
// their product has none stored; Cancel changes nothing. True on OK.
bool RunPrinterSetup(QWidget* parent, IPrintDialogs* dialogs = nullptr,
                     TPrinterSupport* support = nullptr);
