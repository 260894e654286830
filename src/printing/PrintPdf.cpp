/*
 * Turns a project into a PDF file by running the regular print engine against a PDF-file backend,
 * with a window-less UI that collects the engine's messages instead of showing them.
 * PrintProjectAsPdf checks the resolution, loads the project, calls PrintDocumentAsPdf, and turns
 * its result and the collected texts into an exit status and a message. PrintDocumentAsPdf follows
 * the print command's steps in order: check for printable pages, select the backend's default
 * destination, set borderless, paper and colour, choose the pages, then run the job.
 */
#include "printing/PrintPdf.h"

#include "model/ZadoveroDocument.h"
#include "printing/PdfFileBackend.h"
#include "printing/PrinterSupport.h"
#include "printing/ZadoveroPrinter.h"
#include "render/PageExport.h"

namespace {
constexpr int kMinPdfDpi = 72;
constexpr int kMaxPdfDpi = 2400;
} // namespace

bool TBatchPrintUi::ShowPrintDialog(TPrintDialogRequest& request)
{
    // Mode 0 (all pages) with one copy, and true as if OK were pressed, so a batch job always goes
    // on with the whole range.
    request.RangeMode = 0;
    request.Copies = 1;
    return true;
}

TPrintResult PrintDocumentAsPdf(TFBDocument& document, const QString& outFile, int dpi, IPrintUi& ui)
{
    TPrinterSupport support(std::make_unique<TPdfFileBackend>(outFile, dpi));
    TZadoveroPrinter printer(document, support, ui);
    // A count of 0 means nothing is worth printing; this is reported as information, not as an
    // error.
    const int n = printer.LastPrintablePage();
    if (n == 0) {
        ui.ShowInformation(PrintingText("Es sind keine Elemente zum Drucken vorhanden."));
        return TPrintResult::NothingToPrint;
    }
    // The failure names the output file, since that file is the only place this backend writes to.
    if (!support.SelectDefaultPrinter()) {
        ui.ShowError(QStringLiteral("Cannot write %1").arg(outFile));
        return TPrintResult::Failed;
    }
    // The steps of the print command without the stored settings, which
    // belong to the user's printers.
    printer.ForceBorderlessForPageColours();
    printer.SetupPaper();
    support.ForceColor();
    // A zero-based range 0..n-1 covers the printable pages, while SelectedPages gets a true bit
    // for every page of the document, including any beyond n.
    printer.FromPage = 0;
    printer.ToPage = n - 1;
    printer.SelectedPages.assign(std::size_t(document.Pages.Count()), true);
    return printer.PrintJob();
}

int PrintProjectAsPdf(const QString& projectFile, const QString& outFile, int dpi,
                      QString& message)
{
    // Checked before loading, so a bad resolution costs no project load; for example 72 and 2400
    // pass, 71 gives status 2.
    if (dpi < kMinPdfDpi || dpi > kMaxPdfDpi) {
        message = QStringLiteral("The resolution must lie between %1 and %2 dpi.")
                      .arg(kMinPdfDpi)
                      .arg(kMaxPdfDpi);
        return 2;
    }
    TFBDocument document;
    if (!LoadProjectForExport(projectFile, document, message))
        return 1;
    TBatchPrintUi ui;
    if (PrintDocumentAsPdf(document, outFile, dpi, ui) == TPrintResult::Printed) {
        message = QStringLiteral("%1 written").arg(outFile);
        return 0;
    }
    // Errors come first, then informations such as the nothing-to-print notice; the fixed text
    // covers a job that failed without leaving any message.
    QStringList texts = ui.Errors + ui.Informations;
    message = texts.isEmpty() ? QStringLiteral("Printing failed") : texts.join(QLatin1Char('\n'));
    return 2;
}
