// Where pages land on the sheet: 300-dpi sheets as pictures, pages marked
// with coloured frames.
#include "PrintFakes.h"

#include "printing/PrinterSupport.h"
#include "printing/ZadoveroPrinter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace printtest;

namespace {

const QColor kRed(220, 30, 30);
const QColor kBlue(30, 30, 220);
const QColor kGreen(30, 200, 30);
const QColor kWhite(255, 255, 255);

class ImpositionTest : public ::testing::Test {
protected:
    ImpositionTest() : Support(std::make_unique<TFakeBackend>()) { Support.SelectDefaultPrinter(); }

    // Prints the document through the engine's job steps onto raster
    // sheets of the given paper.
    TRasterJob& Run(float paperW, float paperH, int offX = 0, int offY = 0, float shift = -1.2f)
    {
        TZadoveroPrinter printer(Doc, Support, Ui);
        printer.FromPage = 0;
        printer.ToPage = Doc.Pages.Count() - 1;
        printer.SelectedPages.assign(std::size_t(Doc.Pages.Count()), true);
        printer.RandlosverschiebungY = shift;
        // The engine frees its job; the sheets stay with the test.
        printer.JobFactory = [&, paperW, paperH, offX, offY](const QString&) {
            Kept = std::make_unique<TRasterJob>(paperW, paperH, 300, offX, offY);
            return std::unique_ptr<IPrintJob>(new TForward(*Kept));
        };
        Result = printer.PrintJob();
        if (qEnvironmentVariableIsSet("PRINTTEST_DUMP"))
            for (std::size_t i = 0; i < Kept->Sheets.size(); ++i)
                Kept->Sheets[i]->save(QStringLiteral("/tmp/sheet%1.png").arg(i));
        return *Kept;
    }

    // A page filled red with a green band along its top edge.
    TFBPage* MarkedPage(QColor fill = kRed)
    {
        TFBPage* page = AddPage(Doc);
        ColourFrame(page, Doc.PageWidth / 2, Doc.PageHeight / 2, Doc.PageWidth, Doc.PageHeight, fill);
        ColourFrame(page, Doc.PageWidth / 2, 10, Doc.PageWidth, 20, kGreen);
        return page;
    }

    void Product(int setting, int docType, float w, float h, bool borderless)
    {
        Doc.PrintSetting = std::uint8_t(setting);
        Doc.DocType = std::uint8_t(docType);
        Doc.PageWidth = w;
        Doc.PageHeight = h;
        Doc.PrintBorderless = borderless;
        Doc.PicturesHaveShadows = false;
    }

    // Where, going down the sheet at x between from and to mm, the colour
    // above gives way to the colour below: in sheet pixels, the middle of
    // any row of neither (picture edges are sampled to half a source pixel).
    static double Edge(const TRasterJob& job, int sheet, float xMm, float fromMm, float toMm,
                       QColor above, QColor below)
    {
        const QImage& img = *job.Sheets[std::size_t(sheet)];
        const int x = int(xMm * 300 / 25.4f) - job.OffsetX();
        int lastAbove = -1;
        for (int y = int(fromMm * 300 / 25.4f); y < int(toMm * 300 / 25.4f); ++y) {
            const QColor c = img.pixelColor(x, y - job.OffsetY());
            if (Near(c, above, 30))
                lastAbove = y;
            else if (Near(c, below, 30) && lastAbove >= 0)
                return (lastAbove + 1 + y) / 2.0;
        }
        return -1;
    }

    // Forwards to a job the test keeps after the engine frees its own.
    class TForward : public IPrintJob {
    public:
        explicit TForward(TRasterJob& j) : J(j) {}
        TPrinterDrawContext& Context() override { return J.Context(); }
        int DpiX() const override { return J.DpiX(); }
        int DpiY() const override { return J.DpiY(); }
        int OffsetX() const override { return J.OffsetX(); }
        int OffsetY() const override { return J.OffsetY(); }
        void NewSheet() override { J.NewSheet(); }
        void Abort() override { J.Abort(); }
        void End() override { J.End(); }

    private:
        TRasterJob& J;
    };

    TTestServices Svc;
    TFBDocument Doc;
    TPrinterSupport Support;
    TFakeUi Ui;
    std::unique_ptr<TRasterJob> Kept;
    TPrintResult Result = TPrintResult::Failed;
};

TEST_F(ImpositionTest, BorderlessBookSpreadIsTurnedWithTheFoldAtPageWidthPlusShift)
{
    for (const float shift : {-1.2f, 0.0f, 2.0f}) {
        SCOPED_TRACE(shift);
        Doc.Pages.Clear();
        Product(5, 1, 148.5f, 210, true);
        MarkedPage(kRed);
        MarkedPage(kBlue);
        TRasterJob& job = Run(210, 297, 0, 0, shift);
        ASSERT_EQ(Result, TPrintResult::Printed);
        ASSERT_EQ(job.Sheets.size(), 1u);
        EXPECT_TRUE(job.Ended);
        // Left page in the lower half, right page in the upper half.
        EXPECT_TRUE(Near(job.At(0, 105, 230), kRed));
        EXPECT_TRUE(Near(job.At(0, 105, 70), kBlue));
        // Page tops face the sheet's left edge.
        EXPECT_TRUE(Near(job.At(0, 10, 230), kGreen));
        EXPECT_TRUE(Near(job.At(0, 10, 70), kGreen));
        EXPECT_TRUE(Near(job.At(0, 200, 230), kRed));
        // The edge between the pages lies on the fold plus the shift.
        const double fold = (148.5 + shift) * 300 / 25.4;
        EXPECT_NEAR(Edge(job, 0, 105, 140, 160, kBlue, kRed), fold, 1.0);
    }
}

TEST_F(ImpositionTest, ShiftAppliesToBorderlessBooksOnly)
{
    Product(6, 1, 148.5f, 210, false);
    MarkedPage(kRed);
    MarkedPage(kBlue);
    TRasterJob& job = Run(210, 297, 0, 0, 2.0f);
    EXPECT_NEAR(Edge(job, 0, 105, 140, 160, kBlue, kRed), 148.5 * 300 / 25.4, 1.0);
}

struct TSingleCase {
    int Setting;
    float PageW, PageH, PaperW, PaperH;
    // Where the page's top band and a point of the page's lower part land.
    float BandX, BandY, BodyX, BodyY;
    // A sheet point that stays empty, if any.
    float EmptyX, EmptyY;
};

TEST_F(ImpositionTest, SinglePagesLandUprightOrUpsideDownByProduct)
{
    const TSingleCase cases[] = {
        {9, 210, 297, 210, 297, 105, 10, 105, 287, -1, -1},    // A4 upright
        {7, 210, 297, 210, 297, 105, 287, 105, 10, -1, -1},    // A4 wall calendar
        {8, 210, 148.5f, 210, 297, 105, 138, 105, 10, 105, 200}, // A5 desk calendar, upper half
        {4, 101.6f, 152.4f, 101.6f, 152.4f, 50, 142, 50, 10, -1, -1},
        {16, 105, 148, 105, 148, 52, 138, 52, 10, -1, -1},
        {17, 105, 148, 105, 148, 52, 138, 52, 10, -1, -1},
    };
    for (const TSingleCase& c : cases) {
        SCOPED_TRACE(c.Setting);
        Doc.Pages.Clear();
        Product(c.Setting, 0, c.PageW, c.PageH, true);
        MarkedPage();
        TRasterJob& job = Run(c.PaperW, c.PaperH);
        ASSERT_EQ(job.Sheets.size(), 1u);
        EXPECT_TRUE(Near(job.At(0, c.BandX, c.BandY), kGreen));
        EXPECT_TRUE(Near(job.At(0, c.BodyX, c.BodyY), kRed));
        if (c.EmptyX >= 0) {
            EXPECT_TRUE(Near(job.At(0, c.EmptyX, c.EmptyY), kWhite));
        }
    }
}

TEST_F(ImpositionTest, PhysicalOffsetsPutThePageOnTheSheetCorner)
{
    Product(9, 0, 210, 297, false);
    MarkedPage();
    TRasterJob& job = Run(210, 297, 60, 90);
    // The band's lower edge at 20 mm from the sheet's top, not from the
    // printable area's.
    EXPECT_NEAR(Edge(job, 0, 105, 10, 30, kGreen, kRed), 20 * 300 / 25.4, 1.0);
    EXPECT_TRUE(Near(job.At(0, 6, 10), kGreen));
}

TEST_F(ImpositionTest, ShadowedTextKeepsThePictureUnderIt)
{
    Product(9, 0, 210, 297, false);
    TFBPage* page = AddPage(Doc);
    ColourFrame(page, 105, 70, 170, 100, kRed);
    auto* text = AddElement<TFBTextElement>(page, 105, 70, 150, 30);
    text->SetRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 Hallo}"));
    text->SetHasShadow(true);
    TRasterJob& job = Run(210, 297);
    // Inside the text's box, away from the letters.
    EXPECT_TRUE(Near(job.At(0, 170, 82), kRed));
    EXPECT_TRUE(Near(job.At(0, 105, 130), kWhite));
}

TEST_F(ImpositionTest, OverhangingFrameStaysOnItsPage)
{
    Product(6, 1, 148.5f, 210, false);
    TFBPage* left = AddPage(Doc);
    ColourFrame(left, 148.5f, 105, 100, 60, kRed);
    TFBPage* right = AddPage(Doc);
    ColourFrame(right, 20, 20, 10, 10, kBlue);
    TRasterJob& job = Run(210, 297);
    // The frame's part on the page shows; the part beyond the page's edge
    // would fall on the right page and does not.
    EXPECT_TRUE(Near(job.At(0, 105, 160), kRed));
    EXPECT_TRUE(Near(job.At(0, 105, 120), kWhite));
}

TEST_F(ImpositionTest, OddPageCountPairsTheLastPageWithAnEmptyHalf)
{
    Product(6, 1, 148.5f, 210, false);
    MarkedPage(kBlue);
    MarkedPage(kBlue);
    MarkedPage(kRed);
    TRasterJob& job = Run(210, 297);
    ASSERT_EQ(job.Sheets.size(), 2u);
    EXPECT_TRUE(Near(job.At(1, 105, 230), kRed));
    EXPECT_TRUE(Near(job.At(1, 105, 70), kWhite));
}

TEST(PrintComposition, ReducesToAtMost365Dpi)
{
    const std::pair<int, int> cases[] = {{1200, 4}, {720, 2}, {600, 2}, {365, 1}, {366, 2}, {300, 1}};
    for (const auto& [dpi, d] : cases)
        EXPECT_EQ(TZadoveroPrinter::Reduction(dpi), d) << dpi;
}

} // namespace
