/*
 * Models the print dialog's range and copies choice and the sheet preview's geometry without any
 * widgets. Page bit sets map to sheet bit sets and back through SheetCount: one page per sheet for
 * docType 0, two otherwise. TPrintRange keeps the offered options, the typed from and to texts,
 * the mode and the copies; Check validates them and Store writes them into the request only when
 * Check passes. The preview helpers lay cells of kPreviewCellWidth pixels side by side and answer
 * hit tests, visible ranges, scrolling and scaling in pixels.
 */
#include "printing/PrintRange.h"

#include "printing/DeviceSettings.h"
#include "printing/PrintUi.h"

#include <algorithm>
#include <cmath>

namespace {

// Every docType other than 0 puts two pages on a sheet.
bool Paired(int docType)
{
    return docType != 0;
}

// Indices outside the vector read as false, so a short bit vector or a book's missing half counts
// as not chosen.
bool Bit(const std::vector<bool>& bits, int i)
{
    return i >= 0 && i < int(bits.size()) && bits[std::size_t(i)];
}

// Empty when blank; otherwise false when the text is not a whole number.
bool ParseField(const QString& text, bool& empty, int& value)
{
    // Trimming makes a field of blanks empty and lets " 7 " parse as 7.
    const QString t = text.trimmed();
    empty = t.isEmpty();
    if (empty)
        return true;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        return false;
    // The clamp keeps long digit strings within int: "99999999999" becomes 1000000, which Check
    // later brings down to the last page; negatives stay negative for the from-to comparison.
    value = int(std::clamp<qlonglong>(v, -1000000, 1000000));
    return true;
}

} // namespace

int SheetCount(int docType, int pageCount)
{
    // Negative counts are taken as 0.
    const int pages = std::max(0, pageCount);
    if (docType == 0)
        return pages;
    // Double-sided products have no imposition yet and no half sheets.
    if (docType == 1)
        return (pages + 1) / 2;
    // docType 1 rounds up (5 pages give 3 sheets); the other paired types round down, so 5 pages
    // give 2 sheets and the odd last page has none.
    return pages / 2;
}

std::vector<bool> PagesToSheets(const std::vector<bool>& pages, int docType)
{
    // The length comes from SheetCount, so for paired types other than 1 an odd last page is never
    // looked at.
    std::vector<bool> sheets(std::size_t(SheetCount(docType, int(pages.size()))), false);
    for (int s = 0; s < int(sheets.size()); ++s)
        sheets[std::size_t(s)] = Paired(docType) ? Bit(pages, 2 * s) || Bit(pages, 2 * s + 1)
                                                 : Bit(pages, s);
    return sheets;
}

std::vector<bool> SheetsToPages(const std::vector<bool>& sheets, int docType, int pageCount)
{
    std::vector<bool> pages(std::size_t(std::max(0, pageCount)), false);
    for (int p = 0; p < int(pages.size()); ++p)
        pages[std::size_t(p)] = Bit(sheets, Paired(docType) ? p / 2 : p);
    return pages;
}

QString SheetListLabel(const std::vector<bool>& sheets)
{
    QString label;
    for (int s = 0; s < int(sheets.size()); ++s) {
        if (!sheets[std::size_t(s)])
            continue;
        if (!label.isEmpty())
            label += QLatin1Char(',');
        // Sheets show counted from 1: bits true, false, true give "1,3".
        label += QString::number(s + 1);
    }
    return label;
}

// lastPage is at least 1, so the range 1..FLastPage is never empty; the fields start as 1 and the
// last page.
TPrintRange::TPrintRange(int options, int docType, int pageCount, int lastPage)
    : FOptions(options)
    , FDocType(docType)
    , FPageCount(std::max(0, pageCount))
    , FLastPage(std::max(1, lastPage))
    , FFromText(QStringLiteral("1"))
    , FToText(QString::number(FLastPage))
{
}

TPrintRange TPrintRange::ForRequest(const TPrintDialogRequest& request, int docType)
{
    const int options = request.SheetSelection ? kRangeSheets : kRangeFromTo;
    // Without a page set, LastPage stands in for the page count.
    const int pages = request.SelectedPages ? int(request.SelectedPages->size()) : request.LastPage;
    TPrintRange range(options, docType, pages, request.LastPage);
    // The request's suggested range replaces the constructor's defaults in both fields.
    range.FFromText = QString::number(request.FirstPage);
    range.FToText = QString::number(request.LastPage);
    return range;
}

bool TPrintRange::PagesVisible() const
{
    // Sheet selection takes the place of the from-to controls: with both options, from-to is
    // enabled but hidden.
    return (FOptions & kRangeFromTo) != 0 && !SheetsVisible();
}

bool TPrintRange::PagesEnabled() const
{
    return (FOptions & kRangeFromTo) != 0;
}

bool TPrintRange::SheetsVisible() const
{
    return (FOptions & kRangeSheets) != 0;
}

bool TPrintRange::SetMode(int mode)
{
    // Mode 0 is always accepted; 1 needs the from-to controls visible, 2 needs the sheet option;
    // any other value is refused.
    const bool offered = mode == 0 || (mode == 1 && PagesVisible() && PagesEnabled())
                         || (mode == 2 && SheetsVisible());
    if (!offered)
        return false;
    FMode = mode;
    return true;
}

void TPrintRange::TypeFrom(const QString& text)
{
    FFromText = text;
    // The result is ignored: typing while from-to is not offered keeps the text but leaves the
    // mode as it was.
    SetMode(1);
}

void TPrintRange::TypeTo(const QString& text)
{
    FToText = text;
    SetMode(1);
}

TRangeCheck TPrintRange::Check() const
{
    TRangeCheck check;
    check.From = 1;
    check.To = FLastPage;
    // Outside mode 1 the typed text is ignored and the full range 1..lastPage is returned.
    if (FMode != 1)
        return check;
    bool fromEmpty = false;
    bool toEmpty = false;
    int from = 0;
    int to = 0;
    if (!ParseField(FFromText, fromEmpty, from)) {
        check.Bad = TRangeField::From;
        return check;
    }
    if (!ParseField(FToText, toEmpty, to)) {
        check.Bad = TRangeField::To;
        return check;
    }
    // Both fields blank is reported at From.
    if (fromEmpty && toEmpty) {
        check.Bad = TRangeField::From;
        return check;
    }
    // One blank field takes the other's value: "" to "7" gives 7 to 7.
    if (fromEmpty)
        from = to;
    if (toEmpty)
        to = from;
    // Compared as typed: "12 to 5" of ten pages is a slip, not pages 10 to 5.
    if (from > to) {
        check.Bad = TRangeField::To;
        return check;
    }
    // The clamp comes after the comparison: "0 to 12" of ten pages gives 1 to 10, and "-5 to -2"
    // gives 1 to 1.
    check.From = std::clamp(from, 1, FLastPage);
    check.To = std::clamp(to, 1, FLastPage);
    return check;
}

void TPrintRange::SetCopies(int copies)
{
    // For example 0 becomes 1, and anything above kMaxPrintCopies becomes that maximum.
    FCopies = std::clamp(copies, 1, kMaxPrintCopies);
}

std::vector<bool> TPrintRange::Sheets(const std::vector<bool>& pages) const
{
    std::vector<bool> all = pages;
    // The page bits are padded with false or cut to the document's page count before mapping to
    // sheets.
    all.resize(std::size_t(FPageCount), false);
    return PagesToSheets(all, FDocType);
}

std::vector<bool> TPrintRange::ApplySheets(const std::vector<bool>& sheets)
{
    std::vector<bool> chosen = sheets;
    // Sized to the document's sheet count; extra bits are dropped, missing ones count as not
    // chosen.
    chosen.resize(std::size_t(SheetCount(FDocType, FPageCount)), false);
    FSheetLabel = SheetListLabel(chosen);
    // With no sheet chosen, or without the sheet option, the mode falls back to 0 (all pages).
    FMode = FSheetLabel.isEmpty() || !SheetsVisible() ? 0 : 2;
    return SheetsToPages(chosen, FDocType, FPageCount);
}

bool TPrintRange::Store(TPrintDialogRequest& request) const
{
    // A refused check writes nothing, so the request keeps its previous values.
    const TRangeCheck check = Check();
    if (check.Bad != TRangeField::None)
        return false;
    request.RangeMode = FMode;
    request.From = check.From;
    request.To = check.To;
    request.Copies = FCopies;
    return true;
}

TPreviewCell PreviewCell(int sheet, int clientHeight)
{
    constexpr int kInset = 10;
    constexpr int kCheckSpace = 26;
    constexpr int kBand = 18;
    TPreviewCell c;
    // Cells follow each other left to right, sheet 3 starting at x 600.
    const int left = sheet * kPreviewCellWidth;
    c.Cell = QRect(left, 0, kPreviewCellWidth, clientHeight);
    // For clientHeight 300: innerHeight 280, picture 180 by 254 at (left + 10, 10) ending at y
    // 264, band from y 272 with height 18, leaving a gap of 8 above the band.
    const int innerHeight = clientHeight - 2 * kInset;
    c.Picture = QRect(left + kInset, kInset, kPreviewCellWidth - 2 * kInset,
                      innerHeight - kCheckSpace);
    c.CheckBand = QRect(left + kInset, kInset + innerHeight - kBand,
                        kPreviewCellWidth - 2 * kInset, kBand);
    return c;
}

QRect PreviewCheckBox(const TPreviewCell& cell, int checkWidth)
{
    const QRect& band = cell.CheckBand;
    // The width is held to 0..band width so the box stays inside the band.
    const int width = std::clamp(checkWidth, 0, band.width());
    return QRect(band.left() + (band.width() - width) / 2, band.top(), width, band.height());
}

int PreviewSheetAt(int x, int sheets)
{
    if (x < 0 || sheets <= 0)
        return -1;
    // An x beyond the last cell maps to the last sheet rather than to -1.
    return std::min(x / kPreviewCellWidth, sheets - 1);
}

void PreviewVisibleSheets(int scrollX, int viewWidth, int sheets, int& first, int& last)
{
    first = 0;
    last = -1;
    if (sheets <= 0 || viewWidth <= 0)
        return;
    const int left = std::max(0, scrollX);
    first = left / kPreviewCellWidth;
    // The last pixel column decides the last sheet: scroll 150 and width 300 give first 0 and last
    // 449 / 200 = 2.
    last = std::min(sheets - 1, (left + viewWidth - 1) / kPreviewCellWidth);
}

int PreviewScrollFor(int sheet, int scrollX, int viewWidth)
{
    if (sheet < 0)
        return scrollX;
    const int left = sheet * kPreviewCellWidth;
    const int right = left + kPreviewCellWidth;
    // A view narrower than one cell aligns the cell's left edge.
    if (left < scrollX || viewWidth < kPreviewCellWidth)
        return left;
    // Sheet 3 spans 600..800; scroll 0 and width 500 give 300, which brings its right edge into
    // view.
    if (right > scrollX + viewWidth)
        return right - viewWidth;
    return scrollX;
}

float PreviewScale(const QRect& picture, float paperWidth, float paperHeight)
{
    if (!std::isfinite(paperWidth) || !std::isfinite(paperHeight) || paperWidth <= 0
        || paperHeight <= 0)
        return 0;
    // A negative picture height, from a very low client area, is replaced by 10.
    const int height = picture.height() < 0 ? 10 : picture.height();
    const int s = std::min(picture.width(), height);
    // Three pixels are kept free: picture 180 by 254 and paper 210 by 297 give 177 / 297, about
    // 0.596; the result is never below 0.
    return std::max(0.0f, float(s - 3) / std::max(paperWidth, paperHeight));
}

float PreviewPaperHeight(float paperHeight, int printSetting)
{
    // Setting 8 halves the height drawn, so 297 becomes 148.5; every other setting keeps it.
    return printSetting == 8 ? paperHeight / 2 : paperHeight;
}

bool PreviewSwallowsArrow(bool backward, int index, int count)
{
    // Going back from the first box or forward from the last is swallowed; an empty row swallows
    // both directions.
    return backward ? index <= 0 : index >= count - 1;
}
