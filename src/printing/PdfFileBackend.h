#pragma once

#include "printing/PrinterBackend.h"

// "Printing" into a PDF file: one destination that takes any paper size
// exactly, without margins, at one resolution, one copy per job. The file
// appears under its name only when the job is complete; an aborted or
// failed job leaves an existing file as it was.
class TPdfFileBackend : public IPrinterBackend {
public:
    static constexpr const char* DestinationName = "PDF";

    explicit TPdfFileBackend(const QString& outputFile, int dpi = 1200);

    std::vector<TPrinterDestination> Destinations() override;
    TPrinterCapabilities Capabilities(const QString& destination) override;
    void Submit(const QString& destination, const QString& pdfFile,
                const TJobTicket& ticket) override;

    const QString& OutputFile() const { return Output; }
    void SetOutputFile(const QString& file) { Output = file; }

private:
    QString Output;
    int Dpi;
};
