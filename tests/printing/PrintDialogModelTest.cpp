// The print dialog's printer group, layout and sheet pictures without
// widgets, and the PDF entry among the printers.
#include "PrintFakes.h"

#include "base/Colors.h"
#include "printing/PrintDialogModel.h"
#include "printing/PrintPreview.h"
#include "printing/PrintRange.h"
#include "printing/PrintTargets.h"
#include "printing/PrinterSupport.h"
#include "printing/ZadoveroPrinter.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace printtest;

namespace {

const QString kPdf = QString::fromLatin1(TPrintTargets::PdfName);
const QString kLaser = QStringLiteral("B\u00fcro\\Laser");

class PrinterGroupTest : public ::testing::Test {
protected:
    PrinterGroupTest()
    {
        auto backend = std::make_unique<TFakeBackend>();
        Backend = backend.get();
        Backend->Dests.push_back({kLaser, QStringLiteral("Laser 9"), QString(), QString(), false,
                                  QStringLiteral("usb://Laser/9")});
        Support = std::make_unique<TPrinterSupport>(std::make_unique<TPrintTargets>(std::move(backend)));
    }

    TTestServices Svc;
    TFakeBackend* Backend = nullptr;
    std::unique_ptr<TPrinterSupport> Support;
};

TEST_F(PrinterGroupTest, PdfEntryFollowsThePrintersAndStandsAloneWithoutASystem)
{
    std::vector<QString> names;
    for (const TPrinterDestination& d : Support->Printers())
        names.push_back(d.Name);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Foto/2"), QStringLiteral("Office"), kLaser, kPdf}));
    // The system's default wins over the PDF entry.
    ASSERT_TRUE(Support->SelectDefaultPrinter());
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Office"));

    TPrinterSupport alone(std::make_unique<TPrintTargets>(nullptr));
    ASSERT_EQ(alone.Printers().size(), 1u);
    ASSERT_TRUE(alone.SelectDefaultPrinter());
    EXPECT_EQ(alone.PrinterName(), kPdf);
    EXPECT_TRUE(alone.Backend().WritesFile(kPdf));
    EXPECT_FALSE(Support->Backend().WritesFile(QStringLiteral("Office")));
    // One copy per job: copies are repeated pages, never a printer count.
    EXPECT_EQ(alone.MaxCopies(), 1);
}

TEST_F(PrinterGroupTest, PdfSubmissionNeedsAFileAndLeavesAnExistingOneOnFailure)
{
    TPrintTargets targets(nullptr);
    EXPECT_THROW(targets.Submit(kPdf, Svc.TempPath(QStringLiteral("in.pdf")), {}), Exception);

    const QString target = Svc.TempPath(QStringLiteral("album.pdf"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF old");
    }
    targets.SetOutputFile(kPdf, target);
    EXPECT_THROW(targets.Submit(kPdf, Svc.TempPath(QStringLiteral("missing.pdf")), {}), Exception);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF old"));
}

TEST(PrintTargets, PdfSuffixIsAddedOnce)
{
    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"/tmp/album", "/tmp/album.pdf"},
        {"/tmp/album.pdf", "/tmp/album.pdf"},
        {"/tmp/album.PDF", "/tmp/album.PDF"},
        {"/tmp/album.pdf.bak", "/tmp/album.pdf.bak.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithPdfSuffix(QString::fromUtf8(c.typed)), QString::fromUtf8(c.expected)) << c.typed;
}

TEST_F(PrinterGroupTest, ChangingThePrinterKeepsThePaperAndReloadsItsShift)
{
    const QString key = PrintSettingKey(5);
    StoreShift(key, QStringLiteral("Foto/2"), 0.7f);
    StoreShift(key, kLaser, -2.5f);
    ASSERT_TRUE(Support->SelectPrinter(QStringLiteral("Office")));
    ASSERT_TRUE(Support->SetPaperByCode(11)); // A5
    float shift = -1.2f;

    ASSERT_TRUE(ChangePrinter(*Support, QStringLiteral("Foto/2"), key, shift));
    EXPECT_FLOAT_EQ(shift, 0.7f);
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Foto/2"));
    EXPECT_EQ(Support->DeviceSettings().PaperWidth, 14800);
    EXPECT_EQ(Support->DeviceSettings().PaperCode, 11);
    EXPECT_EQ(PrinterLabels(*Support).Type, QStringLiteral("Fotodrucker 2000"));
    EXPECT_EQ(PrinterLabels(*Support).Place, QStringLiteral("Flur"));

    ASSERT_TRUE(ChangePrinter(*Support, kLaser, key, shift));
    EXPECT_FLOAT_EQ(shift, -2.5f);
    // Without a location the labels name the device.
    EXPECT_EQ(PrinterLabels(*Support).Place, QStringLiteral("usb://Laser/9"));

    // Nothing stored: the shift stays.
    ASSERT_TRUE(ChangePrinter(*Support, QStringLiteral("Office"), key, shift));
    EXPECT_FLOAT_EQ(shift, -2.5f);
    EXPECT_FALSE(ChangePrinter(*Support, QStringLiteral("Gone"), key, shift));
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Office"));
}

TEST_F(PrinterGroupTest, RestoreBringsBackTheFirstPrinterWithItsOwnRecord)
{
    ASSERT_TRUE(Support->SelectPrinter(QStringLiteral("Foto/2")));
    TDeviceSettings own = Support->DeviceSettings();
    own.Dpi = 600;
    own.SetOption(QStringLiteral("print-quality"), QStringLiteral("high"));
    Support->SetDeviceSettings(own);
    const TPrinterSnapshot kept = KeepPrinter(*Support);

    float shift = -1.2f;
    ASSERT_TRUE(ChangePrinter(*Support, QStringLiteral("Office"), QString(), shift));
    TDeviceSettings other = Support->DeviceSettings();
    other.Dpi = 300;
    Support->SetDeviceSettings(other);
    RestorePrinter(*Support, kept);
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Foto/2"));
    EXPECT_EQ(Support->DeviceSettings(), own);
}

TEST(PrintDialogLayout, WithoutHintEverythingBelowMovesUpAndTheDialogShrinks)
{
    const TPrintDialogLayout with = PrintDialogLayout(true);
    const TPrintDialogLayout without = PrintDialogLayout(false);
    EXPECT_EQ(with.Client, QSize(509, 422));
    const int distance = with.Range.top() - with.Hint.top();
    ASSERT_GT(distance, 0);
    EXPECT_TRUE(without.Hint.isEmpty());
    EXPECT_EQ(without.Client.height(), 422 - distance);
    EXPECT_EQ(without.Printer, with.Printer);
    for (auto member : {&TPrintDialogLayout::Range, &TPrintDialogLayout::Copies,
                        &TPrintDialogLayout::FoldButton, &TPrintDialogLayout::Ok,
                        &TPrintDialogLayout::Cancel})
        EXPECT_EQ(without.*member, (with.*member).translated(0, -distance));
    // The range group has the copies group's height; the frame lies two
    // pixels outside the button and is two pixels wide.
    EXPECT_EQ(with.Range.height(), with.Copies.height());
    EXPECT_EQ(with.FoldFrame, with.FoldButton.adjusted(-4, -4, 4, 4));
    // Nothing runs off the bottom.
    for (const TPrintDialogLayout& l : {with, without, PrintDialogLayout(true, true)})
        EXPECT_LE(l.Ok.bottom(), l.Client.height());
    EXPECT_LT(PrintDialogLayout(true, true).Client.height(), without.Client.height());
}

// A book of A5 pages on A4 paper: a red square in the top-left corner of
// the left page, a blue one in that of the right page.
class PreviewCellTest : public ::testing::Test {
protected:
    PreviewCellTest()
    {
        MakeA5Book(Doc);
        Doc.PrintPaperWidth = 210;
        Doc.PrintPaperHeight = 297;
        for (int i = 0; i < 9; ++i)
            AddPage(Doc);
        ColourFrame(Doc.Pages.Items(0), 20, 20, 40, 40, Qt::red);
        ColourFrame(Doc.Pages.Items(1), 20, 20, 40, 40, Qt::blue);
        ColourFrame(Doc.Pages.Items(8), 20, 20, 40, 40, Qt::red);
    }

    // The cell pixel of a paper point, from the picture area's centre.
    QPoint At(float x, float y) const
    {
        const TPreviewCell cell = PreviewCell(0, kHeight);
        const float s = PreviewScale(cell.Picture, 210, 297);
        const QPointF c = QRectF(cell.Picture).center();
        return QPoint(int(c.x() + (x - 105) * s), int(c.y() + (y - 148.5f) * s));
    }

    static constexpr int kHeight = 200;
    TTestServices Svc;
    TFBDocument Doc;
};

TEST_F(PreviewCellTest, BookPagesLieTurnedAsOnThePrintedSheet)
{
    const QImage cell = RenderPreviewCell(Doc, 0, kHeight, false);
    ASSERT_EQ(cell.size(), QSize(200, kHeight));
    // The left page's top-left corner lands at the paper's bottom-left,
    // the right page's just below the middle; a page drawn unturned would
    // put red at the paper's top-left.
    EXPECT_TRUE(Near(cell.pixelColor(At(20, 277)), Qt::red));
    EXPECT_TRUE(Near(cell.pixelColor(At(20, 128.5f)), Qt::blue));
    EXPECT_TRUE(Near(cell.pixelColor(At(20, 20)), Qt::white));
    EXPECT_TRUE(Near(cell.pixelColor(2, 2), Qt::white));
    // The silver outline on the paper's edge.
    const QPoint corner = At(0, 0);
    bool silver = false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            silver = silver || Near(cell.pixelColor(corner + QPoint(dx, dy)), ToQColor(clSilver), 20);
    EXPECT_TRUE(silver);

    // The ninth page shares its sheet with nobody: its half is drawn, the
    // other stays white.
    const QImage last = RenderPreviewCell(Doc, 4, kHeight, true);
    EXPECT_TRUE(Near(last.pixelColor(At(20, 277)), Qt::red));
    EXPECT_TRUE(Near(last.pixelColor(At(20, 128.5f)), Qt::white));
    // The current sheet's cell is light grey.
    EXPECT_EQ(last.pixelColor(2, 2), QColor(0xF0, 0xF0, 0xF0));
}

TEST_F(PreviewCellTest, HighDensityCellsKeepTheLayout)
{
    const QImage cell = RenderPreviewCell(Doc, 0, kHeight, false, 2);
    EXPECT_EQ(cell.size(), QSize(400, 2 * kHeight));
    EXPECT_EQ(cell.devicePixelRatio(), 2);
    EXPECT_TRUE(Near(cell.pixelColor(At(20, 277) * 2), Qt::red));
}

TEST_F(PreviewCellTest, PaperThatCannotBeDrawnLeavesAnEmptyCell)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float w, h;
    } cases[] = {{0, 297}, {210, 0}, {-210, 297}, {nan, 297}, {210, inf}};
    for (const auto& c : cases) {
        Doc.PrintPaperWidth = c.w;
        Doc.PrintPaperHeight = c.h;
        const QImage cell = RenderPreviewCell(Doc, 0, kHeight, false);
        bool plain = true;
        for (int y = 0; y < cell.height() && plain; y += 3)
            for (int x = 0; x < cell.width() && plain; x += 3)
                plain = cell.pixel(x, y) == cell.pixel(0, 0);
        EXPECT_TRUE(plain) << c.w << " x " << c.h;
    }
}

TEST_F(PreviewCellTest, SinglePagesAndDoubleSidedSheets)
{
    // Single pages: page k on sheet k, unturned.
    Doc.DocType = 0;
    EXPECT_TRUE(Near(RenderPreviewCell(Doc, 0, kHeight, false).pixelColor(At(20, 20)), Qt::red));
    // Double-sided products show blank paper.
    Doc.DocType = 2;
    EXPECT_TRUE(Near(RenderPreviewCell(Doc, 0, kHeight, false).pixelColor(At(20, 20)), Qt::white));
}

} // namespace
