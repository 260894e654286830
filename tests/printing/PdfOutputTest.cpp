// Printing a saved project into a PDF file, checked with the poppler tools
// as another program would read it.
#include "PrintFakes.h"

#include "i18n/Localizer.h"
#include "printing/PrintPdf.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

const QColor kRed(220, 30, 30);
const QColor kBlue(30, 30, 220);

// The tools are in the development packages; CI must have them.
#define NEED_TOOL(name)                                                                       \
    do {                                                                                      \
        if (QStandardPaths::findExecutable(QStringLiteral(name)).isEmpty()) {                 \
            if (qEnvironmentVariableIsSet("CI"))                                              \
                FAIL() << name " is missing (poppler-utils)";                                \
            GTEST_SKIP() << name " is not installed (poppler-utils)";                         \
        }                                                                                     \
    } while (0)

// Waits up to a minute and returns only standard output as UTF-8. A program that fails to start or
// runs too long gives whatever was read, possibly nothing, so callers check the contents.
QString Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PdfOutputTest : public ::testing::Test {
protected:
    // An A5 borderless book of two pages, left red and right blue; or a
    // 10x15 print.
    QString SaveProject(bool book)
    {
        TFBDocument doc;
        doc.PicturesHaveShadows = false;
        // Each book page is covered by a single frame of 148.5 by 210 mm centred on it, so each
        // page is one solid colour.
        if (book) {
            MakeA5Book(doc);
            for (const QColor& c : {kRed, kBlue})
                ColourFrame(AddPage(doc), 74.25f, 105, 148.5f, 210, c);
        } else {
            // The print is 101.6 by 152.4 mm (4 by 6 inches). A paper size of -1 goes with
            // explicit paper width and height.
            doc.DocType = 0;
            doc.PageWidth = 101.6f;
            doc.PageHeight = 152.4f;
            doc.PrintSetting = 3;
            doc.PrintBorderless = true;
            doc.PrintPaperSize = -1;
            doc.PrintPaperWidth = 101.6f;
            doc.PrintPaperHeight = 152.4f;
            ColourFrame(AddPage(doc), 50.8f, 76.2f, 60, 60, kRed);
        }
        // PrintProjectAsPdf takes a project path, so the document is saved to a temporary file
        // first.
        const QString file = Svc.TempPath(QStringLiteral("project.tpb"));
        doc.SaveToFile(file);
        return file;
    }

    TTestServices Svc;
};

TEST_F(PdfOutputTest, BookPrintsOneA4SheetWithPicturesAt300Ppi)
{
    NEED_TOOL("pdfinfo");
    NEED_TOOL("pdfimages");
    NEED_TOOL("pdftoppm");
    const QString out = Svc.TempPath(QStringLiteral("book.pdf"));
    QString message;
    // Status 0 means success; otherwise message holds the reason and is printed with the failure.
    ASSERT_EQ(PrintProjectAsPdf(SaveProject(true), out, 1200, message), 0) << message.toStdString();

    const QString info = Tool(QStringLiteral("pdfinfo"), {out});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // 595 x 842 points is A4 at 72 points per inch, so both book pages share one A4 sheet.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts"))) << info.toStdString();

    // Every composed picture at 1200 / 4 dpi.
    const QStringList rows = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), out})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                 .mid(2);
    // pdfimages -list prints two header lines, which mid(2) drops. In each row, column 8 is the
    // encoding and column 12 the horizontal ppi, so 14 columns are needed; 1200 dpi reduced by 4
    // gives 300.
    ASSERT_FALSE(rows.isEmpty());
    for (const QString& row : rows) {
        const QStringList cols = row.simplified().split(QLatin1Char(' '));
        ASSERT_GE(cols.size(), 14) << row.toStdString();
        EXPECT_EQ(cols[12], QStringLiteral("300")) << row.toStdString();
        EXPECT_EQ(cols[8], QStringLiteral("jpeg")) << row.toStdString();
    }

    // With -singlefile pdftoppm writes the one page to the given prefix plus ".png", at 30 dpi.
    const QString png = Svc.TempPath(QStringLiteral("sheet"));
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), out, png});
    QImage sheet(png + QStringLiteral(".png"));
    ASSERT_FALSE(sheet.isNull());
    // px turns millimetres into pixels at 30 dpi. The point at 230 mm lies in the sheet's lower
    // half, where the left (red) page lands; the point at 70 mm lies in the upper half, where the
    // right (blue) page lands.
    const double px = 30 / 25.4;
    EXPECT_TRUE(Near(sheet.pixelColor(int(105 * px), int(230 * px)), kRed));
    EXPECT_TRUE(Near(sheet.pixelColor(int(105 * px), int(70 * px)), kBlue));
}

TEST_F(PdfOutputTest, PostcardGetsItsExactPaperAt720Dpi)
{
    NEED_TOOL("pdfinfo");
    NEED_TOOL("pdfimages");
    const QString out = Svc.TempPath(QStringLiteral("card.pdf"));
    QString message;
    ASSERT_EQ(PrintProjectAsPdf(SaveProject(false), out, 720, message), 0) << message.toStdString();
    const QString info = Tool(QStringLiteral("pdfinfo"), {out});
    // 288 x 432 points is exactly 4 x 6 inches. At 720 dpi the reduction of 2 gives 360 ppi for
    // the single picture.
    EXPECT_TRUE(info.contains(QStringLiteral("288 x 432 pts"))) << info.toStdString();
    const QStringList rows = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), out})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                 .mid(2);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].simplified().split(QLatin1Char(' '))[12], QStringLiteral("360"));
}

TEST_F(PdfOutputTest, FailuresKeepAnExistingFileAndGiveAStatus)
{
    // The file already holds "old" so the test can show that none of the failing calls below
    // replaces it.
    const QString out = Svc.TempPath(QStringLiteral("keep.pdf"));
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString message;
    // A missing project gives status 1. A project whose only page is empty gives 2 with the German
    // "nothing to print" message, and so does a resolution of 5 dpi.
    EXPECT_EQ(PrintProjectAsPdf(Svc.TempPath(QStringLiteral("missing.tpb")), out, 1200, message), 1);
    TFBDocument empty;
    AddPage(empty);
    const QString emptyFile = Svc.TempPath(QStringLiteral("empty.tpb"));
    empty.SaveToFile(emptyFile);
    EXPECT_EQ(PrintProjectAsPdf(emptyFile, out, 1200, message), 2);
    EXPECT_EQ(message, QStringLiteral("Es sind keine Elemente zum Drucken vorhanden."));
    EXPECT_EQ(PrintProjectAsPdf(SaveProject(true), out, 5, message), 2);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

} // namespace
