#pragma once

#include "printing/DeviceSettings.h"
#include "printing/PrinterBackend.h"

#include <QString>

#include <functional>
#include <memory>

class QPdfWriter;
class QTemporaryFile;
class TPrinterDrawContext;

// What the print engine draws sheets on: one sheet at a time through a
// printer draw context, in device pixels of the job's resolution.
class IPrintJob {
public:
    virtual ~IPrintJob() = default;
    // The current sheet's context; a new sheet may bring a new one.
    virtual TPrinterDrawContext& Context() = 0;
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    // Device pixel (0, 0) from the sheet's corner, in device pixels.
    virtual int OffsetX() const = 0;
    virtual int OffsetY() const = 0;
    virtual void NewSheet() = 0;
    // Drops everything drawn; nothing reaches the printer.
    virtual void Abort() = 0;
    // Finishes the document and hands it to the printer; raises when the
    // printer does not take it (the job is then gone as after Abort).
    virtual void End() = 0;
};

// A job for a destination of a backend: the sheets go into a temporary PDF
// file (page size exactly the paper's, no margins, at the settings'
// resolution) that End hands to the backend from a worker thread while
// the interface keeps processing events. The file never outlives the job.
class TPrintJob final : public IPrintJob {
public:
    // Raises Exception when the temporary file cannot be made.
    TPrintJob(IPrinterBackend& backend, const QString& destination,
              const TDeviceSettings& settings, const TPrinterCapabilities& capabilities,
              const QString& title);
    // A job neither ended nor aborted is aborted.
    ~TPrintJob() override;
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;

    TPrinterDrawContext& Context() override;
    int DpiX() const override { return Dpi; }
    int DpiY() const override { return Dpi; }
    int OffsetX() const override { return FOffsetX; }
    int OffsetY() const override { return FOffsetY; }
    void NewSheet() override;
    void Abort() override;
    void End() override;

    int Sheets() const { return FSheets; }
    QString FileName() const;
    bool Finished() const { return Done; }
    // Called once when the job has ended or was aborted.
    std::function<void()> OnFinished;

private:
    void Finish();

    IPrinterBackend& Backend;
    QString Destination;
    TJobTicket Ticket;
    int Dpi = 300;
    int FOffsetX = 0;
    int FOffsetY = 0;
    int FSheets = 1;
    bool Done = false;
    std::unique_ptr<QTemporaryFile> File;
    std::unique_ptr<QPdfWriter> Writer;
    std::unique_ptr<TPrinterDrawContext> FContext;
};

// The job's resolution: the settings' when set, else the destination's
// default, else 300.
int JobResolution(const TDeviceSettings& settings, const TPrinterCapabilities& capabilities);
