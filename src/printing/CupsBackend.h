#pragma once

#include "printing/PrinterBackend.h"

// The system's print server. Each call opens its own connection to the
// server named by CUPS_SERVER (or the client configuration) as it was when
// the backend was made, so a submission on a worker thread reaches the
// same server as the listing did.
class TCupsBackend : public IPrinterBackend {
public:
    TCupsBackend();

    std::vector<TPrinterDestination> Destinations() override;
    TPrinterCapabilities Capabilities(const QString& destination) override;
    // With "print-scaling=none": our pages already have the paper's size.
    void Submit(const QString& destination, const QString& pdfFile,
                const TJobTicket& ticket) override;
    QString LastError() const override { return FLastError; }

    const QString& Server() const { return FServer; }

private:
    QString FServer;
    int FPort = 631;
    QString FLastError;
};
