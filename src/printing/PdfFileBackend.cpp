/*
 * A printer backend with a single destination that copies each submitted PDF into the output file.
 * Its capabilities are fixed, and the ticket and destination name are not used when submitting.
 * QSaveFile writes to a temporary file and replaces the target only on commit.
 */
#include "printing/PdfFileBackend.h"

#include "base/Errors.h"

#include <QFile>
#include <QSaveFile>

TPdfFileBackend::TPdfFileBackend(const QString& outputFile, int dpi)
    : Output(outputFile), Dpi(dpi)
{
}

std::vector<TPrinterDestination> TPdfFileBackend::Destinations()
{
    TPrinterDestination d;
    d.Name = QString::fromLatin1(DestinationName);
    d.MakeAndModel = QStringLiteral("PDF");
    d.Location = Output;
    d.Info = QStringLiteral("PDF");
    d.IsDefault = true;
    return {d};
}

TPrinterCapabilities TPdfFileBackend::Capabilities(const QString& destination)
{
    if (destination.compare(QLatin1String(DestinationName), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("Unknown destination %1").arg(destination));
    TPrinterCapabilities caps;
    // In hundredths of a millimetre, so custom sizes range from 10 mm to 2 m.
    caps.CustomMinWidth = 1000;
    caps.CustomMinLength = 1000;
    caps.CustomMaxWidth = 200000;
    caps.CustomMaxLength = 200000;
    caps.Resolutions = {Dpi};
    caps.MaxCopies = 1;
    caps.Color = true;
    return caps;
}

void TPdfFileBackend::Submit(const QString&, const QString& pdfFile, const TJobTicket&)
{
    QFile in(pdfFile);
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(pdfFile, in.errorString()));
    QSaveFile out(Output);
    if (!out.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(Output, out.errorString()));
    QByteArray chunk;
    // Copies in 1 MiB chunks, so a large job is never held in memory whole.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            throw Exception(QStringLiteral("Cannot write %1: %2").arg(Output, out.errorString()));
    }
    // An empty read means either the end of the file or an error, so the error is checked after
    // the loop. On any failure the QSaveFile is destroyed without commit, which discards the
    // partial copy.
    if (in.error() != QFileDevice::NoError || !out.commit())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(Output, out.errorString()));
}
