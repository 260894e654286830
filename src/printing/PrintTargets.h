#pragma once

#include "printing/PdfFileBackend.h"
#include "printing/PrinterBackend.h"

#include <memory>

// The printers the print dialog offers: those of the printing system, and
// after them "In PDF-Datei drucken", which is there even when the system
// has no printer or cannot be asked. The file is named after OK.
class TPrintTargets : public IPrinterBackend {
public:
    // The name the PDF entry is listed and stored under. A print server's
    // queue names cannot hold blanks, so no real printer is taken for it.
    static constexpr const char* PdfName = "In PDF-Datei drucken";

    // system may be null: then only the PDF entry.
    explicit TPrintTargets(std::unique_ptr<IPrinterBackend> system);

    std::vector<TPrinterDestination> Destinations() override;
    TPrinterCapabilities Capabilities(const QString& destination) override;
    // Raises for the PDF entry when no file was named.
    void Submit(const QString& destination, const QString& pdfFile,
                const TJobTicket& ticket) override;
    QString LastError() const override;
    bool WritesFile(const QString& destination) const override;
    void SetOutputFile(const QString& destination, const QString& file) override;

    static bool IsPdf(const QString& destination);
    const QString& OutputFile() const { return Pdf.OutputFile(); }

private:
    std::unique_ptr<IPrinterBackend> System;
    TPdfFileBackend Pdf;
};

// The name as typed with ".pdf" added unless it already ends so (any
// letter case); empty stays empty.
QString WithPdfSuffix(const QString& fileName);
