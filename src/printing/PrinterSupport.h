#pragma once

#include "printing/DeviceSettings.h"
#include "printing/PrintJob.h"
#include "printing/PrinterBackend.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QWidget;
class TLocalizer;

struct TPrinterInfo {
    QString Driver;  // make and model
    QString Port;    // location
    QString Comment; // description
};

// The selected printer and its settings: paper, copies, colour, the
// properties dialog, the settings stream, and the start of a job. One
// instance for the run (owned by the services object); tests make their
// own over a fake backend.
class TPrinterSupport {
public:
    explicit TPrinterSupport(std::unique_ptr<IPrinterBackend> backend);
    ~TPrinterSupport();
    TPrinterSupport(const TPrinterSupport&) = delete;
    TPrinterSupport& operator=(const TPrinterSupport&) = delete;

    IPrinterBackend& Backend() { return *FBackend; }
    // Another printing system; the selection starts afresh.
    void SetBackend(std::unique_ptr<IPrinterBackend> backend);

    // The destinations, asked afresh.
    std::vector<TPrinterDestination> Printers();
    // The listed name for a name in any letter case; empty when none.
    QString FindPrinter(const QString& name);
    // Selects a listed printer (any letter case) with its default
    // settings. False, and nothing changes, when it is not listed or does
    // not answer.
    bool SelectPrinter(const QString& name);
    // The system's default printer, else the first one.
    bool SelectDefaultPrinter();
    bool HasPrinter() const { return !FPrinter.Name.isEmpty(); }
    const QString& PrinterName() const { return FPrinter.Name; }
    const TPrinterDestination& Printer() const { return FPrinter; }
    const TPrinterCapabilities& Capabilities() const { return FCaps; }
    // Asks the printer again for its papers and options.
    void RefreshPapers();

    const TDeviceSettings& DeviceSettings() const { return FSettings; }
    // The selected printer's defaults.
    TDeviceSettings DefaultDeviceSettings() const;
    // Takes stored settings for the selected printer, keeping only what it
    // still offers. False, and the settings stay, when they were made for
    // another printer.
    bool ApplyDeviceSettings(const TDeviceSettings& settings);
    // Direct changes (properties dialog).
    void SetDeviceSettings(const TDeviceSettings& settings) { FSettings = settings; }

    // Whether papers without margins are preferred (borderless products).
    void SetBorderless(bool borderless) { WantBorderless = borderless; }
    bool Borderless() const { return WantBorderless; }
    // A paper by its Windows number, when the printer offers it.
    bool SetPaperByCode(int code);
    // The first paper within 2 mm, else a custom size, else A4; never
    // raises.
    void SetPaperSizeMM(float width, float height);
    // Raises while a job runs.
    void SetCopies(int count);
    int MaxCopies() const;
    void ForceColor();
    // The printer's defaults, portrait and colour, with the paper kept.
    void ResetDeviceSettings();
    TPrinterInfo GetPrinterInfo() const;

    // The properties dialog lives with the widgets; the program installs it.
    using TPropertiesDialog = std::function<bool(TPrinterSupport&, QWidget*)>;
    void SetPropertiesDialog(TPropertiesDialog dialog) { PropertiesDialog = std::move(dialog); }
    // Raises "Devicemode konnte nicht geladen werden" without a printer.
    bool ShowPrinterProperties(QWidget* owner);

    // The printer stream: "VQDEVMODE0001", the printer's name, device,
    // driver and port as 32-bit length and 8-bit text, then the settings
    // record with its 32-bit length.
    void SaveDeviceSettings(QIODevice& stream) const;
    // Warns and falls back to defaults for a broken stream, a printer that
    // is gone or a record that does not fit; true when the stored settings
    // are in use.
    bool LoadDeviceSettings(QIODevice& stream);

    // A job on the selected printer with the current settings; raises
    // without a printer.
    std::unique_ptr<TPrintJob> StartJob(const QString& title);
    bool JobRunning() const { return FJobRunning; }

private:
    void SelectMedium(const TPrinterMedium& medium, int code, const QString& paperName);
    bool SetCustomSize(int width, int length, int code, const QString& paperName);
    const TPrinterMedium* FindMedium(int width, int length, int tolerance) const;
    bool SetPaperSizeOnce(float width, float height);

    std::unique_ptr<IPrinterBackend> FBackend;
    TPrinterDestination FPrinter;
    TPrinterCapabilities FCaps;
    TDeviceSettings FSettings;
    bool WantBorderless = false;
    bool FJobRunning = false;
    TPropertiesDialog PropertiesDialog;
};

// A print server medium name for a size the printer takes without listing
// it ("Custom.101.6x152.4mm").
QString CustomMediumName(int width, int length);
// "KT 101,60 x 152,40" in the system's number format.
QString CustomPaperName(float width, float height);

// The process-wide printer support (owned by the services object).
TPrinterSupport& PrinterSupport();
bool HasPrinterSupport();

// The texts of printing for the [Default] section.
void RegisterPrintingTexts(TLocalizer& localizer);
// A [Default] text translated (German without a localizer).
QString PrintingText(const char* german);
