/*
 * Renders a job into a temporary PDF and hands it to a backend. The constructor builds the ticket
 * from the settings, opens the temporary file, sets up the PDF writer with an exact page size and
 * no margins, and starts the draw context. Callers draw through Context(), add sheets with
 * NewSheet(), then call End() to submit. Abort() or the destructor discards the job instead.
 * Finish releases the context, the writer and the file in that order and fires OnFinished once.
 */
#include "printing/PrintJob.h"

#include "base/Errors.h"
#include "graphics/PrinterDrawContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <chrono>
#include <future>

// Uses the settings' DPI first, then the front of the capabilities list (the CUPS backend puts the
// default there), then 300.
int JobResolution(const TDeviceSettings& settings, const TPrinterCapabilities& capabilities)
{
    if (settings.Dpi > 0)
        return settings.Dpi;
    if (!capabilities.Resolutions.empty() && capabilities.Resolutions.front() > 0)
        return capabilities.Resolutions.front();
    return 300;
}

TPrintJob::TPrintJob(IPrinterBackend& backend, const QString& destination,
                     const TDeviceSettings& settings, const TPrinterCapabilities& capabilities,
                     const QString& title)
    : Backend(backend), Destination(destination), Dpi(JobResolution(settings, capabilities)),
      FOffsetX(capabilities.OffsetX), FOffsetY(capabilities.OffsetY)
{
    Ticket.Title = title;
    Ticket.Media = settings.Media;
    Ticket.Width = settings.PaperWidth;
    Ticket.Length = settings.PaperLength;
    Ticket.Borderless = settings.Borderless;
    Ticket.Copies = settings.Copies;
    Ticket.Color = settings.Color;
    Ticket.Duplex = settings.Duplex;
    Ticket.Dpi = settings.Dpi;
    Ticket.Options = settings.Options;

    // QTemporaryFile replaces the XXXXXX and removes the file when File is reset.
    File = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("lumarbo-XXXXXX.pdf")));
    if (!File->open())
        throw Exception(QStringLiteral("Die Druckdatei kann nicht angelegt werden: %1")
                            .arg(File->errorString()));
    Writer = std::make_unique<QPdfWriter>(File.get());
    Writer->setTitle(title);
    Writer->setCreator(QStringLiteral("Lumarbo"));
    Writer->setResolution(Dpi);
    // Converts hundredths to millimetres; for example, 10160 gives 101.6. A size of 0 falls back
    // to 210 × 297 mm.
    const double w = settings.PaperWidth > 0 ? settings.PaperWidth / 100.0 : 210.0;
    const double h = settings.PaperLength > 0 ? settings.PaperLength / 100.0 : 297.0;
    // Exact size: a fuzzy match would turn 148.5 x 210 into A5 and move
    // the fold of every book by half a millimetre.
    const QPageSize size(QSizeF(w, h), QPageSize::Millimeter, settings.PaperName,
                         QPageSize::ExactMatch);
    Writer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
    FContext = std::make_unique<TPrinterDrawContext>(Writer.get());
    // Begun now, so the first sheet exists even when nothing is drawn on it.
    FContext->GetHandle();
}

TPrintJob::~TPrintJob()
{
    // A job never ended or aborted is discarded, and OnFinished still fires.
    if (!Done)
        Abort();
}

TPrinterDrawContext& TPrintJob::Context()
{
    if (!FContext)
        throw Exception(QStringLiteral("Der Druckauftrag ist beendet"));
    return *FContext;
}

void TPrintJob::NewSheet()
{
    if (!Context().NewPage())
        throw Exception(QStringLiteral("Die Druckseite kann nicht begonnen werden"));
    // Counts the sheets added after the first one, which the constructor already began.
    ++FSheets;
}

QString TPrintJob::FileName() const
{
    return File ? File->fileName() : QString();
}

void TPrintJob::Finish()
{
    // The context must go before the writer and the writer before the file, so painting ends
    // before the PDF device and its file close.
    FContext.reset();
    Writer.reset();
    File.reset();
    if (!Done) {
        // Done is set before the callback, so a Finish reached from inside OnFinished does not
        // fire it again.
        Done = true;
        if (OnFinished)
            OnFinished();
    }
}

void TPrintJob::Abort()
{
    Finish();
}

void TPrintJob::End()
{
    // After End or Abort, Context() throws.
    if (Done)
        return;
    // Ending the painter writes the PDF's trailer.
    FContext.reset();
    Writer.reset();
    if (!File->flush()) {
        Finish();
        throw Exception(QStringLiteral("Die Druckdatei kann nicht geschrieben werden"));
    }
    const QString path = File->fileName();
    // Submit runs on a worker thread while this thread keeps handling non-input events every 20
    // ms. The lambda uses this, which stays valid because End waits for the worker to finish.
    auto submitted = std::async(std::launch::async,
                                [this, path] { Backend.Submit(Destination, path, Ticket); });
    while (submitted.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    try {
        // get rethrows the worker's exception. Finish removes the temporary file and fires
        // OnFinished before the exception propagates.
        submitted.get();
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}
