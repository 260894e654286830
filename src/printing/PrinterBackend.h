#pragma once

// What the print engine needs from the printing system: the destinations,
// what each one offers, and handing it a finished document. The program
// uses the print server (CupsBackend.h) or writes a PDF file
// (PdfFileBackend.h); tests plug in their own.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

struct TPrinterDestination {
    QString Name; // "queue", or "queue/instance" for a named set of options
    QString MakeAndModel;
    QString Location;
    QString Info;
    bool IsDefault = false;
    QString DeviceUri; // where the queue sends its jobs, shown without a location
};

// A medium in hundredths of a millimetre, portrait (width <= length as the
// server lists it), margins of the printable area included.
struct TPrinterMedium {
    QString Name; // the server's keyword, "iso_a4_210x297mm"
    int Width = 0;
    int Length = 0;
    int Left = 0;
    int Bottom = 0;
    int Right = 0;
    int Top = 0;
    bool Borderless() const { return Left == 0 && Bottom == 0 && Right == 0 && Top == 0; }
    bool operator==(const TPrinterMedium&) const = default;
};

struct TPrinterCapabilities {
    std::vector<TPrinterMedium> Media;
    // Sizes outside the list, in hundredths of a millimetre; both maxima 0
    // when the destination takes none.
    int CustomMinWidth = 0;
    int CustomMinLength = 0;
    int CustomMaxWidth = 0;
    int CustomMaxLength = 0;
    // Dots per inch the destination rasterises at, the default first.
    std::vector<int> Resolutions;
    int MaxCopies = 1;
    bool Color = false;
    // Values the destination accepts for further job options
    // ("media-type", "media-source", "print-quality", "sides").
    QMap<QString, QStringList> Options;
    // Where device pixel (0, 0) lies from the sheet's corner, in pixels of
    // the job's resolution. Our jobs send whole-sheet pages, so this is 0
    // except where a device draws only on its printable area.
    int OffsetX = 0;
    int OffsetY = 0;

    bool CustomSizes() const { return CustomMaxWidth > 0 && CustomMaxLength > 0; }
    bool TakesCustom(int width, int length) const
    {
        return CustomSizes() && width >= CustomMinWidth && width <= CustomMaxWidth
               && length >= CustomMinLength && length <= CustomMaxLength;
    }
};

// How one job is to be printed.
struct TJobTicket {
    QString Title;
    QString Media; // the medium's keyword
    int Width = 0; // hundredths of a millimetre
    int Length = 0;
    bool Borderless = false;
    int Copies = 1;
    bool Color = true;
    int Duplex = 0;
    int Dpi = 0;
    QList<QPair<QString, QString>> Options;
};

class IPrinterBackend {
public:
    virtual ~IPrinterBackend() = default;
    // The destinations; empty (with LastError set) when the system cannot
    // be asked. Never raises.
    virtual std::vector<TPrinterDestination> Destinations() = 0;
    // What the destination offers; raises Exception with a message for the
    // user when it cannot be asked.
    virtual TPrinterCapabilities Capabilities(const QString& destination) = 0;
    // Hands over the finished PDF file; raises Exception when the
    // destination does not take it. Runs on a worker thread.
    virtual void Submit(const QString& destination, const QString& pdfFile,
                        const TJobTicket& ticket) = 0;
    // Why the last Destinations() came back empty; empty when it did not
    // fail.
    virtual QString LastError() const { return QString(); }
    // Destinations that write a file rather than paper ask the user for
    // its name before each job.
    virtual bool WritesFile(const QString& /*destination*/) const { return false; }
    virtual void SetOutputFile(const QString& /*destination*/, const QString& /*file*/) {}
};
