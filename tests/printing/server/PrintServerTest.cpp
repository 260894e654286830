// The printer support against a private print server with an IPP
// Everywhere printer that keeps every document it receives.
#include "../PrintFakes.h"
#include "PrintServerFixture.h"

#include "printing/CupsBackend.h"
#include "printing/PrintJob.h"
#include "printing/PrintPdf.h"
#include "printing/PrinterSupport.h"
#include "printing/ZadoveroPrinter.h"
#include "support/TestSupport.h"

#include <cups/cups.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

TEST_F(PrintServerTest, ListsTheQueueWithItsMakeLocationAndMedia)
{
    TCupsBackend backend;
    const std::vector<TPrinterDestination> dests = backend.Destinations();
    EXPECT_TRUE(backend.LastError().isEmpty()) << backend.LastError().toStdString();
    const auto it = std::find_if(dests.begin(), dests.end(),
                                 [](const TPrinterDestination& d) { return d.Name == kQueue; });
    ASSERT_NE(it, dests.end());
    EXPECT_TRUE(it->IsDefault);
    EXPECT_FALSE(it->MakeAndModel.isEmpty());
    EXPECT_EQ(it->Location, QStringLiteral("Pr\u00fcfstand"));
    EXPECT_EQ(it->Info, QStringLiteral("Fotodrucker zum Testen"));

    const TPrinterCapabilities caps = backend.Capabilities(kQueue);
    // has() looks for a medium with exactly this width, length and borderless flag. The first size
    // must be offered both ways, and the last must have no borderless variant.
    const auto has = [&](int w, int l, bool borderless) {
        return std::any_of(caps.Media.begin(), caps.Media.end(), [&](const TPrinterMedium& m) {
            return m.Width == w && m.Length == l && m.Borderless() == borderless;
        });
    };
    EXPECT_TRUE(has(21000, 29700, true));
    EXPECT_TRUE(has(21000, 29700, false));
    EXPECT_TRUE(has(10160, 15240, true));
    EXPECT_FALSE(has(14800, 21000, true));
    EXPECT_TRUE(caps.Color);
    EXPECT_GT(caps.MaxCopies, 1);
    EXPECT_NE(std::find(caps.Resolutions.begin(), caps.Resolutions.end(), 600), caps.Resolutions.end());
    // An unknown queue name must throw instead of yielding empty capabilities.
    EXPECT_THROW(backend.Capabilities(QStringLiteral("Gibtsnicht")), Exception);
}

TEST_F(PrintServerTest, PrintsABorderlessBookAndAnAbortedJobSendsNothing)
{
    TPrinterSupport support(std::make_unique<TCupsBackend>());
    // The name is given in lower case, so selection must find the queue regardless of case.
    ASSERT_TRUE(support.SelectPrinter(kQueue.toLower()));
    // Counts are taken first because the server may keep jobs and documents from earlier tests;
    // every check below is relative to them.
    const int jobsBefore = JobCount();
    const int documentsBefore = int(Received().size());

    TFBDocument doc;
    MakeA5Book(doc);
    // Four book pages are expected to reach the printer as two pages of the sent PDF, as the
    // pdfinfo check below tests.
    for (int i = 0; i < 4; ++i)
        ColourFrame(AddPage(doc), 74.25f, 105, 100, 100, QColor(220, 30, 30));
    TBatchPrintUi ui;
    TZadoveroPrinter printer(doc, support, ui);
    ASSERT_EQ(printer.Print(), TPrintResult::Printed) << ui.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(support.DeviceSettings().Borderless);

    const QStringList documents = WaitForDocuments(documentsBefore + 1);
    ASSERT_EQ(documents.size(), documentsBefore + 1);
    const QString arrived = QDir(Spool).filePath(documents.last());
    // Without pdfinfo installed only the page checks are left out; the job checks below still run.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {arrived});
        p.waitForFinished(30000);
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        // pdfinfo pads its labels with spaces, so the spacing is part of the match.
        EXPECT_TRUE(info.contains(QStringLiteral("Pages:           2"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts"))) << info.toStdString();
    }
    // Our pages already have the paper's size; the server must not fit
    // them to the printable area, and gets the borderless medium.
    const int job = JobCount() > jobsBefore ? [] {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "LumarboFoto", 0, CUPS_WHICHJOBS_ALL);
        int id = 0;
        for (int i = 0; i < n; ++i)
            id = std::max(id, jobs[i].id);
        cupsFreeJobs(n, jobs);
        return id;
    }() : 0;
    ASSERT_GT(job, 0);
    EXPECT_EQ(JobAttribute(job, "print-scaling"), QStringLiteral("none"));
    EXPECT_TRUE(JobAttribute(job, "media-col").contains(QStringLiteral("media-bottom-margin=0")))
        << JobAttribute(job, "media-col").toStdString();

    // An aborted job reaches neither the server nor the printer.
    const int jobsAfterPrint = JobCount();
    auto aborted = support.StartJob(QStringLiteral("Abgebrochen"));
    aborted->Context().SetBrushColor(0x0000FF);
    aborted->Context().Rectangle(0, 0, 500, 500);
    aborted->NewSheet();
    // The job already has a drawn, finished sheet when it is aborted, so this covers a job with
    // content rather than an empty one.
    aborted->Abort();
    // The pause gives a wrongly sent job time to appear in the job count and the spool.
    QThread::msleep(500);
    EXPECT_EQ(JobCount(), jobsAfterPrint);
    EXPECT_EQ(Received().size(), documents.size());
}

} // namespace
