/*
 * Paints the spread view into an off-screen bitmap, one layer over the other in a fixed order:
 * background gradient, shadow and optional cover, page backgrounds, picture frames with the
 * selection outline, calendars, the other elements with their text frames, the first-page marker
 * and the tracker. Paint clears the clip and transformation stacks, clips to the part of the
 * update rectangle that lies inside the bitmap, and catches any exception, so a failing step skips
 * the later ones and its message goes to LastError. TClipLevel and TPageMapping put the clip depth
 * and the view mapping back when their scope ends, also on a throw. MeetsUpdateRect lets the
 * element loops skip what a small repaint cannot touch.
 */
#include "editor/MainViewPainter.h"

#include "base/Colors.h"
#include "base/Errors.h"
#include "editor/Tracker.h"
#include "editor/ViewMapping.h"
#include "graphics/BitmapDrawContext.h"
#include "i18n/Localizer.h"
#include "model/ZadoveroDocument.h"
#include "render/DocDrawer.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The localizer section and key of the cover text; kCover is also the text used when there is no
// localizer or the key has no translation.
const char* const kSection = "TFBMainView";
const char* const kCover = "Cover";

// Display areas at least this wide or high get the wider shadow.
constexpr float kLargeDisplay = 175;

// The product whose pages have three keyhole notches in their top edge.
constexpr int kNotchedPrintSetting = 4;

// One dotted marker rectangle on the first page, drawn only when the document's PrintSetting
// equals this entry's.
struct TMarkerRect {
    int PrintSetting;
    TRectF Rect;
};
// Where the first page of some products carries its printed label.
constexpr TMarkerRect kFirstPageMarkers[] = {
    {1, {20.5f, 31, 60, 70.5f}},  {2, {48.5f, 70, 117, 134.5f}}, {5, {47, 70, 117, 125}},
    {6, {47, 70, 117, 125}},      {12, {19, 45, 73, 107}},       {15, {49, 25, 117, 90}},
};

// Without a localizer the key itself is the text. Otherwise the section text is registered before
// the lookup, and the lookup falls back to kCover.
QString CoverText()
{
    if (!HasLocalizer())
        return QString::fromLatin1(kCover);
    TLocalizer& localizer = Localizer();
    // Registered once per translator; a translator without it still falls
    // back to the German text below.
    static const TLocalizer* registered = nullptr;
    // Only the last localizer's address is remembered, so a different localizer, or switching back
    // to an earlier one, registers the text again.
    if (registered != &localizer) {
        RegisterMainViewTexts(localizer);
        registered = &localizer;
    }
    return localizer.Lookup(QString::fromLatin1(kSection), QString::fromLatin1(kCover),
                            QString::fromLatin1(kCover));
}

// Puts the clip back to the depth it had, also when a step throws.
class TClipLevel {
public:
    // Records the clip depth at construction; clips pushed later in the scope are popped by the
    // destructor.
    explicit TClipLevel(TDrawContext& dc) : Dc(dc), Depth(dc.ClipDepth()) {}
    ~TClipLevel()
    {
        // Only clips above the recorded depth are restored; clips set up before the guard stay in
        // place.
        while (Dc.ClipDepth() > Depth)
            Dc.RestoreClip();
    }
    TClipLevel(const TClipLevel&) = delete;
    TClipLevel& operator=(const TClipLevel&) = delete;

private:
    TDrawContext& Dc;
    int Depth;
};

// Sets a page's mapping on the context and puts the view mapping back.
class TPageMapping {
public:
    // Pushes the current transformation and replaces its matrix with the page's transformation
    // from the mapping (set, not multiplied); the destructor pops it so the view mapping is in
    // effect again.
    TPageMapping(TDrawContext& dc, TViewMapping& mapping, const TFBPage* page)
        : T(dc.Transformation())
    {
        T.Push();
        TTransformation pageMapping;
        mapping.PageTransformation(page, pageMapping);
        T.SetMatrix(pageMapping.Matrix());
    }
    ~TPageMapping() { T.Pop(); }
    TPageMapping(const TPageMapping&) = delete;
    TPageMapping& operator=(const TPageMapping&) = delete;

private:
    TTransformation& T;
};

// How far beyond its rectangle an element may draw: frame shadows reach
// 3 mm, text shadows 1.5 mm, borders half their width.
constexpr float kDrawReachMm = 4;

// Whether the element's drawing can reach into the update rectangle; the
// context's mapping is the element's page mapping. Skipping the others
// spares the picture look-ups, text layouts and clip regions of everything
// a small repaint does not touch.
bool MeetsUpdateRect(TDrawContext& dc, const TFBElement& element)
{
    // Every element gets the 4 mm margin.
    float reach = kDrawReachMm;
    // A picture frame's border adds to the margin; a negative border width adds nothing.
    if (const auto* frame = dynamic_cast<const TFBPictureElement*>(&element)) {
        // The heart has a fixed size of its own, whatever the frame's.
        if (frame->RegionTyp == 2)
            return true;
        reach += std::max(0.0f, frame->BorderWidth());
    }
    // Half extents plus margin; fabs keeps mirrored elements with negative width or height
    // measurable.
    const float w = std::fabs(element.Width) / 2 + reach;
    const float h = std::fabs(element.Height) / 2 + reach;
    // A NaN or infinite size gives no usable box, so the element is drawn instead of being
    // skipped.
    if (!std::isfinite(w) || !std::isfinite(h))
        return true;
    // The element's centre and angle go on top of the page mapping just long enough to take its
    // pixel bounding box; the pop leaves the page mapping for the caller.
    TTransformation& t = dc.Transformation();
    t.Push();
    t.Translate(element.CenterX, element.CenterY);
    t.Rotate(element.Angle);
    const TRect box = t.BoundingRect(-w, -h, w, h);
    t.Pop();
    const TRect u = dc.UpdateRect();
    // Two pixels of slack on each side absorb rounding. Example: box.Right 100 and u.Left 101 give
    // 101 < 102, so the element is still drawn.
    return box.Left - 2 < u.Right && u.Left < box.Right + 2 && box.Top - 2 < u.Bottom
           && u.Top < box.Bottom + 2;
}

// False for a null page; otherwise a linear search in the pages the view shows.
bool InView(const std::vector<TFBPage*>& pages, const TFBPage* page)
{
    return page && std::find(pages.begin(), pages.end(), page) != pages.end();
}

// The shadow width s is 2 when the display area is at least 175 wide or high, else 1. Example: 180
// by 120 gives s = 2, 120 by 100 gives s = 1.
void DrawShadows(TBitmapDrawContext& dc, TViewMapping& mapping)
{
    float w = 0, h = 0;
    mapping.DisplaySize(w, h);
    const float s = (w >= kLargeDisplay || h >= kLargeDisplay) ? 2 : 1;
    {
        // On screen a turned view is the display area with its sides
        // exchanged; the shadow is drawn unturned so that it falls to the
        // lower right there.
        float sw = w, sh = h;
        if (mapping.IsTurned())
            std::swap(sw, sh);
        TTransformation& t = dc.Transformation();
        t.Push();
        TTransformation unturned;
        mapping.UnturnedTransformation(unturned);
        t.SetMatrix(unturned.Matrix());
        // The try block pops the transformation on a throw; the TClipLevel inside it has already
        // undone the clip by then, so both stacks end where they began.
        try {
            TClipLevel clip(dc);
            // The Diff clip cuts the display area itself out, so the offset shadow shows only
            // where it sticks out beyond the area.
            dc.ClipRect(TRegionMode::Diff, -sw / 2, -sh / 2, sw / 2, sh / 2);
            dc.DrawShadowRect(s, s, sw, sh, 0, s);
        } catch (...) {
            t.Pop();
            throw;
        }
        t.Pop();
    }
    // The cover is drawn only in ScreenMode 1. It uses the view mapping again, over the whole
    // display area.
    const TFBDocument* doc = mapping.Document();
    if (!doc || doc->ScreenMode != 1)
        return;
    dc.SetPenStyle(TPenStyle::Solid);
    dc.SetPenColor(clGray);
    dc.SetBrushStyle(TBrushStyle::Solid);
    dc.SetBrushColor(kCoverColor);
    dc.Rectangle(0, 0, w, h);
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Style = TFontStyle::Bold;
    // The font is one fifth of the display height, truncated. Example: h = 120 gives size 24.
    font.Size = int(std::trunc(h / 5));
    font.Color = kMarkColor;
    dc.SetFont(font);
    dc.SetBrushStyle(TBrushStyle::Clear);
    const QString text = CoverText();
    // The same text is centred once in each half of the display area.
    dc.DrawText(text, kDtCenter | kDtVCenter, 0, 0, w / 2, h);
    dc.DrawText(text, kDtCenter | kDtVCenter, w / 2, 0, w, h);
    // The brush goes back to solid for the later steps, which expect it.
    dc.SetBrushStyle(TBrushStyle::Solid);
}

void NotchedOutline(TDrawContext& dc, float pw, float ph)
{
    dc.BeginPath();
    dc.MoveTo(0, 0);
    for (const float x : {13.0f, pw / 2, pw - 13}) {
        dc.LineTo(x - 0.7f, 0);
        dc.LineTo(x - 0.7f, 4.25f);
        dc.LineTo(x - 3.1f, 4.55f);
        dc.PolyBezierTo(PointF(x - 3.3f, 4.6f), PointF(x - 3.5f, 4.8f), PointF(x - 3.5f, 5.25f));
        dc.PolyBezierTo(PointF(x - 3.5f, 5.8f), PointF(x - 1.8f, 7), PointF(x, 7));
        dc.PolyBezierTo(PointF(x + 1.8f, 7), PointF(x + 3.5f, 5.8f), PointF(x + 3.5f, 5.25f));
        dc.PolyBezierTo(PointF(x + 3.5f, 4.8f), PointF(x + 3.3f, 4.6f), PointF(x + 3.1f, 4.55f));
        dc.LineTo(x + 0.7f, 4.25f);
        dc.LineTo(x + 0.7f, 0);
    }
    dc.LineTo(pw, 0);
    dc.LineTo(pw, ph);
    dc.LineTo(0, ph);
    dc.LineTo(0, 0);
    dc.EndPath();
    dc.StrokeAndFillPath();
}

void DrawPageBackgrounds(TBitmapDrawContext& dc, TViewMapping& mapping)
{
    // The document is dereferenced unchecked; Paint calls this only after mapping.Document()
    // returned non-null.
    const TFBDocument& doc = *mapping.Document();
    for (TFBPage* page : mapping.Pages()) {
        TPageMapping pm(dc, mapping, page);
        dc.SetPenColor(kMarkColor);
        // In ScreenMode 1 the pages get no outline, only their fill.
        dc.SetPenStyle(doc.ScreenMode == 1 ? TPenStyle::Clear : TPenStyle::Solid);
        dc.SetBrushStyle(TBrushStyle::Solid);
        dc.SetBrushColor(page->Seitenfarbe);
        if (doc.PrintSetting == kNotchedPrintSetting)
            NotchedOutline(dc, doc.PageWidth, doc.PageHeight);
        else
            dc.Rectangle(0, 0, doc.PageWidth, doc.PageHeight);
        dc.SetPenStyle(TPenStyle::Solid);
    }
}

// The width is set in pixels, so the outline keeps its thickness at every zoom. The clear brush
// leaves the frame's content visible.
void SelectionPen(TDrawContext& dc)
{
    dc.SetPenStyle(TPenStyle::Solid);
    dc.SetPenColor(kSelectionColor);
    dc.SetPenWidthPixels(kSelectionPenPixels);
    dc.SetBrushStyle(TBrushStyle::Clear);
}

void RestorePen(TDrawContext& dc)
{
    // Width 0 and solid styles are the state the other steps start from.
    dc.SetPenWidth(0);
    dc.SetPenStyle(TPenStyle::Solid);
    dc.SetBrushStyle(TBrushStyle::Solid);
}

// First every frame of every page is drawn, clipped to its page and skipped when outside the
// update rectangle. Then the selected frame is outlined, and so is each other frame linked to it,
// each under its own page's mapping.
void DrawPictureElements(TBitmapDrawContext& dc, TViewMapping& mapping, const TFBElement* selection)
{
    const TFBDocument& doc = *mapping.Document();
    TDocumentDrawer& drawer = GetDocumentDrawer();
    const std::vector<TFBPage*> pages = mapping.Pages();
    for (TFBPage* page : pages) {
        TPageMapping pm(dc, mapping, page);
        TClipLevel clip(dc);
        // Frames hanging over the page edge are cut at it. The clip is undone at the end of each
        // page's iteration.
        dc.ClipRect(TRegionMode::And, 0, 0, doc.PageWidth, doc.PageHeight);
        for (int i = 0; i < page->Piclist.Count(); ++i) {
            // The static_cast relies on Piclist holding only picture elements.
            auto* frame = static_cast<TFBPictureElement*>(page->Piclist.Items(i));
            if (MeetsUpdateRect(dc, *frame))
                drawer.DrawPictureElement(*frame, dc, false, 0);
        }
    }
    const auto* frame = dynamic_cast<const TFBPictureElement*>(selection);
    if (!frame)
        return;
    // The selection comes first. Null members, and the selection itself, are not added again from
    // the link list.
    std::vector<const TFBPictureElement*> outlined {frame};
    if (frame->Link)
        for (const TFBPictureElement* member : frame->Link->List)
            if (member && member != frame)
                outlined.push_back(member);
    for (const TFBPictureElement* f : outlined) {
        // Linked frames on pages this view does not show are not outlined.
        if (!InView(pages, f->Page))
            continue;
        TPageMapping pm(dc, mapping, f->Page);
        TClipLevel clip(dc);
        dc.ClipRect(TRegionMode::And, 0, 0, doc.PageWidth, doc.PageHeight);
        SelectionPen(dc);
        drawer.FramePath(*f, dc);
        dc.StrokePath();
        RestorePen(dc);
    }
}

// Calendars get no page clip and no update-rectangle test: each one is drawn whole. A selected
// calendar on a shown page then gets a rotated rectangle outline in the selection pen.
void DrawCalendars(TBitmapDrawContext& dc, TViewMapping& mapping, const TFBElement* selection)
{
    const std::vector<TFBPage*> pages = mapping.Pages();
    for (TFBPage* page : pages) {
        TPageMapping pm(dc, mapping, page);
        for (int i = 0; i < page->Kalenderlist.Count(); ++i)
            page->Kalenderlist.Items(i)->Draw(dc, false);
    }
    const auto* calendar = dynamic_cast<const TFBKalenderElement*>(selection);
    if (!calendar || !InView(pages, calendar->Page))
        return;
    TPageMapping pm(dc, mapping, calendar->Page);
    SelectionPen(dc);
    dc.RotatedRectangle(calendar->Angle, calendar->Width, calendar->Height, calendar->CenterX,
                        calendar->CenterY);
    RestorePen(dc);
}

// The frame of a text in its own turned coordinates: dotted when selected,
// otherwise only 2 mm marks at the corners.
void DrawTextFrame(TDrawContext& dc, const TFBTextElement& text, bool selected)
{
    // The frame is drawn in the text's own axes: the centre is moved to the origin and the angle
    // is undone, so the rectangle is always axis-aligned here.
    TTransformation& t = dc.Transformation();
    t.Push();
    t.Translate(text.CenterX, text.CenterY);
    t.Rotate(text.Angle);
    dc.SetPenColor(kMarkColor);
    dc.SetPenWidth(0);
    dc.SetBrushStyle(TBrushStyle::Clear);
    const float w = text.Width / 2;
    const float h = text.Height / 2;
    if (selected) {
        dc.SetPenStyle(TPenStyle::Dot);
        dc.Rectangle(-w, -h, w, h);
    } else {
        dc.SetPenStyle(TPenStyle::Solid);
        // Each corner gets an L of two strokes 2 units long, pointing into the text. Example: sx =
        // sy = 1 runs from (w, h - 2) to (w, h) to (w - 2, h).
        for (const float sx : {-1.0f, 1.0f})
            for (const float sy : {-1.0f, 1.0f})
                dc.Polyline({PointF(sx * w, sy * h - sy * 2), PointF(sx * w, sy * h),
                             PointF(sx * w - sx * 2, sy * h)});
    }
    // The styles are reset before the pop so the next element starts from solid pen and brush.
    dc.SetPenStyle(TPenStyle::Solid);
    dc.SetBrushStyle(TBrushStyle::Solid);
    t.Pop();
}

// Other elements are drawn clipped to their page. A text element also gets its frame marks, dotted
// only when it is the selection.
void DrawElements(TBitmapDrawContext& dc, TViewMapping& mapping, const TFBElement* selection)
{
    const TFBDocument& doc = *mapping.Document();
    for (TFBPage* page : mapping.Pages()) {
        TPageMapping pm(dc, mapping, page);
        TClipLevel clip(dc);
        dc.ClipRect(TRegionMode::And, 0, 0, doc.PageWidth, doc.PageHeight);
        for (int i = 0; i < page->Elementlist.Count(); ++i) {
            TFBElement* element = page->Elementlist.Items(i);
            // An element outside the update rectangle gets neither drawing nor frame marks.
            if (!MeetsUpdateRect(dc, *element))
                continue;
            element->Draw(dc, false);
            if (const auto* text = dynamic_cast<const TFBTextElement*>(element))
                DrawTextFrame(dc, *text, text == selection);
        }
    }
}

void DrawFirstPageMarker(TBitmapDrawContext& dc, TViewMapping& mapping)
{
    const TFBDocument& doc = *mapping.Document();
    // The marker is shown only in the first view and only if the document has a page.
    if (mapping.ViewIndex() != 0 || doc.Pages.Count() == 0)
        return;
    // Every entry whose print setting matches is drawn, each under the first page's mapping.
    for (const TMarkerRect& marker : kFirstPageMarkers) {
        if (marker.PrintSetting != doc.PrintSetting)
            continue;
        TPageMapping pm(dc, mapping, doc.Pages.Items(0));
        dc.SetPenColor(kMarkColor);
        dc.SetPenWidth(0);
        dc.SetPenStyle(TPenStyle::Dot);
        dc.SetBrushStyle(TBrushStyle::Clear);
        dc.RectangleF(marker.Rect);
        dc.SetPenStyle(TPenStyle::Solid);
        dc.SetBrushStyle(TBrushStyle::Solid);
    }
}

void DrawTracker(TBitmapDrawContext& dc, TViewMapping& mapping, const TFBElement* selection,
                 TTracker* tracker)
{
    // A null selection fails the dynamic_cast, so no tracker is drawn without a sizeable
    // selection, and none when the tracker is hidden.
    if (!tracker || !tracker->Visible || !dynamic_cast<const TFBSizeableElement*>(selection))
        return;
    if (!InView(mapping.Pages(), selection->Page))
        return;
    TPageMapping pm(dc, mapping, selection->Page);
    tracker->Draw(dc);
}

// Intersection of two rectangles. Without overlap Right or Bottom comes out below Left or Top,
// which Paint catches through the width and height test.
TRect Cut(const TRect& a, const TRect& b)
{
    return TRect {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom)};
}

} // namespace

void RegisterMainViewTexts(TLocalizer& localizer)
{
    localizer.RegisterSectionText(QString::fromLatin1(kSection), QString::fromLatin1(kCover));
}

// For each axis the current size is kept while it lies between the client size and 150 above it;
// otherwise it becomes the client size plus 50. A negative client size counts as 0. Example:
// client 800 with bitmap 850 stays 850; client 650 gives 850 > 800, so 700; client 900 gives 950.
QSize OffscreenBitmapSize(const QSize& current, const QSize& client)
{
    const auto axis = [](int have, int need) {
        if (have < need || have > need + kBitmapShrinkSlack)
            return need + kBitmapReserve;
        return have;
    };
    return QSize(axis(current.width(), std::max(0, client.width())),
                 axis(current.height(), std::max(0, client.height())));
}

// The gradient image is rebuilt only when the bitmap size changes. Each call copies just the box
// out of it.
void TMainViewPainter::FillBackground(TBitmapDrawContext& dc, const TRect& box)
{
    QImage& bitmap = dc.Bitmap();
    if (FBackground.size() != bitmap.size()) {
        FBackground = QImage(bitmap.size(), QImage::Format_RGB32);
        FBackground.fill(Qt::white);
        QPainter p(&FBackground);
        QLinearGradient gradient(0, 0, bitmap.width(), bitmap.height());
        gradient.setColorAt(0, QColor(252, 252, 254));
        gradient.setColorAt(1, QColor(244, 243, 238));
        p.fillRect(FBackground.rect(), gradient);
    }
    QPainter* p = dc.Canvas().Painter();
    if (!p)
        return;
    // Source composition replaces the pixels in the box instead of blending onto the last frame;
    // SourceOver is restored for the drawing that follows.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    const QRect r(box.Left, box.Top, box.Width(), box.Height());
    p->drawImage(r.topLeft(), FBackground, r);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool TMainViewPainter::Paint(TBitmapDrawContext& dc, const TScene& scene, const TRect& updateRect)
{
    // The error is cleared first, so LastError describes only this paint.
    FLastError.clear();
    QImage& bitmap = dc.Bitmap();
    // The update rectangle is cut to the bitmap. When nothing remains, or there is no mapping,
    // true is returned without drawing.
    const TRect box = Cut(updateRect, TRect {0, 0, bitmap.width(), bitmap.height()});
    if (box.Width() <= 0 || box.Height() <= 0 || !scene.Mapping)
        return true;
    TViewMapping& mapping = *scene.Mapping;

    // Clips and transformations left over from earlier drawing are cleared, so every layer starts
    // from the identity and the update clip.
    while (dc.ClipDepth() > 0)
        dc.RestoreClip();
    TTransformation& t = dc.Transformation();
    t.PopAll();
    t.Identity();
    // The update rectangle set here is what MeetsUpdateRect compares element boxes against.
    dc.SetUpdateRect(box);
    // Nothing outside the update rectangle is touched: the pixel loops cut
    // their work to it, and the clip keeps vector drawing out of it.
    dc.ClipRect(TRegionMode::Copy, float(box.Left), float(box.Top), float(box.Right),
                float(box.Bottom));
    bool ok = true;
    try {
        FillBackground(dc, box);
        // The mapping computes its transformation before it is read. The layers below draw in this
        // order, each over the ones before.
        mapping.SetupTransformation();
        if (mapping.Document()) {
            t.SetMatrix(mapping.Transformation().Matrix());
            DrawShadows(dc, mapping);
            DrawPageBackgrounds(dc, mapping);
            DrawPictureElements(dc, mapping, scene.Selection);
            DrawCalendars(dc, mapping, scene.Selection);
            DrawElements(dc, mapping, scene.Selection);
            DrawFirstPageMarker(dc, mapping);
            DrawTracker(dc, mapping, scene.Selection, scene.Tracker);
        }
    } catch (const std::exception& e) {
        ok = false;
        FLastError = QString::fromUtf8(e.what());
        // The message of the program's own Exception is preferred over what().
        if (const auto* ex = dynamic_cast<const Exception*>(&e))
            FLastError = ex->message();
    } catch (...) {
        ok = false;
        FLastError = QStringLiteral("unknown error");
    }
    if (!ok)
        qCWarning(lcView, "TFBMainView.Paint: %s", qUtf8Printable(FLastError));
    // The cleanup runs after success and after failure alike.
    while (dc.ClipDepth() > 0)
        dc.RestoreClip();
    t.PopAll();
    // The update rectangle goes back to kNoUpdateRect, so later drawing with this context is not
    // cut to the old rectangle.
    dc.SetUpdateRect(kNoUpdateRect);
    dc.Canvas().End();
    return ok;
}
