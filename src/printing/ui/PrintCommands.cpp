/*
 * Starts the print command and the printer set-up with their dialogs. Both functions take an
 * optional dialog interface and printer support, and fall back to one shared TPrintDialogs and to
 * PrinterSupport(). RunPrintCommand gives the print engine a callback that runs TVQDruckDlg on a
 * request and writes the choices back into it only on OK.
 */
#include "printing/ui/PrintCommands.h"

#include "printing/PrinterSupport.h"
#include "printing/ui/DlgDruckAbbrechen.h"
#include "printing/ui/VQDruckDlg.h"

#include <QDialog>
#include <QFileDialog>

int TPrintDialogs::Exec(QDialog& dialog)
{
    return dialog.exec();
}

QString TPrintDialogs::PdfFileName(QWidget* parent, const QString& suggestion,
                                   const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, QString(), suggestion, filter);
}

namespace {

TPrintDialogs& RealDialogs()
{
    // Created on first use and shared by every call that passes no dialogs.
    static TPrintDialogs dialogs;
    return dialogs;
}

} // namespace

TPrintResult RunPrintCommand(QWidget* parent, TFBDocument& document, IPrintDialogs* dialogs,
                             TPrinterSupport* support)
{
    IPrintDialogs& d = dialogs ? *dialogs : RealDialogs();
    TPrinterSupport& s = support ? *support : PrinterSupport();
    // The progress window goes with the interface object, so the main
    // window is enabled again however the command ends.
    TPrintUi ui(parent);
    ui.PrintDialog = [&](TPrintDialogRequest& request) {
        TVQDruckDlg dlg(parent, s, d);
        dlg.SetRequest(request);
        // On cancel the callback returns false and leaves the request as it was.
        if (!dlg.ShowModal())
            return false;
        dlg.Store(request);
        return true;
    };
    TZadoveroPrinter printer(document, s, ui);
    // The engine, and the ui that goes with it, live only for the duration of this call.
    return printer.Print();
}

bool RunPrinterSetup(QWidget* parent, IPrintDialogs* dialogs, TPrinterSupport* support)
{
    IPrintDialogs& d = dialogs ? *dialogs : RealDialogs();
    TPrinterSupport& s = support ? *support : PrinterSupport();
    TVQDruckDlg dlg(parent, s, d, true);
    return dlg.ShowModal();
}
