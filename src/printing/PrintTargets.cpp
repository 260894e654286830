/*
 * Puts the system's printer backend and a built-in PDF-file backend behind one backend interface.
 * Destinations lists the system's destinations followed by the PDF entry, and every other call is
 * routed by comparing the destination with PdfName. The PDF backend holds the output file, which
 * SetOutputFile must set before Submit for the PDF entry.
 */
#include "printing/PrintTargets.h"

#include "base/Errors.h"

TPrintTargets::TPrintTargets(std::unique_ptr<IPrinterBackend> system)
    : System(std::move(system)), Pdf(QString())
{
}

bool TPrintTargets::IsPdf(const QString& destination)
{
    // The comparison ignores letter case, so "in pdf-datei drucken" also selects the file.
    return destination.compare(QLatin1String(PdfName), Qt::CaseInsensitive) == 0;
}

std::vector<TPrinterDestination> TPrintTargets::Destinations()
{
    std::vector<TPrinterDestination> list;
    // A null system adds nothing, but the PDF entry is still appended.
    if (System)
        list = System->Destinations();
    TPrinterDestination pdf;
    pdf.Name = QString::fromLatin1(PdfName);
    pdf.MakeAndModel = QStringLiteral("PDF");
    list.push_back(pdf);
    return list;
}

TPrinterCapabilities TPrintTargets::Capabilities(const QString& destination)
{
    // The PDF entry is asked under the file backend's own destination name, not under the listed
    // one.
    if (IsPdf(destination))
        return Pdf.Capabilities(QString::fromLatin1(TPdfFileBackend::DestinationName));
    if (!System)
        throw Exception(QStringLiteral("Unknown destination %1").arg(destination));
    return System->Capabilities(destination);
}

void TPrintTargets::Submit(const QString& destination, const QString& pdfFile,
                           const TJobTicket& ticket)
{
    if (!IsPdf(destination)) {
        if (!System)
            throw Exception(QStringLiteral("Unknown destination %1").arg(destination));
        System->Submit(destination, pdfFile, ticket);
        return;
    }
    // Checked here so that an unnamed file raises a readable message before the file backend is
    // called.
    if (Pdf.OutputFile().isEmpty())
        throw Exception(QStringLiteral("Es wurde keine PDF-Datei angegeben"));
    Pdf.Submit(QString::fromLatin1(TPdfFileBackend::DestinationName), pdfFile, ticket);
}

QString TPrintTargets::LastError() const
{
    // Only the system backend's error is reported; without a system the text is empty.
    return System ? System->LastError() : QString();
}

bool TPrintTargets::WritesFile(const QString& destination) const
{
    return IsPdf(destination);
}

void TPrintTargets::SetOutputFile(const QString& destination, const QString& file)
{
    if (IsPdf(destination))
        Pdf.SetOutputFile(file);
}

QString WithPdfSuffix(const QString& fileName)
{
    // For example "out" becomes "out.pdf", while "A.PDF" stays as it is.
    if (fileName.isEmpty() || fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QStringLiteral(".pdf");
}
