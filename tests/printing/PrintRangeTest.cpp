// The print dialog's range, copies and sheet choice, and the geometry of
// the sheet preview, without widgets.
#include "printing/PrintRange.h"
#include "printing/PrintUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

// Page or sheet numbers counted from 1, as the user reads them.
std::vector<bool> Bits(int count, std::set<int> chosen)
{
    // Numbers must lie in 1..count, since n - 1 is used directly as the index.
    std::vector<bool> bits(std::size_t(count), false);
    for (int n : chosen)
        bits[std::size_t(n - 1)] = true;
    return bits;
}

// Each case holds the chosen pages, the expected sheet count and label, and the pages that come
// back from those sheets.
struct TSheetCase {
    const char* Name;
    int DocType;
    int Pages;
    std::set<int> Chosen;
    int Sheets;
    const char* Label;
    std::set<int> Back;
};

TEST(PrintRange, PagesToSheetsAndBack)
{
    // Book sheets hold pages (1,2), (3,4) and so on. With 10 pages, pages 3 and 8 pick sheets 2
    // and 4, which give back pages 3, 4, 7 and 8. Two-sided has 2 sheets for 5 pages, and page 5
    // alone selects nothing.
    const TSheetCase cases[] = {
        {"book keeps whole spreads", 1, 10, {3, 8}, 5, "2,4", {3, 4, 7, 8}},
        {"book odd last page has its own sheet", 1, 9, {9}, 5, "5", {9}},
        {"book first page alone", 1, 9, {1}, 5, "1", {1, 2}},
        {"book nothing chosen", 1, 9, {}, 5, "", {}},
        {"single pages one to a sheet", 0, 4, {2, 4}, 4, "2,4", {2, 4}},
        {"double-sided has no half sheet", 2, 5, {5}, 2, "", {}},
        {"empty document", 1, 0, {}, 0, "", {}},
    };
    for (const TSheetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<bool> sheets = PagesToSheets(Bits(c.Pages, c.Chosen), c.DocType);
        EXPECT_EQ(int(sheets.size()), c.Sheets);
        // SheetCount must agree with the length PagesToSheets returns for the same document.
        EXPECT_EQ(SheetCount(c.DocType, c.Pages), c.Sheets);
        EXPECT_EQ(SheetListLabel(sheets), QString::fromLatin1(c.Label));
        // The page set keeps one bit per page, odd counts included.
        EXPECT_EQ(SheetsToPages(sheets, c.DocType, c.Pages), Bits(c.Pages, c.Back));
    }
}

TEST(PrintRange, PreviewResultSetsLabelAndMode)
{
    // Sheet mode over pages 1..10 of 10. Sheets() maps page bits to 5 sheet bits.
    TPrintRange range(kRangeSheets, 1, 10, 10);
    const std::vector<bool> sheets = range.Sheets(Bits(10, {3, 8}));
    EXPECT_EQ(sheets, Bits(5, {2, 4}));

    // Sheets 1, 3 and 4 expand to their page pairs. The label lists the sheet numbers, and the
    // mode switches to sheets (2).
    EXPECT_EQ(range.ApplySheets(Bits(5, {1, 3, 4})), Bits(10, {1, 2, 5, 6, 7, 8}));
    EXPECT_EQ(range.SheetLabel(), QStringLiteral("1,3,4"));
    EXPECT_EQ(range.Mode(), 2);

    // Unchecking every sheet falls back to "Alle", not to printing nothing.
    EXPECT_EQ(range.ApplySheets(Bits(5, {})), Bits(10, {}));
    EXPECT_EQ(range.SheetLabel(), QString());
    EXPECT_EQ(range.Mode(), 0);

    // A short answer leaves the missing sheets unchosen; extra ones are dropped.
    EXPECT_EQ(range.ApplySheets(Bits(7, {2, 7})), Bits(10, {3, 4}));
    EXPECT_EQ(range.SheetLabel(), QStringLiteral("2"));
}

struct TOptionsCase {
    int Options;
    bool PagesVisible, PagesEnabled, SheetsVisible;
    bool CanPages, CanSheets;
};

TEST(PrintRange, OptionsDecideControlsAndModes)
{
    // With both flags set, the page fields stay enabled but hidden and mode 1 is refused. Only the
    // sheet list is offered.
    const TOptionsCase cases[] = {
        {0, false, false, false, false, false},
        {kRangeFromTo, true, true, false, true, false},
        {kRangeSheets, false, false, true, false, true},
        {kRangeFromTo | kRangeSheets, false, true, true, false, true},
    };
    for (const TOptionsCase& c : cases) {
        SCOPED_TRACE(c.Options);
        TPrintRange range(c.Options, 1, 10, 10);
        EXPECT_EQ(range.PagesVisible(), c.PagesVisible);
        EXPECT_EQ(range.PagesEnabled(), c.PagesEnabled);
        EXPECT_EQ(range.SheetsVisible(), c.SheetsVisible);
        EXPECT_TRUE(range.SetMode(0));
        EXPECT_EQ(range.SetMode(1), c.CanPages);
        EXPECT_EQ(range.SetMode(2), c.CanSheets);
        // Typing in a hidden field does not choose a range the user cannot see.
        range.SetMode(0);
        range.TypeFrom(QStringLiteral("2"));
        // Typing into From picks the page range only when mode 1 is allowed.
        EXPECT_EQ(range.Mode(), c.CanPages ? 1 : 0);
    }
}

TEST(PrintRange, RequestDecidesOptions)
{
    std::vector<bool> pages(9, false);
    TPrintDialogRequest request;
    request.LastPage = 7;
    request.SelectedPages = &pages;
    request.SheetSelection = true;
    // SheetSelection with document type 1 gives a sheet chooser: 9 page bits make 5 sheets, and
    // the To text starts at LastPage 7.
    TPrintRange book = TPrintRange::ForRequest(request, 1);
    EXPECT_TRUE(book.SheetsVisible());
    EXPECT_FALSE(book.PagesVisible());
    EXPECT_EQ(book.Sheets(pages).size(), 5u);
    EXPECT_EQ(book.ToText(), QStringLiteral("7"));

    request.SheetSelection = false;
    TPrintRange single = TPrintRange::ForRequest(request, 0);
    EXPECT_TRUE(single.PagesVisible());
    EXPECT_FALSE(single.SheetsVisible());
}

struct TFieldCase {
    const char* From;
    const char* To;
    TRangeField Bad;
    int First, Last;
};

TEST(PrintRange, RangeFieldsOnOk)
{
    // An empty field takes the other field's value. Both empty, or non-numeric text, marks that
    // field. From above To marks To. Numbers outside 1..10, including ones beyond int range, are
    // pulled into it.
    const TFieldCase cases[] = {
        {"2", "5", TRangeField::None, 2, 5},
        {" 3 ", "3", TRangeField::None, 3, 3},
        {"", "4", TRangeField::None, 4, 4},
        {"6", "", TRangeField::None, 6, 6},
        {"", "", TRangeField::From, 0, 0},
        {"x", "5", TRangeField::From, 0, 0},
        {"2", "5a", TRangeField::To, 0, 0},
        {"7", "3", TRangeField::To, 0, 0},
        {"12", "5", TRangeField::To, 0, 0},
        {"0", "99", TRangeField::None, 1, 10},
        {"-4", "-2", TRangeField::None, 1, 1},
        {"99999999999", "99999999999", TRangeField::None, 10, 10},
    };
    for (const TFieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.From) + " .. " + c.To);
        TPrintRange range(kRangeFromTo, 0, 10, 10);
        range.TypeFrom(QString::fromLatin1(c.From));
        range.TypeTo(QString::fromLatin1(c.To));
        ASSERT_EQ(range.Mode(), 1);
        const TRangeCheck check = range.Check();
        EXPECT_EQ(check.Bad, c.Bad);

        TPrintDialogRequest request;
        request.RangeMode = -1;
        // Store succeeds only when Check finds no bad field. On refusal the request keeps its -1,
        // showing nothing was written.
        EXPECT_EQ(range.Store(request), c.Bad == TRangeField::None);
        if (c.Bad == TRangeField::None) {
            EXPECT_EQ(request.RangeMode, 1);
            EXPECT_EQ(request.From, c.First);
            EXPECT_EQ(request.To, c.Last);
        } else {
            EXPECT_EQ(request.RangeMode, -1) << "a refused OK writes nothing";
        }
    }
}

TEST(PrintRange, BadFieldsDoNotMatterOutsideTheRange)
{
    // In mode 0 the bad typed fields are ignored. Store writes 1 to 8, taken from the last
    // constructor argument.
    TPrintRange range(kRangeFromTo, 0, 10, 8);
    range.TypeFrom(QStringLiteral("9"));
    range.TypeTo(QStringLiteral("2"));
    ASSERT_TRUE(range.SetMode(0));
    TPrintDialogRequest request;
    ASSERT_TRUE(range.Store(request));
    EXPECT_EQ(request.RangeMode, 0);
    EXPECT_EQ(request.From, 1);
    EXPECT_EQ(request.To, 8);
}

TEST(PrintRange, CopiesStayWithinLimits)
{
    // Typed copies are held to 1..1000: zero and negatives become 1, and anything above becomes
    // 1000.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {0, 1}, {-5, 1}, {1000, 1000}, {1001, 1000}};
    for (const auto& [typed, kept] : cases) {
        TPrintRange range(kRangeFromTo, 0, 3, 3);
        range.SetCopies(typed);
        TPrintDialogRequest request;
        ASSERT_TRUE(range.Store(request));
        EXPECT_EQ(request.Copies, kept) << typed;
    }
}

TEST(PrintPreview, CellGeometry)
{
    // Cells are 200 wide, so index 2 starts at x 400. The picture sits 10 in from the edges. The
    // 18-high check band starts 8 below the picture and ends 10 above the cell bottom.
    const TPreviewCell c = PreviewCell(2, 250);
    EXPECT_EQ(c.Cell, QRect(400, 0, 200, 250));
    EXPECT_EQ(c.Picture, QRect(410, 10, 180, 204));
    EXPECT_EQ(c.CheckBand, QRect(410, 222, 180, 18));
    EXPECT_EQ(c.CheckBand.bottom() + 1, c.Cell.bottom() + 1 - 10);
    // A 60-wide box is centred in the 180-wide band: 410 + (180 - 60) / 2 = 470. A box wider than
    // the band is held to the band.
    EXPECT_EQ(PreviewCheckBox(c, 60), QRect(470, 222, 60, 18));
    EXPECT_EQ(PreviewCheckBox(c, 500), c.CheckBand);
}

TEST(PrintPreview, HitVisibilityAndScrolling)
{
    // Hits are x / 200, capped at the last sheet: 399 gives 1 and 5000 gives 4. A negative x or no
    // sheets gives -1.
    EXPECT_EQ(PreviewSheetAt(-1, 5), -1);
    EXPECT_EQ(PreviewSheetAt(0, 5), 0);
    EXPECT_EQ(PreviewSheetAt(399, 5), 1);
    EXPECT_EQ(PreviewSheetAt(5000, 5), 4);
    EXPECT_EQ(PreviewSheetAt(10, 0), -1);

    int first = 0;
    int last = 0;
    // At scroll 150 and width 600 the view covers 150..750, which touches cells 0 to 3. A cell
    // starting exactly at the right edge, such as cell 4 at scroll 200, is not counted.
    PreviewVisibleSheets(150, 600, 9, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    PreviewVisibleSheets(200, 600, 9, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    PreviewVisibleSheets(1400, 600, 9, first, last);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(last, 8);
    // With no sheets, last comes out below first, so a loop from first to last runs zero times.
    PreviewVisibleSheets(0, 600, 0, first, last);
    EXPECT_LT(last, first);

    // A partly hidden cell scrolls just far enough to show it whole.
    EXPECT_EQ(PreviewScrollFor(3, 150, 600), 200);
    EXPECT_EQ(PreviewScrollFor(0, 150, 600), 0);
    EXPECT_EQ(PreviewScrollFor(2, 150, 600), 150);
    EXPECT_EQ(PreviewScrollFor(-1, 150, 600), 150);
}

TEST(PrintPreview, PaperScale)
{
    const QRect picture(10, 10, 180, 204);
    // Expected scales use each picture side less 3 pixels over the paper side, taking the smaller:
    // 177/297 beats 201/210.
    EXPECT_FLOAT_EQ(PreviewScale(picture, 297, 210), 177.0f / 297);
    EXPECT_FLOAT_EQ(PreviewScale(QRect(0, 0, 180, 100), 100, 300), 97.0f / 300);
    EXPECT_FLOAT_EQ(PreviewScale(QRect(0, 0, 180, -40), 100, 100), 7.0f / 100);
    EXPECT_EQ(PreviewScale(QRect(0, 0, 2, 2), 100, 100), 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A zero, negative, NaN or infinite paper side gives scale 0, so callers never draw with a bad
    // factor.
    for (const auto& [w, h] : {std::pair{0.0f, 210.0f}, {297.0f, -1.0f}, {nan, 210.0f},
                               {297.0f, inf}}) {
        EXPECT_EQ(PreviewScale(picture, w, h), 0.0f) << w << " x " << h;
    }
    // The paper height is halved for 8 and kept as is for 7.
    EXPECT_FLOAT_EQ(PreviewPaperHeight(297, 8), 148.5f);
    EXPECT_FLOAT_EQ(PreviewPaperHeight(297, 7), 297);
}

TEST(PrintPreview, ArrowsStopAtTheEnds)
{
    // true at sheet 0 and false at the last sheet are swallowed, and middle sheets pass the key
    // on. With one sheet, both directions are swallowed.
    EXPECT_TRUE(PreviewSwallowsArrow(true, 0, 5));
    EXPECT_FALSE(PreviewSwallowsArrow(false, 0, 5));
    EXPECT_TRUE(PreviewSwallowsArrow(false, 4, 5));
    EXPECT_FALSE(PreviewSwallowsArrow(true, 4, 5));
    EXPECT_FALSE(PreviewSwallowsArrow(true, 2, 5));
    EXPECT_TRUE(PreviewSwallowsArrow(true, 0, 1) && PreviewSwallowsArrow(false, 0, 1));
}

} // namespace
