#pragma once

#include "printing/PrintUi.h"
#include "printing/ZadoveroPrinter.h"

#include <QString>
#include <QStringList>

// Answers the print engine without windows: every page, one copy, no
// cancel; what would be shown in a box is kept for the caller.
class TBatchPrintUi : public IPrintUi {
public:
    QStringList Informations;
    QStringList Errors;

    bool ShowPrintDialog(TPrintDialogRequest& request) override;
    void ShowPrintProgress(const QString&) override {}
    bool PrintCancelled() override { return false; }
    void ClosePrintProgress() override {}
    void ShowInformation(const QString& text) override { Informations << text; }
    void ShowError(const QString& text) override { Errors << text; }
};

// Prints the whole project with its product's imposition into a PDF file
// at dpi, as it would go to a printer, without storing printer settings.
// Needs the process-wide services (texts). Returns the exit status: 0 on
// success, 1 when the project is missing or cannot be read, 2 when there
// is nothing to print or printing fails; message receives what to tell
// the user.
int PrintProjectAsPdf(const QString& projectFile, const QString& outFile, int dpi,
                      QString& message);

// The whole document with its product's imposition into a PDF file at dpi,
// as PrintProjectAsPdf prints it, talking through ui (progress, cancel,
// messages). The file is written only when the job completes.
TPrintResult PrintDocumentAsPdf(TFBDocument& document, const QString& outFile, int dpi, IPrintUi& ui);
