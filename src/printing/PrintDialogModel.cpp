/*
 * The print dialog's logic without widgets. It keeps and restores the selected printer and its
 * settings record, switches printer while carrying over the paper and the stored fold shift,
 * chooses the label texts, and computes fixed pixel positions for every group and button.
 */
#include "printing/PrintDialogModel.h"

#include "printing/PrinterSupport.h"
#include "printing/ZadoveroPrinter.h"

TPrinterSnapshot KeepPrinter(const TPrinterSupport& support)
{
    return {support.PrinterName(), support.DeviceSettings()};
}

void RestorePrinter(TPrinterSupport& support, const TPrinterSnapshot& snapshot)
{
    // An empty printer name means nothing was kept.
    if (snapshot.Printer.isEmpty())
        return;
    // The printer is selected only when it is not already current. If selection fails, the current
    // printer keeps its own settings.
    if (support.PrinterName() != snapshot.Printer && !support.SelectPrinter(snapshot.Printer))
        return;
    support.SetDeviceSettings(snapshot.Settings);
}

bool ChangePrinter(TPrinterSupport& support, const QString& printer, const QString& settingsKey,
                   float& shift)
{
    // The paper goes with the product, not with the printer: selecting
    // brings the new printer's defaults, and the reset puts the paper of
    // the printer before back on.
    const TDeviceSettings before = support.DeviceSettings();
    if (!support.SelectPrinter(printer))
        return false;
    TDeviceSettings withPaper = support.DeviceSettings();
    // Only the paper number and size are carried over; everything else keeps the new printer's
    // defaults.
    withPaper.PaperCode = before.PaperCode;
    withPaper.PaperWidth = before.PaperWidth;
    withPaper.PaperLength = before.PaperLength;
    support.SetDeviceSettings(withPaper);
    support.ResetDeviceSettings();
    if (!settingsKey.isEmpty())
        shift = StoredShift(settingsKey, support.PrinterName(), shift);
    return true;
}

TPrinterLabels PrinterLabels(const TPrinterSupport& support)
{
    const TPrinterInfo info = support.GetPrinterInfo();
    // Falls back to the destination's device URI when the printer info has no port.
    return {info.Driver, info.Port.isEmpty() ? support.Printer().DeviceUri : info.Port,
            info.Comment};
}

// Worked numbers: the inner width is 509 - 16 = 493. OK sits at x = 509 - 8 - 176 - 8 = 317 and
// Cancel at 413, leaving 8 pixels between them.
TPrintDialogLayout PrintDialogLayout(bool hasHint, bool printerOnly)
{
    constexpr int kWidth = 509;
    constexpr int kHeight = 422;
    constexpr int kMargin = 8;
    constexpr int kInner = kWidth - 2 * kMargin;
    TPrintDialogLayout l;
    l.Client = QSize(kWidth, kHeight);
    l.Printer = QRect(kMargin, kMargin, kInner, 122);
    l.Hint = QRect(kMargin, 138, kInner, 100);
    l.Range = QRect(kMargin, 246, 300, 84);
    l.Copies = QRect(316, 246, kWidth - kMargin - 316, 84);
    l.FoldButton = QRect(14, 346, 200, 27);
    l.FoldFrame = l.FoldButton.adjusted(-4, -4, 4, 4);
    l.Ok = QRect(kWidth - kMargin - 2 * 88 - 8, 383, 88, 27);
    l.Cancel = QRect(kWidth - kMargin - 88, 383, 88, 27);
    if (printerOnly) {
        // The printer group ends at 8 + 122 - 1 = 129, so the buttons move to 146 and the height
        // becomes 146 + 27 + 8 + 4 = 185.
        const int top = l.Printer.bottom() + 1 + 2 * kMargin;
        l.Hint = QRect();
        l.Range = l.Copies = l.FoldButton = l.FoldFrame = QRect();
        l.Ok.moveTop(top);
        l.Cancel.moveTop(top);
        l.Client.setHeight(top + l.Ok.height() + kMargin + 4);
        return l;
    }
    if (!hasHint) {
        // 246 - 138 = 108, so the range group moves up to 138 and the height becomes 314.
        const int up = l.Range.top() - l.Hint.top();
        l.Hint = QRect();
        for (QRect* r : {&l.Range, &l.Copies, &l.FoldButton, &l.FoldFrame, &l.Ok, &l.Cancel})
            r->translate(0, -up);
        l.Client.setHeight(kHeight - up);
    }
    return l;
}
