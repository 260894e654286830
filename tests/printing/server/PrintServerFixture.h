/*
 * Tests derived from PrintServerTest find the server through the directory named by
 * PRINTSERVER_DIR. SetUp reads the env file there, exports CUPS_SERVER so CUPS calls made later in
 * the process go to that server, and keeps the spool directory. Received and WaitForDocuments poll
 * that directory for PDFs. JobCount and JobAttribute ask the server over IPP about the queue's
 * jobs. Without the env file the test is skipped, or fails when CI is set.
 */
#pragma once

// The private print server the CTest fixture starts (printserver.sh): the
// test reads where it listens and where its printer keeps the documents.

#include "support/TestSupport.h"

#include <cups/cups.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace printtest {

// The queue every test looks up on the server; JobCount counts only its jobs.
inline const QString kQueue = QStringLiteral("LumarboFoto");

class PrintServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString dir = qEnvironmentVariable("PRINTSERVER_DIR");
        QFile skip(dir + QStringLiteral("/skip"));
        QFile env(dir + QStringLiteral("/env"));
        // An empty variable or an unreadable env file means the server is absent. If the skip file
        // is readable, its text replaces the generic reason.
        if (dir.isEmpty() || !env.open(QIODevice::ReadOnly)) {
            QString why = QStringLiteral("no print server (run through ctest)");
            if (skip.open(QIODevice::ReadOnly))
                why = QString::fromUtf8(skip.readAll()).trimmed();
            // CI has root and the packages: there the test must run.
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << why.toStdString();
            // FAIL() and GTEST_SKIP() both return from SetUp, so the parsing below runs only with
            // env open.
            GTEST_SKIP() << why.toStdString();
        }
        // Lines have the form KEY=value. mid(12) and mid(14) cut exactly the 12-character
        // "CUPS_SERVER=" and the 14-character "PRINTER_SPOOL=" prefixes, and any other line is
        // ignored.
        for (const QByteArray& line : env.readAll().split('\n')) {
            if (line.startsWith("CUPS_SERVER="))
                qputenv("CUPS_SERVER", line.mid(12));
            else if (line.startsWith("PRINTER_SPOOL="))
                Spool = QString::fromUtf8(line.mid(14));
        }
    }

    QStringList Received() const
    {
        return QDir(Spool).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }

    // Waits until the printer has more documents than before.
    QStringList WaitForDocuments(int count) const
    {
        QElapsedTimer t;
        t.start();
        while (Received().size() < count && t.elapsed() < 20000)
            QThread::msleep(100);
        return Received();
    }

    static int JobCount()
    {
        cups_job_t* jobs = nullptr;
        // Only the count is needed, so the job array is freed at once. CUPS_WHICHJOBS_ALL counts
        // finished jobs as well as pending ones.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue.toUtf8().constData(), 0,
                                   CUPS_WHICHJOBS_ALL);
        cupsFreeJobs(n, jobs);
        return n;
    }

    // A job attribute as the server recorded it.
    static QString JobAttribute(int job, const char* name)
    {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const QByteArray uri = QStringLiteral("ipp://localhost/jobs/%1").arg(job).toUtf8();
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
        // The job is addressed by its job-uri; cupsDoRequest consumes the request, so only the
        // response is deleted. A missing attribute gives an empty string.
        ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        QString value;
        if (ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
            char text[256];
            // ippAttributeString renders any value as text, including a collection such as
            // media-col as name=value members, and cuts it to the 256-byte buffer.
            ippAttributeString(attr, text, sizeof text);
            value = QString::fromUtf8(text);
        }
        ippDelete(response);
        return value;
    }

    TTestServices Svc;
    QString Spool;
};

} // namespace printtest
