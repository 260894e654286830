// Elements, element lists and picture links of the document model.

#include "base/Arith.h"
#include "calendar/Kalender.h"
#include "calendar/KalenderPainter.h"
#include "graphics/ShadowBitmap.h"
#include "model/BildManager.h"
#include "model/FrameOutline.h"
#include "model/ZadoveroDocument.h"
#include "storage/DataFile.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Key names of the data file entries; reading and writing use the same constants, so a renamed key
// makes records already written unreadable under that name.
const QString kClassname = QStringLiteral("Classname");
const QString kCenterX = QStringLiteral("CenterX");
const QString kCenterY = QStringLiteral("CenterY");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kAngle = QStringLiteral("Angle");
const QString kCanZoomAndTrack = QStringLiteral("CanZoomAndTrack");
const QString kZoom = QStringLiteral("Zoom");
const QString kOffsetX = QStringLiteral("OffsetX");
const QString kOffsetY = QStringLiteral("OffsetY");
const QString kRefIndex = QStringLiteral("RefIndex");
const QString kBorderWidth = QStringLiteral("BorderWidth");
const QString kBorderColor = QStringLiteral("BorderColor");
const QString kRegionTyp = QStringLiteral("RegionTyp");
const QString kRTF = QStringLiteral("RTF");
const QString kHasShadow = QStringLiteral("HasShadow");
const QString kHorzAlign = QStringLiteral("HorzAlign");
const QString kVertAlign = QStringLiteral("VertAlign");
const QString kIsLeftPage = QStringLiteral("IsLeftPage");
const QString kFile = QStringLiteral("File");
// Appended to an element's path, so the calendar data lies in a sub-path beneath the element's own
// keys: path "X" gives "X/KalenderData".
const QString kKalenderData = QStringLiteral("/KalenderData");

// Stored floats come from untrusted files: a value that is not finite or
// lies outside what a page could ever hold takes the default.
float ReadSaneFloat(TCustomDataFile& file, const QString& path, const QString& key, float def, double lo,
                    double hi)
{
    // The check runs on the double before narrowing, so a stored value beyond float range is
    // caught by lo/hi and does not become infinity; a missing key returns def, which then passes
    // the check.
    const double v = file.ReadFloat(path, key, def);
    if (!std::isfinite(v) || v < lo || v > hi)
        return def;
    return float(v);
}

// An 8-bit field read from a 32-bit entry: outside its table the default.
std::uint8_t ReadSmallInt(TCustomDataFile& file, const QString& path, const QString& key, int def, int maxValue)
{
    // A negative or too large entry (300 with maxValue 3) falls back to def; the cast to 8 bits
    // happens only after the range test, so a stored value cannot wrap into a valid one.
    const qint32 v = file.ReadInteger(path, key, def);
    return std::uint8_t(v >= 0 && v <= maxValue ? v : def);
}

constexpr double kMaxCoordinate = 100000; // 100 m
// Angles up to a hundred full turns either way are accepted; GetRotatedSize reduces them with
// fmod, so larger values add nothing but risk.
constexpr double kMaxAngle = 36000;

// NaN fails every comparison and would pass through std::clamp unchanged, so it is caught first
// and becomes 1; +infinity clamps to 4 and -infinity to 1.
float ClampZoom(float z)
{
    if (std::isnan(z))
        return 1;
    return std::clamp(z, 1.0f, 4.0f);
}

// Same scheme for pan offsets: NaN gives 0.5, which centres the visible part of the picture in
// SourceRect, and anything else is held to 0..1.
float ClampOffset(float o)
{
    if (std::isnan(o))
        return 0.5f;
    return std::clamp(o, 0.0f, 1.0f);
}

// True when the record holds a File entry; only then do the embedded readers ask the store to add
// a picture, so a record without one leaves the frame empty.
bool HasEmbeddedPicture(TCustomDataFile& file, const QString& path)
{
    TDataFileEntry entry;
    return file.FindEntry(path, kFile, entry);
}

} // namespace

// ---------------------------------------------------------------------------
// TFBElement

TFBElement::TFBElement(TFBPage* page)
    : Page(page)
{
}

TFBElement::~TFBElement() = default;

// Null for an element that is not on a page; Store and every reference count change below depend
// on this.
TFBDocument* TFBElement::Document() const
{
    return Page ? Page->Document : nullptr;
}

// Null without a document; the picture methods then change FRefIndex alone and touch no count.
TBildmanager* TFBElement::Store() const
{
    TFBDocument* doc = Document();
    return doc ? &doc->Bildmanager() : nullptr;
}

// Base elements draw nothing; the calendar element overrides this.
void TFBElement::Draw(TDrawContext&, bool) {}

void TFBElement::WriteGeometry(TCustomDataFile& file, const QString& path) const
{
    file.WriteFloat(path, kCenterX, CenterX);
    file.WriteFloat(path, kCenterY, CenterY);
    file.WriteFloat(path, kWidth, Width);
    file.WriteFloat(path, kHeight, Height);
    file.WriteFloat(path, kAngle, Angle);
}

// Each value is read through ReadSaneFloat: a missing, non-finite or out-of-range entry gives 10
// for position and size and 0 for the angle, and width and height may not be negative.
void TFBElement::ReadGeometry(TCustomDataFile& file, const QString& path)
{
    CenterX = ReadSaneFloat(file, path, kCenterX, 10, -kMaxCoordinate, kMaxCoordinate);
    CenterY = ReadSaneFloat(file, path, kCenterY, 10, -kMaxCoordinate, kMaxCoordinate);
    Width = ReadSaneFloat(file, path, kWidth, 10, 0, kMaxCoordinate);
    Height = ReadSaneFloat(file, path, kHeight, 10, 0, kMaxCoordinate);
    Angle = ReadSaneFloat(file, path, kAngle, 0, -kMaxAngle, kMaxAngle);
}

// The class name comes first so that CreateElement can rebuild the right type when the record is
// read back.
void TFBElement::SaveToDataFile(TCustomDataFile& file, const QString& path) const
{
    file.WriteString(path, kClassname, ClassName());
    WriteGeometry(file, path);
}

// The class name is not read here; the reader already used it to choose the type it built.
void TFBElement::LoadFromDataFile(TCustomDataFile& file, const QString& path)
{
    ReadGeometry(file, path);
}

// At this level an embedded record holds only the class name; TFBSizeableElement adds the
// geometry.
void TFBElement::WriteEmbeddedRecord(TCustomDataFile& file, const QString& path) const
{
    file.WriteString(path, kClassname, ClassName());
}

// Reads nothing, so a base element keeps its own geometry when an embedded record is applied to
// it.
void TFBElement::ReadEmbeddedRecord(TCustomDataFile&, const QString&) {}

// x and y are relative to the element's centre in unrotated coordinates; the box is closed, so a
// point exactly on an edge hits.
bool TFBElement::HitTest(float x, float y) const
{
    return -Width / 2 <= x && x <= Width / 2 && -Height / 2 <= y && y <= Height / 2;
}

// Bounding size of the rotated box. Multiples of 180 and odd multiples of 90 take exact branches,
// so cos and sin rounding adds no sliver there. For Angle 30, Width 40 and Height 20: cos 0.866,
// sin 0.5, w = 40*0.866 + 20*0.5 = 44.6, h = 40*0.5 + 20*0.866 = 37.3. fmod(-90, 180) is -90,
// which fabs also sends to the swap branch.
void TFBElement::GetRotatedSize(float& w, float& h) const
{
    const double a = std::fmod(double(Angle), 180.0);
    if (a == 0) {
        w = Width;
        h = Height;
        return;
    }
    if (std::fabs(a) == 90) {
        w = Height;
        h = Width;
        return;
    }
    const double rad = double(Angle) * std::numbers::pi / 180.0;
    const double c = std::fabs(std::cos(rad));
    const double s = std::fabs(std::sin(rad));
    w = float(Width * c + Height * s);
    h = float(Width * s + Height * c);
}

// ---------------------------------------------------------------------------
// TFBPictureElement

TFBPictureElement::TFBPictureElement(TFBPage* page)
    : TFBElement(page)
{
}

// A frame in a link dissolves the whole link: through the document when the link has one, so the
// document's list loses it too, otherwise by clearing every member's back pointer. After that the
// store's count for this frame's picture is released, when a store is still reachable.
TFBPictureElement::~TFBPictureElement()
{
    if (Link) {
        TFBPictureLink* link = Link;
        if (link->Document)
            link->Document->DeletePictureLink(link);
        else
            link->UnlinkAll();
    }
    if (FRefIndex != -1)
        if (TBildmanager* store = Store())
            store->DecRefCount(FRefIndex);
}

// -1 when detached; picture frames live in Piclist, while sizeable elements use Elementlist and
// calendars Kalenderlist.
int TFBPictureElement::IndexInList() const
{
    return Page ? Page->Piclist.IndexOf(this) : -1;
}

// The new index is counted before the old one is released, so setting the index the frame already
// holds never takes its count through zero in between. Without a store only the field changes.
// SetRefIndex(-1) is how the methods below release the current picture.
void TFBPictureElement::SetRefIndex(int index)
{
    if (TBildmanager* store = Store()) {
        store->IncRefCount(index);
        store->DecRefCount(FRefIndex);
    }
    FRefIndex = index;
}

// Pushes this frame's picture, zoom, offsets and border to every other member of its link; a frame
// without a link does nothing.
void TFBPictureElement::Sync()
{
    if (Link)
        Link->Sync(this);
}

// Each setter clamps or checks its value first and then syncs, so linked frames see only values in
// range.
void TFBPictureElement::SetZoom(float z)
{
    FZoom = ClampZoom(z);
    Sync();
}

void TFBPictureElement::SetOffsetX(float x)
{
    FOffsetX = ClampOffset(x);
    Sync();
}

void TFBPictureElement::SetOffsetY(float y)
{
    FOffsetY = ClampOffset(y);
    Sync();
}

// Only non-finite widths are replaced, by 0.
void TFBPictureElement::SetBorderWidth(float w)
{
    FBorderWidth = std::isfinite(w) ? w : 0;
    Sync();
}

void TFBPictureElement::SetBorderColor(TColor c)
{
    FBorderColor = c;
    Sync();
}

// Zoom and pan are reset so the new picture shows whole and centred. The old picture is released
// before the file is added. The result of AddFile is stored directly, not through SetRefIndex, so
// no further count is added for that index.
void TFBPictureElement::LoadPicture(const QString& fileName)
{
    FZoom = 1;
    FOffsetX = 0.5f;
    FOffsetY = 0.5f;
    SetRefIndex(-1);
    if (TBildmanager* store = Store())
        FRefIndex = store->AddFile(fileName);
    CanZoomAndTrack = true;
    Sync();
}

// The colour becomes a 48x48 filled bitmap in the store; CanZoomAndTrack is false for it, while
// LoadPicture and ClearPicture set it true.
void TFBPictureElement::SetSolidColor(TColor color)
{
    ClearPicture();
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(ToQColor(color));
    SetRefIndex(-1);
    if (TBildmanager* store = Store())
        FRefIndex = store->AddBitmap(img);
    CanZoomAndTrack = false;
    Sync();
}

// With no picture this returns at once, leaving CanZoomAndTrack and the link untouched.
void TFBPictureElement::ClearPicture()
{
    if (!HasPicture())
        return;
    SetRefIndex(-1);
    CanZoomAndTrack = true;
    Sync();
}

// An empty QImage when there is no store or no picture.
QImage TFBPictureElement::GetPicture() const
{
    TBildmanager* store = Store();
    if (!store || !HasPicture())
        return QImage();
    return store->GetBitmap(FRefIndex);
}

// Only the picture and its view settings change places; border, region and geometry stay with each
// frame. No count changes, because each index only changes owner. Both sides sync so that each
// link gets its new picture.
void TFBPictureElement::SwapPicture(TFBPictureElement& other)
{
    std::swap(FRefIndex, other.FRefIndex);
    std::swap(CanZoomAndTrack, other.CanZoomAndTrack);
    std::swap(FOffsetX, other.FOffsetX);
    std::swap(FOffsetY, other.FOffsetY);
    std::swap(FZoom, other.FZoom);
    Sync();
    other.Sync();
}

// Unlike SwapPicture this goes through SetRefIndex, so the shared picture gains one count. The
// setters clamp and sync on their own; the last Sync also carries CanZoomAndTrack, which is set
// directly.
void TFBPictureElement::CopyPictureFrom(const TFBPictureElement& other)
{
    SetRefIndex(other.FRefIndex);
    CanZoomAndTrack = other.CanZoomAndTrack;
    SetOffsetX(other.FOffsetX);
    SetOffsetY(other.FOffsetY);
    SetZoom(other.FZoom);
    Sync();
}

// MakeUnique gives the index this frame should use from now on; -1 cancels the rotation and leaves
// the frame as it was. direction is passed on unchanged.
void TFBPictureElement::RotatePicture(int direction)
{
    TBildmanager* store = Store();
    if (!store || !HasPicture())
        return;
    const int unique = store->MakeUnique(FRefIndex);
    if (unique == -1)
        return;
    // A copy takes over this frame's reference from the shared item.
    FRefIndex = unique;
    store->RotateBild(FRefIndex, direction);
    Sync();
}

// The screen angle applies only on pages with Seitenausrichtung set; otherwise 0. It is rounded
// with RoundHalfEven to whole degrees.
int TFBPictureElement::GetScreenAngle() const
{
    const TFBDocument* doc = Document();
    if (!doc || !Page->Seitenausrichtung)
        return 0;
    return RoundHalfEven(doc->ScreenQuerformatWinkel);
}

// The bounding box is tested first; RegionTyp 0 then hits everywhere in it, and 1 or 2 also
// require the point to lie inside the shaped outline.
bool TFBPictureElement::HitTest(float x, float y) const
{
    if (!TFBElement::HitTest(x, y))
        return false;
    if (RegionTyp == 0)
        return true;
    return FrameOutlineContains(RegionTyp, Width, Height, x, y);
}

// The crop rectangle in picture pixels. Source 0 measures in the full picture, taking its size
// from the store item or, when that is unknown, by loading the bitmap. Any other source measures
// in the thumbnail, so the result fits that image. An empty rectangle means there is nothing to
// show.
TRect TFBPictureElement::SourceRect(int source) const
{
    TBildmanager* store = Store();
    if (!store || !HasPicture())
        return TRect();
    const TBildManagerListItem* item = store->Find(FRefIndex);
    if (!item)
        return TRect();
    double pw = 0, ph = 0;
    if (source == 0) {
        pw = item->PicWidth;
        ph = item->PicHeight;
        if (pw <= 0 || ph <= 0) {
            const QImage full = store->GetBitmap(FRefIndex);
            pw = full.width();
            ph = full.height();
        }
    } else {
        const QImage thumb = store->GetThumbnail(FRefIndex);
        pw = thumb.width();
        ph = thumb.height();
    }
    if (pw <= 0 || ph <= 0)
        return TRect();

    // A linked frame's crop is worked out for the union of all members; this frame's share is then
    // cut out in proportion to where it lies in that union.
    const TRectF u = Link ? Link->GetUnionRect(this) : Rect();
    const double w = double(u.Right) - u.Left;
    const double h = double(u.Bottom) - u.Top;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return TRect();

    // The largest box of the frame's aspect that fits the picture.
    double d = pw;
    // For a 4000x3000 picture in a 100x50 frame: d = 4000 and e = 50*4000/100 = 2000, which fits
    // within 3000 and stays. At zoom 2, g = 2000 and v = 1000.
    double e = h * d / w;
    if (ph < e) {
        e = ph;
        d = w * e / h;
    }
    const double g = d / FZoom;
    const double v = e / FZoom;
    TRect r;
    if (!Link) {
        // Continuing the example with offsets 0.5: Left = (4000-2000)*0.5 = 1000, Top =
        // (3000-1000)*0.5 = 1000, Right = 3000 and Bottom = 2000; offset 0 crops from the top-left
        // corner and offset 1 from the bottom-right.
        r.Left = RoundHalfEven((pw - g) * FOffsetX);
        r.Top = RoundHalfEven((ph - v) * FOffsetY);
        r.Right = r.Left + RoundHalfEven(g);
        r.Bottom = r.Top + RoundHalfEven(v);
    } else {
        const double t = (pw - g) * FOffsetX;
        const double s = (ph - v) * FOffsetY;
        // For a union 200 wide starting at 0, with this frame from 100 to 200 and g = 2000, the
        // columns run from t + 1000 to t + 2000, so adjacent members show adjacent parts of the
        // picture.
        r.Left = RoundHalfEven(t + (double(Left()) - u.Left) / w * g);
        r.Right = RoundHalfEven(t + (double(Right()) - u.Left) / w * g);
        r.Top = RoundHalfEven(s + (double(Top()) - u.Top) / h * v);
        r.Bottom = RoundHalfEven(s + (double(Bottom()) - u.Top) / h * v);
    }
    // Rounding can put an edge one pixel outside the picture, so the edges are held to 0..pw and
    // 0..ph.
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, int(pw));
    r.Bottom = std::min(r.Bottom, int(ph));
    return r;
}

// Pixels across the longer side divided by that side in inches (millimetres / 25.4): 2000 pixels
// over 100 mm gives 2000 / 3.937, about 508. When width equals height, the height and the vertical
// pixel count are used.
int TFBPictureElement::GetResolution() const
{
    if (!HasPicture())
        return 0;
    const TRect r = SourceRect(0);
    const double side = Width > Height ? Width : Height;
    const double pixels = Width > Height ? r.Right - r.Left : r.Bottom - r.Top;
    if (!std::isfinite(side) || side <= 0)
        return 0;
    return RoundHalfEven(pixels / (side / 25.4));
}

// The next frame in this page's Piclist, else the first frame of the next later page that has any;
// null at the end of the document.
TFBPictureElement* TFBPictureElement::NextPictureElement() const
{
    if (!Page)
        return nullptr;
    const int i = Page->Piclist.IndexOf(this);
    if (i >= 0 && i + 1 < Page->Piclist.Count())
        return static_cast<TFBPictureElement*>(Page->Piclist.Items(i + 1));
    const TFBDocument* doc = Page->Document;
    if (!doc)
        return nullptr;
    // p > 0 ends the search when the page is not in the document, because IndexOfPage's -1 plus 1
    // is 0.
    for (int p = doc->IndexOfPage(Page) + 1; p > 0 && p < doc->Pages.Count(); ++p) {
        const TFBPage* next = doc->Pages.Items(p);
        if (next->Piclist.Count() > 0)
            return static_cast<TFBPictureElement*>(next->Piclist.Items(0));
    }
    return nullptr;
}

// Only the store index is saved, not the picture itself, so the record only means something
// together with the same store's contents.
void TFBPictureElement::SaveToDataFile(TCustomDataFile& file, const QString& path) const
{
    TFBElement::SaveToDataFile(file, path);
    file.WriteBool(path, kCanZoomAndTrack, CanZoomAndTrack);
    file.WriteFloat(path, kZoom, FZoom);
    file.WriteFloat(path, kOffsetX, FOffsetX);
    file.WriteFloat(path, kOffsetY, FOffsetY);
    file.WriteInteger(path, kRefIndex, FRefIndex);
    file.WriteFloat(path, kBorderWidth, FBorderWidth);
    file.WriteInteger(path, kBorderColor, qint32(FBorderColor));
    file.WriteInteger(path, kRegionTyp, RegionTyp);
}

// Every stored value is checked: zoom held to 1..4, offsets to 0..1, negative indices made -1, the
// border colour cut to 24 bits and RegionTyp held to 0..2. The index is set directly, without
// counting.
void TFBPictureElement::LoadFromDataFile(TCustomDataFile& file, const QString& path)
{
    TFBElement::LoadFromDataFile(file, path);
    CanZoomAndTrack = file.ReadBool(path, kCanZoomAndTrack, true);
    FZoom = ClampZoom(float(file.ReadFloat(path, kZoom, 1)));
    FOffsetX = ClampOffset(float(file.ReadFloat(path, kOffsetX, 0.5)));
    FOffsetY = ClampOffset(float(file.ReadFloat(path, kOffsetY, 0.5)));
    const qint32 ref = file.ReadInteger(path, kRefIndex, -1);
    FRefIndex = ref < 0 ? -1 : ref;
    FBorderWidth = ReadSaneFloat(file, path, kBorderWidth, 0, 0, kMaxCoordinate);
    FBorderColor = TColor(file.ReadInteger(path, kBorderColor, 0)) & 0xFFFFFF;
    RegionTyp = ReadSmallInt(file, path, kRegionTyp, 0, 2);
}

// Like SaveToDataFile but without geometry, and with the picture data written beside the settings,
// so the record can be read back into a different store.
void TFBPictureElement::WriteEmbeddedRecord(TCustomDataFile& file, const QString& path) const
{
    TFBElement::WriteEmbeddedRecord(file, path);
    file.WriteBool(path, kCanZoomAndTrack, CanZoomAndTrack);
    file.WriteFloat(path, kZoom, FZoom);
    file.WriteFloat(path, kOffsetX, FOffsetX);
    file.WriteFloat(path, kOffsetY, FOffsetY);
    file.WriteInteger(path, kRefIndex, FRefIndex);
    file.WriteFloat(path, kBorderWidth, FBorderWidth);
    file.WriteInteger(path, kBorderColor, qint32(FBorderColor));
    file.WriteInteger(path, kRegionTyp, RegionTyp);
    if (HasPicture())
        if (TBildmanager* store = Store())
            store->WriteEmbeddedRecord(file, path, FRefIndex);
}

// The current picture is released first. The record's stored index is never read; a picture comes
// only from the embedded data, and geometry stays as it is.
void TFBPictureElement::ReadEmbeddedRecord(TCustomDataFile& file, const QString& path)
{
    SetRefIndex(-1);
    CanZoomAndTrack = file.ReadBool(path, kCanZoomAndTrack, true);
    FZoom = ClampZoom(float(file.ReadFloat(path, kZoom, 1)));
    FOffsetX = ClampOffset(float(file.ReadFloat(path, kOffsetX, 0.5)));
    FOffsetY = ClampOffset(float(file.ReadFloat(path, kOffsetY, 0.5)));
    if (TBildmanager* store = Store(); store && HasEmbeddedPicture(file, path))
        FRefIndex = store->AddFromEmbeddedRecord(file, path);
    FBorderWidth = ReadSaneFloat(file, path, kBorderWidth, 0, 0, kMaxCoordinate);
    FBorderColor = TColor(file.ReadInteger(path, kBorderColor, 0)) & 0xFFFFFF;
    RegionTyp = ReadSmallInt(file, path, kRegionTyp, 0, 2);
    Sync();
}

// ---------------------------------------------------------------------------
// TFBSizeableElement

int TFBSizeableElement::IndexInList() const
{
    // -1 when detached; sizeable elements are kept in Elementlist.
    return Page ? Page->Elementlist.IndexOf(this) : -1;
}

void TFBSizeableElement::WriteEmbeddedRecord(TCustomDataFile& file, const QString& path) const
{
    TFBElement::WriteEmbeddedRecord(file, path);
    WriteGeometry(file, path);
    // The left-page flag is written here but not read back by ReadEmbeddedRecord.
    file.WriteBool(path, kIsLeftPage, Page && Page->IsLeftPage());
}

void TFBSizeableElement::ReadEmbeddedRecord(TCustomDataFile& file, const QString& path)
{
    // Only geometry is read; the IsLeftPage entry is not read here.
    ReadGeometry(file, path);
}

// ---------------------------------------------------------------------------
// TFBTextElement

TFBTextElement::TFBTextElement(TFBPage* page)
    : TFBSizeableElement(page)
{
}

TFBTextElement::~TFBTextElement() = default;

// Each text or alignment change sets ShadowDirty; the shadow bitmap is not rebuilt here.
void TFBTextElement::SetRTF(const QString& rtf)
{
    FRTF = rtf;
    ShadowDirty = true;
}

// Turning the shadow off frees the bitmap. Turning it on creates the bitmap once and marks it
// dirty, so both a new bitmap and a kept one are redrawn.
void TFBTextElement::SetHasShadow(bool value)
{
    FHasShadow = value;
    if (!value) {
        FShadow.reset();
        return;
    }
    if (!FShadow)
        FShadow = std::make_unique<TShadowBitmap>();
    ShadowDirty = true;
}

void TFBTextElement::SetHorzAlign(std::uint8_t value)
{
    FHorzAlign = value;
    ShadowDirty = true;
}

void TFBTextElement::SetVertAlign(std::uint8_t value)
{
    FVertAlign = value;
    ShadowDirty = true;
}

void TFBTextElement::WriteTextKeys(TCustomDataFile& file, const QString& path) const
{
    file.WriteString(path, kRTF, FRTF);
    file.WriteBool(path, kHasShadow, FHasShadow);
    file.WriteInteger(path, kHorzAlign, FHorzAlign);
    file.WriteInteger(path, kVertAlign, FVertAlign);
}

// The setters are used so that ShadowDirty and the shadow bitmap follow the loaded values;
// HorzAlign is held to 0..3 and VertAlign to 0..2.
void TFBTextElement::ReadTextKeys(TCustomDataFile& file, const QString& path)
{
    SetRTF(file.ReadString(path, kRTF, QString()));
    SetHasShadow(file.ReadBool(path, kHasShadow, false));
    SetHorzAlign(ReadSmallInt(file, path, kHorzAlign, 0, 3));
    SetVertAlign(ReadSmallInt(file, path, kVertAlign, 0, 2));
}

// Saving and embedding write the same text keys; the embedded form adds only what
// TFBSizeableElement writes.
void TFBTextElement::SaveToDataFile(TCustomDataFile& file, const QString& path) const
{
    TFBSizeableElement::SaveToDataFile(file, path);
    WriteTextKeys(file, path);
}

void TFBTextElement::LoadFromDataFile(TCustomDataFile& file, const QString& path)
{
    TFBSizeableElement::LoadFromDataFile(file, path);
    ReadTextKeys(file, path);
}

void TFBTextElement::WriteEmbeddedRecord(TCustomDataFile& file, const QString& path) const
{
    TFBSizeableElement::WriteEmbeddedRecord(file, path);
    WriteTextKeys(file, path);
}

void TFBTextElement::ReadEmbeddedRecord(TCustomDataFile& file, const QString& path)
{
    TFBSizeableElement::ReadEmbeddedRecord(file, path);
    ReadTextKeys(file, path);
}

// ---------------------------------------------------------------------------
// TFBClipartElement

TFBClipartElement::~TFBClipartElement()
{
    // Releases this element's count on its picture, when a store is still reachable.
    if (FRefIndex != -1)
        if (TBildmanager* store = Store())
            store->DecRefCount(FRefIndex);
}

void TFBClipartElement::SetRefIndex(int index)
{
    if (TBildmanager* store = Store()) {
        store->IncRefCount(index);
        store->DecRefCount(FRefIndex);
    }
    FRefIndex = index;
}

// The old picture is released first. The new one is sized from its pixel size at 300 dpi, scaled
// to half the page width, and if that is too tall, to half the page height with the aspect kept.
// Position and angle stay as they were.
void TFBClipartElement::LoadFromFile(const QString& fileName)
{
    SetRefIndex(-1);
    TBildmanager* store = Store();
    if (!store)
        return;
    FRefIndex = store->AddFile(fileName);
    const TBildManagerListItem* item = store->Find(FRefIndex);
    // Without usable pixel dimensions the element keeps its previous size.
    if (!item || item->PicWidth <= 0 || item->PicHeight <= 0)
        return;
    const TFBDocument* doc = Document();
    // For 1200x600 px on a 210x297 page: natural size 101.6x50.8 mm, w = 105, h = 50.8*105/101.6 =
    // 52.5, which is under 148.5, so the result is 105x52.5.
    const double naturalW = item->PicWidth / 300.0 * 25.4;
    const double naturalH = item->PicHeight / 300.0 * 25.4;
    double w = doc->PageWidth / 2.0;
    double h = naturalH * w / naturalW;
    if (h > doc->PageHeight / 2.0) {
        h = doc->PageHeight / 2.0;
        w = naturalW * h / naturalH;
    }
    Width = float(w);
    Height = float(h);
}

// Outside the box there is no hit. Inside it, transparent parts let clicks through: only a sampled
// pixel with alpha above 128 counts. Without a store, picture, ARGB32 bitmap or usable size, the
// whole box counts.
bool TFBClipartElement::HitTest(float x, float y) const
{
    if (!TFBElement::HitTest(x, y))
        return false;
    TBildmanager* store = Store();
    if (!store || FRefIndex == -1)
        return true;
    const QImage img = store->GetBitmap(FRefIndex);
    if (img.isNull() || img.format() != QImage::Format_ARGB32)
        return true;
    const double w = Width, h = Height;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return true;
    // A point on the right or bottom border samples the last column or row.
    const int px = std::clamp(RoundHalfEven(img.width() * (x + w / 2) / w), 0, img.width() - 1);
    const int py = std::clamp(RoundHalfEven(img.height() * (y + h / 2) / h), 0, img.height() - 1);
    return qAlpha(img.pixel(px, py)) > 128;
}

void TFBClipartElement::SaveToDataFile(TCustomDataFile& file, const QString& path) const
{
    TFBSizeableElement::SaveToDataFile(file, path);
    file.WriteInteger(path, kRefIndex, FRefIndex);
}

void TFBClipartElement::LoadFromDataFile(TCustomDataFile& file, const QString& path)
{
    TFBSizeableElement::LoadFromDataFile(file, path);
    const qint32 ref = file.ReadInteger(path, kRefIndex, -1);
    // The index is read without counting; negative values become -1.
    FRefIndex = ref < 0 ? -1 : ref;
}

void TFBClipartElement::WriteEmbeddedRecord(TCustomDataFile& file, const QString& path) const
{
    TFBSizeableElement::WriteEmbeddedRecord(file, path);
    // Picture data is written only for a clip-art that has a picture, so the reader adds nothing
    // when no File entry exists.
    if (FRefIndex != -1)
        if (TBildmanager* store = Store())
            store->WriteEmbeddedRecord(file, path, FRefIndex);
}

void TFBClipartElement::ReadEmbeddedRecord(TCustomDataFile& file, const QString& path)
{
    TFBSizeableElement::ReadEmbeddedRecord(file, path);
    // The current picture is released before the embedded one is added; the record's stored index
    // is never used.
    SetRefIndex(-1);
    if (TBildmanager* store = Store(); store && HasEmbeddedPicture(file, path))
        FRefIndex = store->AddFromEmbeddedRecord(file, path);
}

// ---------------------------------------------------------------------------
// TFBKalenderElement

TFBKalenderElement::TFBKalenderElement(TFBPage* page)
    : TFBElement(page)
    , FKalenderData(std::make_unique<TKalenderData>())
{
}

TFBKalenderElement::~TFBKalenderElement() = default;

int TFBKalenderElement::IndexInList() const
{
    return Page ? Page->Kalenderlist.IndexOf(this) : -1;
}

// A new painter is built on every draw from the calendar data and the document's Geburtstage and
// Feiertage, which are null when detached; it is kept in FPainter until the next draw.
void TFBKalenderElement::Draw(TDrawContext& context, bool)
{
    const TFBDocument* doc = Document();
    FPainter = CreateKalenderPainter(*FKalenderData, doc ? &doc->Geburtstage : nullptr,
                                     doc ? &doc->Feiertage : nullptr);
    FPainter->Paint(context, Left(), Top(), Width, Height);
}

void TFBKalenderElement::SaveToDataFile(TCustomDataFile& file, const QString& path) const
{
    TFBElement::SaveToDataFile(file, path);
    // The calendar data goes under path + /KalenderData, beside the element's own keys.
    FKalenderData->WriteToFile(file, path + kKalenderData);
}

void TFBKalenderElement::LoadFromDataFile(TCustomDataFile& file, const QString& path)
{
    TFBElement::LoadFromDataFile(file, path);
    FKalenderData->ReadFromFile(file, path + kKalenderData);
}

void TFBKalenderElement::WriteEmbeddedRecord(TCustomDataFile& file, const QString& path) const
{
    TFBElement::WriteEmbeddedRecord(file, path);
    FKalenderData->WriteToFile(file, path + kKalenderData);
}

void TFBKalenderElement::ReadEmbeddedRecord(TCustomDataFile& file, const QString& path)
{
    // Only the calendar data is replaced; the element's geometry stays as it is.
    FKalenderData->ReadFromFile(file, path + kKalenderData);
}

// ---------------------------------------------------------------------------
// Factory

std::unique_ptr<TFBElement> CreateElement(const QString& className, TFBPage* page)
{
    // Unknown or empty names give null; ReadPageRecord and TUndoElementLoeschen::Undo skip such
    // records. The names must match what ClassName writes.
    if (className == QLatin1String("TFBElement"))
        return std::make_unique<TFBElement>(page);
    if (className == QLatin1String("TFBPictureElement"))
        return std::make_unique<TFBPictureElement>(page);
    if (className == QLatin1String("TFBSizeableElement"))
        return std::make_unique<TFBSizeableElement>(page);
    if (className == QLatin1String("TFBKalenderElement"))
        return std::make_unique<TFBKalenderElement>(page);
    if (className == QLatin1String("TFBTextElement"))
        return std::make_unique<TFBTextElement>(page);
    if (className == QLatin1String("TFBClipartElement"))
        return std::make_unique<TFBClipartElement>(page);
    return nullptr;
}

// ---------------------------------------------------------------------------
// TFBPictureLink

TFBPictureLink::TFBPictureLink(TFBDocument* document)
    : Document(document)
{
}

TFBPictureLink::~TFBPictureLink()
{
    // Clears the back pointer of each member that still points here.
    UnlinkAll();
}

void TFBPictureLink::Add(TFBPictureElement* frame)
{
    // Null and already linked frames are refused, so a frame belongs to at most one link.
    if (!frame || frame->Link)
        return;
    List.push_back(frame);
    frame->Link = this;
}

void TFBPictureLink::UnlinkAll()
{
    // Only members whose Link still points here are cleared; a member pointing elsewhere is left
    // alone.
    for (TFBPictureElement* member : List)
        if (member->Link == this)
            member->Link = nullptr;
    List.clear();
}

void TFBPictureLink::Sync(TFBPictureElement* frame)
{
    // frame is the source and every other member takes its values. The index goes through
    // SetRefIndex, so each member gets its own count.
    for (TFBPictureElement* member : List) {
        if (member == frame)
            continue;
        // Direct assignments: a member's setters would sync back.
        member->SetRefIndex(frame->FRefIndex);
        member->FOffsetX = frame->FOffsetX;
        member->FOffsetY = frame->FOffsetY;
        member->FZoom = frame->FZoom;
        member->CanZoomAndTrack = frame->CanZoomAndTrack;
        member->FBorderWidth = frame->FBorderWidth;
        member->FBorderColor = frame->FBorderColor;
    }
}

// Members on the other page of a spread are shifted by one page width plus Stegbreite: to the
// right when frame is on a left page, to the left otherwise. That puts the union in frame's page
// coordinates; with width 210 and Stegbreite 5 the shift is 215. A non-finite union gives an empty
// rectangle, which SourceRect rejects.
TRectF TFBPictureLink::GetUnionRect(const TFBPictureElement* frame) const
{
    TRectF u = frame->Rect();
    const TFBDocument* doc = frame->Document();
    const bool leftPage = frame->Page && frame->Page->IsLeftPage();
    for (const TFBPictureElement* member : List) {
        TRectF r = member->Rect();
        if (member->Page != frame->Page && doc) {
            const float shift = doc->PageWidth + doc->Stegbreite;
            r = OffsetRectF(r, leftPage ? shift : -shift, 0);
        }
        u = UnionRectF(u, r);
    }
    if (!std::isfinite(u.Left) || !std::isfinite(u.Top) || !std::isfinite(u.Right) || !std::isfinite(u.Bottom))
        return TRectF();
    return u;
}
