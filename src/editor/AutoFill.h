#pragma once

// Filling a whole product from a set of photos in one go: the photos are
// put in the order they were taken, grouped into pages (a long pause
// between two photos starts a new page), each page gets the template whose
// frames suit its photos' shapes best, and every picture is cropped around
// what looks like its subject. The user edits the result as usual; the
// whole fill is one undo step.

#include <QDateTime>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QImage;
class TFBDocument;
class TFBPage;
class TFBPageTemplate;
class TFBPictureElement;
class TLocalizer;

enum class TAutoFillOrder { CaptureTime, FileName };

struct TAutoFillOptions {
    TAutoFillOrder Order = TAutoFillOrder::CaptureTime;
    // Off: from FromPage to the end.
    bool WholeProduct = false;
    int FromPage = 0;
    // New pages where the product takes them, when the photos need them.
    bool AddPages = true;
    int MaxPerPage = 4;
    // A longer pause between two photos starts a new page where the page
    // count allows.
    std::int64_t GapSeconds = 6 * 3600;
};

// One photo as the ordering and the layout see it.
struct TAutoFillPhoto {
    QString Path;
    // Exif capture time, else the file's modification time.
    QDateTime Time;
    QString Camera;
    // Upright (the orientation tag applied).
    QSize Size;

    double Aspect() const { return Size.height() > 0 ? double(Size.width()) / Size.height() : 1.0; }
};

// Reads the photo's header and Exif only, not its pixels. False when the
// file is not a picture that can be read; the reason goes to why.
bool ExamineAutoFillPhoto(const QString& path, TAutoFillPhoto& photo, QString& why);

// Negative, zero or positive like QString::compare; runs of digits compare
// by their value ("IMG_2" before "IMG_10"), letters without case.
int CompareNatural(const QString& a, const QString& b);
// Stable and complete: equal times fall back to the file name, then the
// path, so the same photos always end in the same order.
void SortAutoFillPhotos(std::vector<TAutoFillPhoto>& photos, TAutoFillOrder order);

// The cost of showing a photo of aspect photo in a frame of aspect frame.
double AspectCost(double frame, double photo);
// The cheapest assignment of photos to frames (equal counts, at most a
// handful): photoOfFrame[f] is the photo frame f shows. The summed cost.
double BestAssignment(const std::vector<double>& frames, const std::vector<double>& photos,
                      std::vector<int>& photoOfFrame);

// Among templates given by their frames' aspects, the one with exactly as
// many frames as photos whose frames suit the photos best (the first of
// equals), with its assignment; -1 when none has that many frames.
int ChooseTemplate(const std::vector<std::vector<double>>& templates, const std::vector<double>& photos,
                   std::vector<int>& photoOfFrame);

// Group sizes for photos in this order on at most pages pages, every size
// one of sizes (ascending, none above the page's maximum). Sizes stay near
// the even share; a group holds no pause longer than gapSeconds unless the
// pages cannot be had otherwise, and photos of one camera taken in the same
// second stay on one page. The sizes may sum to fewer than the photos when
// the pages cannot take them all; the rest is left out.
std::vector<int> GroupAutoFillPhotos(const std::vector<TAutoFillPhoto>& photos, int pages,
                                     const std::vector<int>& sizes, std::int64_t gapSeconds, bool useGaps);

// The templates a page of the document may take: single-page templates
// the template list offers for the document's product and style.
class TAutoFillTemplates {
public:
    explicit TAutoFillTemplates(const TFBDocument& document);
    ~TAutoFillTemplates();
    TAutoFillTemplates(const TAutoFillTemplates&) = delete;
    TAutoFillTemplates& operator=(const TAutoFillTemplates&) = delete;

    int Count() const { return int(FList.size()); }
    const TFBPageTemplate& Item(int index) const { return *FList[std::size_t(index)]; }
    // The frames' aspects as they show on a page of the document (a page
    // turned to landscape shows them turned).
    std::vector<double> FrameAspects(int index, bool turnedPage) const;
    // The frame counts on offer, ascending, none above maxPerPage.
    std::vector<int> Sizes(int maxPerPage) const;
    // ChooseTemplate over these templates.
    int Choose(const std::vector<double>& photoAspects, bool turnedPage, std::vector<int>& photoOfFrame) const;

private:
    std::vector<std::unique_ptr<TFBPageTemplate>> FList;
    float FDocWidth = 0, FDocHeight = 0;
};

// The pages a fill may use: in the range, not the title page of a book,
// no calendar page and no page that already shows a picture.
std::vector<TFBPage*> AutoFillPages(const TFBDocument& document, const TAutoFillOptions& options);
// What a fill of count photos will do, for the dialog to say before it
// starts.
struct TAutoFillForecast {
    int Pages = 0;      // usable pages before any are added
    int PagesAdded = 0; // pages that will be inserted
    int LeftOut = 0;    // photos that find no frame
};
TAutoFillForecast ForecastAutoFill(const TFBDocument& document, int count, const TAutoFillOptions& options);
// The photos per page a product starts with: fewer on small pages.
int DefaultAutoFillMaxPerPage(const TFBDocument& document);

// Where the picture's subject seems to be, as fractions of its width and
// height: a cheap estimate from edge energy and contrast, skin tones
// weighing more. The middle for a picture without any.
QPointF SalientCentre(const QImage& preview);
// Offsets that bring centre as near the middle of the frame as the picture
// allows at the frame's present zoom, never showing outside the picture.
void CropAround(TFBPictureElement& frame, QPointF centre);

// What the fill tells the surface that runs it.
class IAutoFillHost {
public:
    virtual ~IAutoFillHost() = default;
    // Once, before the first page is inserted or laid out anew.
    virtual void BeforeStructureChange() = 0;
    // Before photo index (0-based) of count is loaded; false cancels.
    virtual bool Progress(int index, int count) = 0;
};

struct TAutoFillResult {
    int Placed = 0;
    int LeftOut = 0;
    int PagesAdded = 0;
    // The photos that could not be read, each with its reason.
    QStringList Failures;
    bool Cancelled = false;
    // Pages were touched (inserted or laid out): the structure notices go out.
    bool Changed = false;
    // The first page that received a photo; -1 for none.
    int FirstPage = -1;
};

// The whole fill as one undo step. Cancelled or failing part-way, the
// document is left exactly as it was (and an error goes on).
TAutoFillResult AutoFillDocument(TFBDocument& document, const QStringList& files, const TAutoFillOptions& options,
                                 IAutoFillHost& host);

// Texts of the fill and its dialog, in section "TAutoFillDlg".
QString AutoFillText(const char* german, const QVariantList& args = {});
void RegisterAutoFillTexts(TLocalizer& localizer);
