#pragma once

// The print dialog's printer group and layout without the widgets.

#include "printing/DeviceSettings.h"

#include <QRect>
#include <QSize>
#include <QString>

class TPrinterSupport;

// The printer and its record as they were when the dialog opened.
struct TPrinterSnapshot {
    QString Printer;
    TDeviceSettings Settings;
};

TPrinterSnapshot KeepPrinter(const TPrinterSupport& support);
// Selects the kept printer again and gives it back its own record, however
// many printers were chosen meanwhile. A printer gone since keeps the one
// selected now.
void RestorePrinter(TPrinterSupport& support, const TPrinterSnapshot& snapshot);

// A printer chosen in the list: selected with its defaults but the paper
// the product needs. Returns the fold shift stored for it under the print
// setting, currentShift when none is stored. False (nothing changes) when
// the printer cannot be selected.
bool ChangePrinter(TPrinterSupport& support, const QString& printer, const QString& settingsKey,
                   float& shift);

// What the labels of the printer group show: make and model, location
// (else the device's address) and comment.
struct TPrinterLabels {
    QString Type;
    QString Place;
    QString Comment;
};
TPrinterLabels PrinterLabels(const TPrinterSupport& support);

// Where the groups and buttons of the print dialog sit. Without a hint
// everything below it moves up by the distance between the hint and range
// groups' tops and the dialog is that much shorter; the printer set-up
// shows the printer group alone.
struct TPrintDialogLayout {
    QSize Client;
    QRect Printer;
    QRect Hint; // empty when hidden
    QRect Range;
    QRect Copies;
    QRect FoldButton;
    QRect FoldFrame; // 2 pixels wide, 2 pixels outside the button
    QRect Ok;
    QRect Cancel;
};

TPrintDialogLayout PrintDialogLayout(bool hasHint, bool printerOnly = false);
