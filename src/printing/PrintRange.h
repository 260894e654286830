#pragma once

#include <QRect>
#include <QString>

#include <vector>

struct TPrintDialogRequest;

// Range options of the print dialog: which ways of choosing pages it offers.
constexpr int kRangeFromTo = 1;   // "Seiten" with "von:" and "bis:"
constexpr int kRangeSheets = 2;   // books: single sheets through the preview

// Sheets the pages of a document fill: one per page for single pages, two
// pages to a sheet otherwise. A book's odd last page still gets its sheet
// (with an empty half), as the print engine prints it.
int SheetCount(int docType, int pageCount);
// Sheet s is chosen when any of its pages is.
std::vector<bool> PagesToSheets(const std::vector<bool>& pages, int docType);
// Every page of a chosen sheet is chosen, so a book prints whole spreads.
// The result has pageCount bits whatever the number of sheets.
std::vector<bool> SheetsToPages(const std::vector<bool>& sheets, int docType, int pageCount);
// The chosen sheets counted from 1: "1,3,4"; empty when none.
QString SheetListLabel(const std::vector<bool>& sheets);

// Which field of the from-to range keeps OK from closing the dialog.
enum class TRangeField { None, From, To };

struct TRangeCheck {
    TRangeField Bad = TRangeField::None;
    int From = 1;
    int To = 1;
};

// The "Druckbereich" and "Anzahl" groups of the print dialog without the
// widgets: what is shown and enabled, what the user's typing does and what
// OK hands back to the print engine.
class TPrintRange {
public:
    // pageCount: the document's pages (the bits of the page set);
    // lastPage: the last page worth printing (the top of the range).
    TPrintRange(int options, int docType, int pageCount, int lastPage);
    // Takes options, pages and the suggested range from the engine's request.
    static TPrintRange ForRequest(const TPrintDialogRequest& request, int docType);

    // rbSeiten, edVon, edBis and their labels.
    bool PagesVisible() const;
    bool PagesEnabled() const;
    // rbSeitenauswahl, lblSeitenauswahl and BtnSeitenauswahl, in the place
    // of the from-to controls.
    bool SheetsVisible() const;

    // 0 "Alle", 1 "Seiten" von-bis, 2 the chosen sheets.
    int Mode() const { return FMode; }
    // Checking a radio button the dialog does not offer is refused.
    bool SetMode(int mode);

    QString FromText() const { return FFromText; }
    QString ToText() const { return FToText; }
    // Typing in a range field chooses the range.
    void TypeFrom(const QString& text);
    void TypeTo(const QString& text);
    // An empty field takes the other's value; both empty, not a number or
    // from after to is refused with that field named; numbers beyond the
    // pages are brought within 1..lastPage. Always accepted outside mode 1.
    TRangeCheck Check() const;

    int Copies() const { return FCopies; }
    void SetCopies(int copies);

    // The sheet bits the preview starts from.
    std::vector<bool> Sheets(const std::vector<bool>& pages) const;
    // After OK in the preview: the new page bits, the label, and the mode
    // (the sheets when any is chosen, else "Alle").
    std::vector<bool> ApplySheets(const std::vector<bool>& sheets);
    QString SheetLabel() const { return FSheetLabel; }

    // Writes the mode, range and copies into the request; false (nothing
    // written) when Check refuses.
    bool Store(TPrintDialogRequest& request) const;

private:
    int FOptions;
    int FDocType;
    int FPageCount;
    int FLastPage;
    int FMode = 0;
    int FCopies = 1;
    QString FFromText;
    QString FToText;
    QString FSheetLabel;
};

// The sheet preview: cells of kPreviewCellWidth pixels side by side, one per
// sheet, each with a picture area and a band for its "Drucken" check box.
constexpr int kPreviewCellWidth = 200;

struct TPreviewCell {
    QRect Cell;
    QRect Picture;
    QRect CheckBand;
};

TPreviewCell PreviewCell(int sheet, int clientHeight);
// The check box of the given width centred in the cell's band.
QRect PreviewCheckBox(const TPreviewCell& cell, int checkWidth);
// The sheet under x, within -1..sheets - 1.
int PreviewSheetAt(int x, int sheets);
// First and last sheet that show in a view of viewWidth pixels scrolled to
// scrollX; last < first when none.
void PreviewVisibleSheets(int scrollX, int viewWidth, int sheets, int& first, int& last);
// The scroll position that shows the whole cell, moving as little as possible.
int PreviewScrollFor(int sheet, int scrollX, int viewWidth);
// Pixels per millimetre that fit the paper in the picture area with a
// margin; 0 (draw no paper) for sizes that are not positive and finite.
float PreviewScale(const QRect& picture, float paperWidth, float paperHeight);
// The paper drawn for a print setting: the half-height calendar sheet shows
// as the half it is cut to.
float PreviewPaperHeight(float paperHeight, int printSetting);
// Arrow keys move between the check boxes but do not leave the row.
bool PreviewSwallowsArrow(bool backward, int index, int count);
