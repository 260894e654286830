// The calibration sheet printed into PDF files and read back with the
// poppler tools: where the red line, the ticks and the arrows land on the
// portrait page, and whether the two passes meet at the right number.
#include "printing/CalibrationSheet.h"
#include "printing/PdfFileBackend.h"
#include "printing/PrinterSupport.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>

namespace {

bool HaveTools()
{
    for (const char* tool : {"pdftoppm", "pdftotext"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool IsRed(QColor c) { return c.red() > 180 && c.green() < 100 && c.blue() < 100; }
bool IsDark(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
bool IsGrey(QColor c)
{
    return c.red() > 90 && c.red() < 190 && std::abs(c.red() - c.green()) < 12
           && std::abs(c.red() - c.blue()) < 12;
}

// A rendered part of the portrait page: rows from TopMm down.
struct TRendered {
    QImage Image;
    double PxPerMm = 10;
    double TopMm = 0;
};

// The mean row (in mm from the page's top) of the pixels in column xMm
// between y0Mm and y1Mm that match; with first, the top edge of the first.
template <class Match>
std::optional<double> RowOf(const TRendered& r, double xMm, double y0Mm, double y1Mm, Match match,
                            bool first = false)
{
    const int x = int(xMm * r.PxPerMm);
    double sum = 0;
    int n = 0;
    const int from = std::max(0, int((y0Mm - r.TopMm) * r.PxPerMm));
    const int to = std::min(r.Image.height(), int((y1Mm - r.TopMm) * r.PxPerMm));
    for (int y = from; y < to; ++y)
        if (match(r.Image.pixelColor(x, y))) {
            if (first)
                return r.TopMm + y / r.PxPerMm;
            sum += y + 0.5;
            ++n;
        }
    if (n == 0)
        return std::nullopt;
    return r.TopMm + sum / n / r.PxPerMm;
}

// The band around the fold at 50 pixels per millimetre, fine enough to
// tell ticks 0.1 mm apart.
constexpr int kFineDpi = 1270;
constexpr double kBandTop = 140;
constexpr double kBandHeight = 20;

class CalibrationSheetTest : public ::testing::Test {
protected:
    // One pass through a 1200-dpi PDF printer.
    QString PrintPass(int pass)
    {
        const QString pdf = Svc.TempPath(QStringLiteral("pass%1.pdf").arg(pass));
        TPrinterSupport support(std::make_unique<TPdfFileBackend>(pdf, 1200));
        EXPECT_TRUE(support.SelectPrinter(QString::fromLatin1(TPdfFileBackend::DestinationName)));
        support.SetPaperSizeMM(210, 297);
        PrintCalibrationPass(support, pass, QStringLiteral("Lumarbo"));
        return pdf;
    }
    // The whole page at 10 pixels per millimetre, or the band around the
    // fold at 50.
    TRendered Render(const QString& pdf, bool band)
    {
        TRendered r;
        r.PxPerMm = (band ? kFineDpi : 254) / 25.4;
        QStringList args = {QStringLiteral("-r"), QString::number(band ? kFineDpi : 254),
                            QStringLiteral("-png"), QStringLiteral("-singlefile")};
        if (band) {
            r.TopMm = kBandTop;
            args << QStringLiteral("-y") << QString::number(int(kBandTop * r.PxPerMm))
                 << QStringLiteral("-H") << QString::number(int(kBandHeight * r.PxPerMm))
                 << QStringLiteral("-W") << QString::number(int(210 * r.PxPerMm));
        }
        const QString base = pdf + (band ? QStringLiteral("-band") : QStringLiteral("-page"));
        RunTool(QStringLiteral("pdftoppm"), args << pdf << base);
        r.Image = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        return r;
    }
    static QString Text(const QString& pdf)
    {
        return RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    }
    TTestServices Svc;
};

TEST_F(CalibrationSheetTest, FirstPassTicksArrowsAndTexts)
{
    if (!HaveTools())
        GTEST_SKIP() << "poppler-utils are not installed";
    const QString pdf = PrintPass(1);
    const TRendered page = Render(pdf, false);
    ASSERT_EQ(page.Image.width(), 2100);
    ASSERT_NEAR(page.Image.height(), 2970, 1);
    const TRendered band = Render(pdf, true);
    ASSERT_FALSE(band.Image.isNull());

    // Tick n lies across the page, 148.5 + 0.1 (n - 1) mm from the top,
    // at 210 - 4 (n - 1) - 7 mm from the left edge (off its leader).
    for (int i : {0, 1, 12, 25, 49}) {
        SCOPED_TRACE(i);
        const std::optional<double> y = RowOf(band, 210 - 4 * i - 6, 143, 160, IsDark);
        ASSERT_TRUE(y);
        EXPECT_NEAR(*y, 148.5 + 0.1 * i, 0.03);
    }
    // The leaders run down the page from 143 mm to their tick, no further.
    EXPECT_NEAR(*RowOf(band, 210 - 7, 142, 160, IsDark, true), 143, 0.05);
    EXPECT_FALSE(RowOf(band, 210 - 7, 148.6, 160, IsDark));

    // Both arrows point at the top edge with their tips 12 mm below it.
    for (double x : {210 - 12 - 16.0, 210 - 166 - 16.0}) {
        const std::optional<double> tip = RowOf(page, x, 0, 60, IsGrey, true);
        ASSERT_TRUE(tip);
        EXPECT_NEAR(*tip, 12, 0.2) << x;
    }
    EXPECT_FALSE(RowOf(page, 105, 0, 297, IsRed));

    const QString words = Text(pdf).simplified();
    for (const char* w : {"Folirex", "Druckerjustage", "1.", "Bogen", "drucken", "13", "50"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(w))) << w << "\n" << words.toStdString();
}

TEST_F(CalibrationSheetTest, SecondPassWithAPrinterOffsetMeetsItsTick)
{
    if (!HaveTools())
        GTEST_SKIP() << "poppler-utils are not installed";
    const QString pdf1 = PrintPass(1);
    const QString pdf2 = PrintPass(2);
    const TRendered second = Render(pdf2, true);
    const std::optional<double> red = RowOf(second, 100, 140, 160, IsRed);
    ASSERT_TRUE(red);
    EXPECT_NEAR(*red, 148.5, 0.03);
    const QString text = Text(pdf2);
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("rote Linie")));
    EXPECT_TRUE(text.contains(QStringLiteral("2.")));

    // A borderless printer that puts its output 1.2 mm further down: the
    // sheet fed again shows the red line on tick 13.
    const auto overlay = [](TRendered sheet, const TRendered& pass2) {
        QPainter p(&sheet.Image);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.drawImage(0, int(std::lround(1.2 * sheet.PxPerMm)), pass2.Image);
        return sheet;
    };
    const TRendered sheet = overlay(Render(pdf1, true), second);
    const double line = *RowOf(sheet, 100, 0, 297, IsRed);
    int nearest = 0;
    double best = 1e9;
    for (int i = 0; i < 50; ++i) {
        const double tick = *RowOf(sheet, 210 - 4 * i - 6, 143, 160, IsDark);
        if (std::abs(tick - line) < best) {
            best = std::abs(tick - line);
            nearest = i + 1;
        }
    }
    EXPECT_EQ(nearest, 13);

    if (const char* dir = std::getenv("LUMARBO_SCREENSHOTS")) {
        const TRendered whole = overlay(Render(pdf1, false), Render(pdf2, false));
        whole.Image.scaled(whole.Image.size() / 3, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(QString::fromLocal8Bit(dir) + QStringLiteral("/calibration-sheet-both-passes.png"));
    }
}

TEST(CalibrationSheet, HintWrappingAlwaysAdvances)
{
    const struct {
        const char* Text;
        int Max;
        QStringList Lines;
    } cases[] = {
        {"", 0, {}},
        {"ab", 0, {"ab"}},
        {"Hinweis", 2, {"Hinweis"}},
        {"a b c", 1, {"a", "b", "c"}},
        {"eins zwei drei vier", 9, {"eins zwei", "drei vier"}},
        {"  eins   zwei ", 40, {"eins zwei"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(WrapToLength(QString::fromUtf8(c.Text), c.Max), c.Lines);
    }
}

} // namespace
