/*
 * Fills the empty pages of a document with photo files. Each file is examined for its pixel size,
 * camera and capture time. The photos are then sorted and split by a dynamic program into
 * consecutive groups, one per page, and each group gets the page template whose frame aspects fit
 * its photos best. AutoFillDocument wraps the work in one undo group and cancels that group on an
 * exception or when the host cancels progress. Fill records and applies every layout first, then
 * loads the pictures, turns them on turned pages and crops each one around a salient point of its
 * thumbnail.
 */
#include "editor/AutoFill.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "editor/EditRules.h"
#include "i18n/Localizer.h"
#include "imaging/PictureCodec.h"
#include "model/BildManager.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "model/ZadoveroPageTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// The localizer section under which every text of kTexts is registered and looked up.
const char* const kSection = "TAutoFillDlg";

// The German source texts are the lookup keys; AutoFillText takes the absence of kTexts[0] as the
// sign that none of them are registered yet.
const char* const kTexts[] = {
    "Automatisch füllen",
    "Automatisch füllen...",
    "Bild %d von %d wird geladen",
    "Diese Dateien wurden nicht geladen:",
    "(kein Bild)",
    "Abbrechen",
    "Keine Bilder gewählt.",
    "%d Bilder auf %d Seiten.",
    "%d Seiten werden hinzugefügt.",
    "%d Bilder werden ausgelassen.",
};

// A JPEG's header and Exif lie within its first segments; HEIF may keep
// them anywhere and is read whole.
constexpr qint64 kHeadBytes = 256 * 1024;

// Cost of a group: the squared distance from the even share, a pause
// inside a group and a burst cut in two weigh far more.
constexpr double kGapInside = 100;
// Charged once when a group starts between two photos of the same burst (SameBurst).
constexpr double kBurstCut = 30;

// Rewinds first, because ExamineAutoFillPhoto reads the same open file a second time when the head
// is not enough.
QByteArray ReadHead(QFile& file, qint64 bytes)
{
    file.seek(0);
    return file.read(bytes);
}

// Compares the digit runs at i and j as numbers of any length: leading zeros are skipped, the
// longer run is larger, and runs of equal length compare digit by digit. Both indices move past
// their runs even when the runs differ. For example, "007" against "10" gives lengths 1 and 2
// after the zeros, so the result is -1.
int CompareDigits(const QString& a, qsizetype& i, const QString& b, qsizetype& j)
{
    qsizetype ai = i, bj = j;
    while (ai < a.size() && a[ai] == QLatin1Char('0'))
        ++ai;
    while (bj < b.size() && b[bj] == QLatin1Char('0'))
        ++bj;
    qsizetype ae = ai, be = bj;
    while (ae < a.size() && a[ae].isDigit())
        ++ae;
    while (be < b.size() && b[be].isDigit())
        ++be;
    int result = 0;
    if (ae - ai != be - bj)
        result = ae - ai < be - bj ? -1 : 1;
    else
        for (qsizetype k = 0; k < ae - ai && result == 0; ++k)
            if (a[ai + k] != b[bj + k])
                result = a[ai + k] < b[bj + k] ? -1 : 1;
    i = ae;
    j = be;
    return result;
}

// Photos count as one burst only when both have a time, the camera is known and equal, and the
// whole seconds match; milliseconds are ignored.
bool SameBurst(const TAutoFillPhoto& a, const TAutoFillPhoto& b)
{
    return a.Time.isValid() && b.Time.isValid() && !a.Camera.isEmpty() && a.Camera == b.Camera
           && a.Time.toSecsSinceEpoch() == b.Time.toSecsSinceEpoch();
}

// A page counts as filled as soon as any of its picture frames holds a picture.
bool PageShowsPicture(const TFBPage& page)
{
    for (int i = 0; i < page.Piclist.Count(); ++i)
        if (static_cast<const TFBPictureElement*>(page.Piclist.Items(i))->HasPicture())
            return true;
    return false;
}

// Where pages can be added: behind the last page, or in a book in front of
// its last spread (whose single page closes the book). The spread the new
// one copies is the one before that place.
bool InsertPlace(const TFBDocument& doc, int& at, int& source)
{
    // Calendars never get pages added, and an empty document has no spread to copy.
    if (doc.IsKalender() || doc.Pages.Count() == 0)
        return false;
    // ScreenMode 0 appends after the last spread; any other mode inserts in front of the last
    // spread. For example, with 6 spreads in a book, spread 4 is copied into place 5.
    if (doc.ScreenMode == 0) {
        source = doc.SpreadCount() - 1;
        at = source + 1;
    } else {
        source = doc.SpreadCount() - 2;
        at = source + 1;
    }
    // A book with a single spread gives source -1 and therefore no place.
    return source >= 0 && doc.CanInsertSpread(source);
}

int PagesPerSpread(const TFBDocument& doc)
{
    return doc.ScreenMode == 0 ? 1 : 2;
}

// Pages and spreads that a plan of count photos adds.
int SpreadsNeeded(const TFBDocument& doc, int count, int pages, int perPage, bool addPages)
{
    int at = 0, source = 0;
    // Nothing is added when adding is off, no template has frames within the limit, the free pages
    // already hold every photo, or there is no place to insert.
    if (!addPages || perPage <= 0 || count <= pages * perPage || !InsertPlace(doc, at, source))
        return 0;
    // Missing pages are rounded up, then the spreads are rounded up. For example, 23 photos on 3
    // pages of 4 leave 11 over, which need 3 pages, or 2 spreads of two pages.
    const int missing = (count - pages * perPage + perPage - 1) / perPage;
    return (missing + PagesPerSpread(doc) - 1) / PagesPerSpread(doc);
}

} // namespace

// Fills photo from the file's header and capture data. On failure it returns false with the reason
// in why, and photo keeps only its path.
bool ExamineAutoFillPhoto(const QString& path, TAutoFillPhoto& photo, QString& why)
{
    photo = TAutoFillPhoto{};
    photo.Path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return false;
    }
    // Only the head is read first. The whole file is read when it is larger than the head and the
    // head gave no valid size, or when the format is heif or avif.
    QByteArray bytes = ReadHead(file, kHeadBytes);
    TPictureHeader header = ReadPictureHeader(bytes);
    TCaptureInfo capture = PictureCaptureInfo(bytes);
    const bool whole = file.size() <= bytes.size();
    if (!whole && (!header.Size.isValid() || header.Format == "heif" || header.Format == "avif")) {
        bytes = ReadHead(file, file.size());
        header = ReadPictureHeader(bytes);
        capture = PictureCaptureInfo(bytes);
    }
    // An empty size, whether it comes from the head or from the whole file, rejects the file.
    if (header.Size.isEmpty()) {
        why = AutoFillText("(kein Bild)");
        return false;
    }
    // The size is stored as shown: a header marked transposed swaps width and height.
    photo.Size = header.Transposed ? header.Size.transposed() : header.Size;
    photo.Camera = capture.Camera;
    // Without a capture time, the file's modification time is used, so sorting by time has a value
    // for every photo.
    photo.Time = capture.Time.isValid() ? capture.Time : QFileInfo(file).lastModified();
    return true;
}

// Natural order: digit runs compare by value and other characters by their case-folded code, so
// "img2" comes before "IMG10".
int CompareNatural(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            if (const int c = CompareDigits(a, i, b, j))
                return c;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string still has characters after the loop, it sorts after the other; a string that
    // is a prefix of the other comes first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal but for case or leading zeros: still one order only.
    return a.compare(b);
}

// Both orders are stable and fully decided: equal file names fall back to the full path, so
// same-named photos from different folders keep a fixed order.
void SortAutoFillPhotos(std::vector<TAutoFillPhoto>& photos, TAutoFillOrder order)
{
    auto byName = [](const TAutoFillPhoto& a, const TAutoFillPhoto& b) {
        if (const int c = CompareNatural(QFileInfo(a.Path).fileName(), QFileInfo(b.Path).fileName()))
            return c < 0;
        return CompareNatural(a.Path, b.Path) < 0;
    };
    if (order == TAutoFillOrder::FileName) {
        std::stable_sort(photos.begin(), photos.end(), byName);
        return;
    }
    // Sorts by capture time in milliseconds; equal times fall back to the name order.
    std::stable_sort(photos.begin(), photos.end(), [&](const TAutoFillPhoto& a, const TAutoFillPhoto& b) {
        const qint64 ta = a.Time.toMSecsSinceEpoch(), tb = b.Time.toMSecsSinceEpoch();
        if (ta != tb)
            return ta < tb;
        return byName(a, b);
    });
}

// The absolute log of the ratio, so a frame twice as wide as the photo costs the same as one half
// as wide (both ln 2, about 0.69). A missing or non-positive aspect costs nothing.
double AspectCost(double frame, double photo)
{
    if (!(frame > 0) || !(photo > 0))
        return 0;
    return std::abs(std::log(frame / photo));
}

// Tries every permutation of photos over frames and keeps the cheapest in photoOfFrame, where
// photoOfFrame[f] is the photo put in frame f. With unequal counts it returns infinity and the
// identity order.
double BestAssignment(const std::vector<double>& frames, const std::vector<double>& photos,
                      std::vector<int>& photoOfFrame)
{
    std::vector<int> perm(frames.size());
    std::iota(perm.begin(), perm.end(), 0);
    photoOfFrame = perm;
    if (frames.size() != photos.size())
        return std::numeric_limits<double>::infinity();
    double best = std::numeric_limits<double>::infinity();
    // Permutations in lexicographic order: the first of equal costs keeps
    // the photos in their order.
    do {
        double cost = 0;
        for (std::size_t f = 0; f < frames.size(); ++f)
            cost += AspectCost(frames[f], photos[std::size_t(perm[f])]);
        // The 1e-9 margin stops rounding noise from letting a later permutation of equal cost
        // replace an earlier one.
        if (cost < best - 1e-9) {
            best = cost;
            photoOfFrame = perm;
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
    return best;
}

// Returns the index of the template whose frame count equals the photo count and whose best
// assignment costs least. It returns -1 when no template has that many frames; on equal costs the
// first template is kept.
int ChooseTemplate(const std::vector<std::vector<double>>& templates, const std::vector<double>& photos,
                   std::vector<int>& photoOfFrame)
{
    int best = -1;
    double bestCost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        if (templates[i].size() != photos.size())
            continue;
        std::vector<int> assignment;
        const double c = BestAssignment(templates[i], photos, assignment);
        if (c < bestCost - 1e-9) {
            bestCost = c;
            best = int(i);
            photoOfFrame = assignment;
        }
    }
    return best;
}

// Splits the sorted photos into consecutive groups, one per page, each of a size found in sizes
// (ascending), using at most pages pages. cost[j][i] is the least cost of placing the first i
// photos on j pages, and taken[j][i] is the size of the last group in that best plan.
std::vector<int> GroupAutoFillPhotos(const std::vector<TAutoFillPhoto>& photos, int pages,
                                     const std::vector<int>& sizes, std::int64_t gapSeconds, bool useGaps)
{
    const int n = int(photos.size());
    if (n == 0 || pages <= 0 || sizes.empty())
        return {};
    const int largest = sizes.back();
    // The even share is clamped to the offered sizes. For example, with sizes 1 to 4 on 3 pages,
    // 10 photos give a share of 3.33 and 20 photos give 4.
    const double share = std::clamp(double(n) / pages, double(sizes.front()), double(largest));
    // gapsBefore[i]: pauses between photos 0..i.
    std::vector<int> gapsBefore(std::size_t(n), 0);
    // gapsBefore counts pauses longer than gapSeconds between neighbouring photos; with useGaps
    // false it stays all zero.
    for (int i = 1; i < n; ++i) {
        const bool gap = useGaps
                         && photos[std::size_t(i)].Time.toSecsSinceEpoch()
                                    - photos[std::size_t(i - 1)].Time.toSecsSinceEpoch()
                                > gapSeconds;
        gapsBefore[std::size_t(i)] = gapsBefore[std::size_t(i - 1)] + (gap ? 1 : 0);
    }
    const double inf = std::numeric_limits<double>::infinity();
    const std::size_t width = std::size_t(n) + 1;
    std::vector<double> cost(std::size_t(pages + 1) * width, inf);
    std::vector<int> taken(std::size_t(pages + 1) * width, 0);
    cost[0] = 0;
    for (int j = 0; j < pages; ++j)
        for (int i = 0; i < n; ++i) {
            const double here = cost[std::size_t(j) * width + std::size_t(i)];
            if (here == inf)
                continue;
            // The burst cut is charged when a group starts at photo i while photo i-1 belongs to
            // the same burst.
            const double cut = i > 0 && SameBurst(photos[std::size_t(i - 1)], photos[std::size_t(i)]) ? kBurstCut : 0;
            // Because sizes is ascending, the first size that runs past n ends the loop.
            for (int k : sizes) {
                if (i + k > n)
                    break;
                // Counts only the pauses between photos i to i+k-1; the pause before photo i is
                // not counted, because the group starts there.
                const int inside = gapsBefore[std::size_t(i + k - 1)] - gapsBefore[std::size_t(i)];
                // For example, a share of 3.33, a group of 4 and one pause inside cost 0.44 plus
                // 100, that is 100.44.
                const double c = here + (k - share) * (k - share) + kGapInside * inside + cut;
                double& next = cost[std::size_t(j + 1) * width + std::size_t(i + k)];
                if (c < next - 1e-9) {
                    next = c;
                    taken[std::size_t(j + 1) * width + std::size_t(i + k)] = k;
                }
            }
        }
    // The most photos that fit, on the cheapest page count.
    for (int m = n; m > 0; --m) {
        // The largest photo count m reachable on any page count wins, on its cheapest page count;
        // photos after m are left out.
        int bestPages = -1;
        double best = inf;
        for (int j = 1; j <= pages; ++j)
            if (cost[std::size_t(j) * width + std::size_t(m)] < best - 1e-9) {
                best = cost[std::size_t(j) * width + std::size_t(m)];
                bestPages = j;
            }
        if (bestPages < 0)
            continue;
        std::vector<int> groups;
        // Walks back from page count bestPages and photo count m, peeling off each last group,
        // then reverses the groups into page order.
        for (int j = bestPages, i = m; j > 0; --j) {
            const int k = taken[std::size_t(j) * width + std::size_t(i)];
            groups.push_back(k);
            i -= k;
        }
        std::reverse(groups.begin(), groups.end());
        return groups;
    }
    // The result is empty when no photo count is reachable, for example when every offered size is
    // larger than the photo count.
    return {};
}

// Keeps the document's page size, and only the templates that are not spreads, have frames and
// have a positive page size.
TAutoFillTemplates::TAutoFillTemplates(const TFBDocument& document)
    : FDocWidth(document.PageWidth)
    , FDocHeight(document.PageHeight)
{
    std::vector<std::unique_ptr<TFBPageTemplate>> all;
    FillLayoutList(all, document.Layouttypen, document.LayoutStil, document.NurEinLayoutStil);
    for (auto& t : all) {
        // A spread template runs one picture across the gutter: not a page's.
        if (t->Doppelseite || t->Frames.Count() == 0 || !(t->PageWidth > 0) || !(t->PageHeight > 0))
            continue;
        FList.push_back(std::move(t));
    }
}

TAutoFillTemplates::~TAutoFillTemplates() = default;

// Gives each frame's aspect as it comes out on the document's page, scaling template coordinates
// by the document-to-template ratio on each axis. For example, a 100x100 frame on a template half
// as wide and as tall as the page becomes 2:1. A turned page inverts every aspect, and a
// degenerate frame counts as square.
std::vector<double> TAutoFillTemplates::FrameAspects(int index, bool turnedPage) const
{
    const TFBPageTemplate& t = Item(index);
    const double sx = FDocWidth / t.PageWidth, sy = FDocHeight / t.PageHeight;
    std::vector<double> aspects;
    for (int i = 0; i < t.Frames.Count(); ++i) {
        const TFBElement* f = t.Frames.Items(i);
        const double w = f->Width * sx, h = f->Height * sy;
        const double a = w > 0 && h > 0 ? w / h : 1.0;
        aspects.push_back(turnedPage ? 1.0 / a : a);
    }
    return aspects;
}

// The distinct frame counts up to maxPerPage, ascending; GroupAutoFillPhotos depends on that
// order.
std::vector<int> TAutoFillTemplates::Sizes(int maxPerPage) const
{
    std::vector<int> sizes;
    for (const auto& t : FList) {
        const int k = t->Frames.Count();
        if (k <= maxPerPage && std::find(sizes.begin(), sizes.end(), k) == sizes.end())
            sizes.push_back(k);
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Runs ChooseTemplate over the frame aspects of all templates and returns a template index or -1.
int TAutoFillTemplates::Choose(const std::vector<double>& photoAspects, bool turnedPage,
                               std::vector<int>& photoOfFrame) const
{
    std::vector<std::vector<double>> aspects;
    for (int i = 0; i < Count(); ++i)
        aspects.push_back(FrameAspects(i, turnedPage));
    return ChooseTemplate(aspects, photoAspects, photoOfFrame);
}

// Collects the pages Fill uses, in document order from FromPage (or from the first page with
// WholeProduct). Pages with calendar elements or a shown picture are skipped, as is page 0 when
// ScreenMode is 1.
std::vector<TFBPage*> AutoFillPages(const TFBDocument& document, const TAutoFillOptions& options)
{
    std::vector<TFBPage*> pages;
    const int from = options.WholeProduct ? 0 : std::max(options.FromPage, 0);
    for (int i = from; i < document.Pages.Count(); ++i) {
        TFBPage* page = document.Pages.Items(i);
        // The title page of a book keeps its own design.
        if (document.ScreenMode == 1 && i == 0)
            continue;
        if (page->Kalenderlist.Count() > 0 || PageShowsPicture(*page))
            continue;
        pages.push_back(page);
    }
    return pages;
}

// Predicts the fill without changing the document, taking the largest group size as each page's
// capacity. For example, with adding off, 20 photos on 4 pages of 4 leave 4 out.
TAutoFillForecast ForecastAutoFill(const TFBDocument& document, int count, const TAutoFillOptions& options)
{
    TAutoFillForecast f;
    f.Pages = int(AutoFillPages(document, options).size());
    const std::vector<int> sizes = TAutoFillTemplates(document).Sizes(options.MaxPerPage);
    const int perPage = sizes.empty() ? 0 : sizes.back();
    f.PagesAdded = SpreadsNeeded(document, count, f.Pages, perPage, options.AddPages) * PagesPerSpread(document);
    f.LeftOut = std::max(0, count - (f.Pages + f.PagesAdded) * perPage);
    return f;
}

int DefaultAutoFillMaxPerPage(const TFBDocument& document)
{
    const float side = std::max(document.PageWidth, document.PageHeight);
    if (side >= 250)
        return 4;
    if (side >= 180)
        return 3;
    return 2;
}

// Returns a point of interest as fractions 0 to 1 of the preview, or the centre when the preview
// is missing, smaller than 3x3, or has no inner pixel above average energy. Each inner pixel's
// energy is its edge strength plus its distance from the mean brightness, tripled inside the skin
// range. Only energy above the average counts, and it counts squared, so a few strong regions
// dominate.
QPointF SalientCentre(const QImage& preview)
{
    if (preview.isNull() || preview.width() < 3 || preview.height() < 3)
        return QPointF(0.5, 0.5);
    const QImage img = preview.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    std::vector<int> luma(std::size_t(w) * std::size_t(h));
    std::vector<std::uint8_t> skin(luma.size());
    std::int64_t sum = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            // The brightness weights sum to 256, so the shift keeps brightness within 0 to 255;
            // each set of chroma weights sums to zero, which puts grey at 128.
            const int lum = (77 * r + 150 * g + 29 * b) >> 8;
            const int cb = 128 + ((-43 * r - 85 * g + 128 * b) >> 8);
            const int cr = 128 + ((128 * r - 107 * g - 21 * b) >> 8);
            const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
            luma[at] = lum;
            skin[at] = cb >= 77 && cb <= 127 && cr >= 133 && cr <= 173 && lum > 40 ? 1 : 0;
            sum += lum;
        }
    }
    const int mean = int(sum / std::int64_t(luma.size()));
    std::vector<double> energy(luma.size(), 0);
    double total = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
            // Uses central differences across and down; the border rows and columns are left out,
            // so the neighbours stay inside the image.
            const int edge = std::abs(luma[at + 1] - luma[at - 1]) + std::abs(luma[at + std::size_t(w)] - luma[at - std::size_t(w)]);
            const int contrast = std::abs(luma[at] - mean);
            const double e = double(edge + contrast) * (skin[at] ? 3.0 : 1.0);
            energy[at] = e;
            total += e;
        }
    // Only what stands out of the picture's usual texture pulls.
    const double average = total / double((w - 2) * (h - 2));
    double mass = 0, mx = 0, my = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const double e = energy[std::size_t(y) * std::size_t(w) + std::size_t(x)] - average;
            if (e <= 0)
                continue;
            const double weight = e * e;
            mass += weight;
            mx += weight * (x + 0.5);
            my += weight * (y + 0.5);
        }
    if (!(mass > 0))
        return QPointF(0.5, 0.5);
    // Dividing by width and height turns the pixel centroid into fractions; the added 0.5 counts
    // each pixel at its centre.
    return QPointF(mx / mass / w, my / mass / h);
}

// Sets the picture offsets so that centre sits as near the middle of the shown part as the
// picture's edges allow. Each offset is the window's start c - g/2 as a fraction of the room 1 - g
// it can move in. For example, g 0.5 and c 0.6 give 0.7. When g is at least 1, the offset is 0.5.
void CropAround(TFBPictureElement& frame, QPointF centre)
{
    const QSize size = PicturePixelSize(frame);
    if (size.isEmpty() || !(frame.Width > 0) || !(frame.Height > 0))
        return;
    // The shown part at zoom 1 is the largest box of the frame's aspect
    // inside the picture, made smaller by the zoom.
    const double pw = size.width(), ph = size.height();
    // Starts from the full picture width and the height the frame's aspect needs, and fits the
    // height instead when that is too tall. For example, a 4000x3000 picture in a square frame
    // gives a 3000x3000 box.
    double d = pw, e = frame.Height * d / frame.Width;
    if (ph < e) {
        e = ph;
        d = frame.Width * e / frame.Height;
    }
    const double gw = d / frame.Zoom() / pw, gh = e / frame.Zoom() / ph;
    auto offset = [](double c, double g) { return g < 1 ? std::clamp((c - g / 2) / (1 - g), 0.0, 1.0) : 0.5; };
    frame.SetOffsetX(float(offset(centre.x(), gw)));
    frame.SetOffsetY(float(offset(centre.y(), gh)));
}

namespace {

// The fill proper; records go on the undo stack one by one and are made
// one step (or taken back) by the caller.
void Fill(TFBDocument& doc, std::vector<TAutoFillPhoto>& photos, const TAutoFillOptions& options,
          IAutoFillHost& host, TAutoFillResult& result)
{
    TUndoManager& undo = GetUndoManager();
    const TAutoFillTemplates templates(doc);
    const std::vector<int> sizes = templates.Sizes(options.MaxPerPage);
    // Without a usable template or photo nothing is touched: BeforeStructureChange is not called
    // and Changed stays false.
    if (sizes.empty() || photos.empty())
        return;
    const int perPage = sizes.back();
    std::vector<TFBPage*> pages = AutoFillPages(doc, options);
    const int spreads = SpreadsNeeded(doc, int(photos.size()), int(pages.size()), perPage, options.AddPages);
    if (spreads == 0 && pages.empty())
        return;
    // The host is told once, before pages are inserted or layouts applied, and from here on the
    // result counts as a change.
    host.BeforeStructureChange();
    result.Changed = true;
    for (int s = 0; s < spreads; ++s) {
        int at = 0, source = 0;
        // The place is recomputed for every spread, because each insertion moves the last spread.
        if (!InsertPlace(doc, at, source))
            break;
        const int before = doc.Pages.Count();
        // The record is taken before the insert; an insert that adds no page drops its record
        // again and stops further adding.
        undo.AddSeiteEinfuegen(at);
        doc.InsertSpread(at, source);
        if (doc.Pages.Count() == before) {
            undo.DropLast();
            break;
        }
        result.PagesAdded += doc.Pages.Count() - before;
    }
    // New pages change which pages can be filled, so the list is read again.
    if (result.PagesAdded > 0)
        pages = AutoFillPages(doc, options);

    // Pauses weigh in the grouping only in capture-time order.
    const bool useGaps = options.Order == TAutoFillOrder::CaptureTime;
    const std::vector<int> groups = GroupAutoFillPhotos(photos, int(pages.size()), sizes, options.GapSeconds, useGaps);

    // Layouts first, then the pictures: every page record is taken while
    // its spread is still as the user left it.
    struct TPlaced {
        TFBPictureElement* Frame;
        int Photo;
    };
    std::vector<TPlaced> placing;
    std::vector<int> recordedSpreads;
    int next = 0;
    // Groups map to pages one to one, in order. next is the index of the group's first photo and
    // advances even when no template fits, so those photos get no frame.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        TFBPage* page = pages[g];
        // Seitenausrichtung 1 marks a turned page: frame aspects are inverted for the choice, and
        // the loaded pictures are rotated later.
        const bool turned = page->Seitenausrichtung == 1;
        std::vector<double> aspects;
        for (int k = 0; k < groups[g]; ++k)
            aspects.push_back(photos[std::size_t(next + k)].Aspect());
        std::vector<int> photoOfFrame;
        const int chosen = templates.Choose(aspects, turned, photoOfFrame);
        if (chosen < 0) {
            next += groups[g];
            continue;
        }
        const int spread = page->SpreadIndex();
        // One layout record per spread, taken before the first layout on that spread is applied,
        // while the spread is still unchanged.
        if (std::find(recordedSpreads.begin(), recordedSpreads.end(), spread) == recordedSpreads.end()) {
            undo.AddLayoutEinfuegen(doc, spread);
            recordedSpreads.push_back(spread);
        }
        templates.Item(chosen).ApplyTo(page);
        // After ApplyTo, frame f takes photo next + photoOfFrame[f].
        for (int f = 0; f < page->Piclist.Count() && f < int(photoOfFrame.size()); ++f)
            placing.push_back({static_cast<TFBPictureElement*>(page->Piclist.Items(f)), next + photoOfFrame[std::size_t(f)]});
        next += groups[g];
    }
    // Counts the photos after the last group.
    result.LeftOut = int(photos.size()) - next;

    const int count = int(placing.size());
    for (int i = 0; i < count; ++i) {
        // Cancelling returns at once; AutoFillDocument then cancels the whole undo group,
        // including the inserted pages and applied layouts.
        if (!host.Progress(i, count)) {
            result.Cancelled = true;
            return;
        }
        TFBPictureElement& frame = *placing[std::size_t(i)].Frame;
        const TAutoFillPhoto& photo = photos[std::size_t(placing[std::size_t(i)].Photo)];
        // Each picture gets its own record before it is loaded, so a failed load can drop just
        // that record.
        undo.AddBildEinfuegen(frame);
        QString why;
        try {
            frame.LoadPicture(photo.Path);
            if (!HasPicturePixels(frame))
                why = AutoFillText("(kein Bild)");
        } catch (const Exception& e) {
            // A failure message from the loader is kept; an empty one is replaced by the generic
            // text.
            why = e.message().isEmpty() ? AutoFillText("(kein Bild)") : e.message();
        }
        if (!why.isEmpty()) {
            // The frame stays empty; its record would only restore that.
            frame.ClearPicture();
            undo.DropLast();
            result.Failures.append(photo.Path + QLatin1Char(' ') + why);
            continue;
        }
        TFBPage* page = frame.Page;
        if (page->Seitenausrichtung == 1)
            frame.RotatePicture(doc.ScreenQuerformatWinkel == -90 ? 0 : 2);
        // The salient point comes from the picture manager's thumbnail of the freshly loaded
        // picture.
        CropAround(frame, SalientCentre(doc.Bildmanager().GetThumbnail(frame.RefIndex())));
        ++result.Placed;
        // FirstPage ends as the lowest page index that received a picture, or stays -1 when none
        // did.
        const int index = doc.IndexOfPage(page);
        if (result.FirstPage < 0 || index < result.FirstPage)
            result.FirstPage = index;
    }
}

} // namespace

// Examines every file first; unreadable ones go to Failures with their reason and never reach
// Fill. The fill is one undo group: an exception or a cancel cancels the group and restores the
// Modified flag. Otherwise the group is closed, and the document is marked modified when Fill
// changed anything.
TAutoFillResult AutoFillDocument(TFBDocument& document, const QStringList& files, const TAutoFillOptions& options,
                                 IAutoFillHost& host)
{
    TAutoFillResult result;
    std::vector<TAutoFillPhoto> photos;
    for (const QString& path : files) {
        TAutoFillPhoto photo;
        QString why;
        if (ExamineAutoFillPhoto(path, photo, why))
            photos.push_back(photo);
        else
            result.Failures.append(path + QLatin1Char(' ') + why);
    }
    SortAutoFillPhotos(photos, options.Order);

    TUndoManager& undo = GetUndoManager();
    const int start = undo.BeginGroup();
    const bool wasModified = document.Modified;
    try {
        Fill(document, photos, options, host, result);
    } catch (...) {
        undo.CancelGroup(start, document);
        document.Modified = wasModified;
        throw;
    }
    if (result.Cancelled) {
        undo.CancelGroup(start, document);
        document.Modified = wasModified;
        // The counts are reset because the cancelled group leaves nothing of the fill in the
        // document; Failures and LeftOut are kept.
        result.Placed = 0;
        result.PagesAdded = 0;
        result.FirstPage = -1;
        return result;
    }
    undo.EndGroup(start);
    if (result.Changed)
        document.Modified = true;
    return result;
}

// Translates a German source text of this dialog, formatting it with args when given; without a
// localizer the key itself is used. When the first text is missing from the localizer's defaults,
// all texts are registered first.
QString AutoFillText(const char* german, const QVariantList& args)
{
    const QString key = QString::fromUtf8(german);
    if (!HasLocalizer())
        return args.isEmpty() ? key : Format(key, args);
    TLocalizer& localizer = Localizer();
    QString text;
    if (!localizer.DefaultTexts.FindString(QString::fromLatin1(kSection), QString::fromUtf8(kTexts[0]), text))
        RegisterAutoFillTexts(localizer);
    if (args.isEmpty())
        return localizer.Lookup(QString::fromLatin1(kSection), key, key);
    return localizer.TranslateFmt(QString::fromLatin1(kSection), key, args);
}

// Registers every text of kTexts under kSection.
void RegisterAutoFillTexts(TLocalizer& localizer)
{
    for (const char* text : kTexts)
        localizer.RegisterSectionText(QString::fromLatin1(kSection), QString::fromUtf8(text));
}
