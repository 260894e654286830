/*
 * Draws documents into a TDrawContext: screen spreads, single pages for screen or print, and each
 * kind of page element. Page and spread drawing go through one shared TDocumentDrawer, which
 * GetDocumentDrawer returns; the picture elements' own Draw uses it too. It keeps two caches: RTF
 * layouts keyed by text element address, and picture samples for bitmap targets limited by a byte
 * budget. Both caches are emptied when the QCoreApplication shuts down. Each change of mapping or
 * clip is tied to a guard object, so it is undone when the scope ends.
 */
#include "render/DocDrawer.h"

#include "base/Arith.h"
#include "base/Codec1252.h"
#include "base/Colors.h"
#include "base/Errors.h"
#include "graphics/BitmapDrawContext.h"
#include "graphics/DrawContext.h"
#include "graphics/ShadowBitmap.h"
#include "model/BildManager.h"
#include "model/FrameOutline.h"
#include "model/ZadoveroDocument.h"
#include "richtext/RTFDrawer.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Text shadows are made at 150 dpi whatever the target.
constexpr double kShadowPixelsPerMm = 5.905512;
// Larger shadow bitmaps are not made: the size would come from a broken
// element, not from a page.
constexpr int kMaxShadowPixels = 8000;

// Every temporary change of the mapping and the clip is undone on the way
// out, also when an element throws, so the next element starts clean.
class TPushGuard {
public:
    // Push in the constructor and Pop in the destructor keep the transformation stack balanced on
    // every exit path.
    explicit TPushGuard(TDrawContext& context) : Context(context)
    {
        Context.Transformation().Push();
    }
    ~TPushGuard() { Context.Transformation().Pop(); }
    TPushGuard(const TPushGuard&) = delete;
    TPushGuard& operator=(const TPushGuard&) = delete;

private:
    TDrawContext& Context;
};

class TClipGuard {
public:
    // Does not clip: the caller sets the clip just before it and this only restores it at scope
    // end.
    explicit TClipGuard(TDrawContext& context) : Context(context) {}
    ~TClipGuard() { Context.RestoreClip(); }
    TClipGuard(const TClipGuard&) = delete;
    TClipGuard& operator=(const TClipGuard&) = delete;

private:
    TDrawContext& Context;
};

bool BoxesMeet(const TRect& a, const TRect& b)
{
    // Strict comparisons: boxes that only touch, where a.Right equals b.Left, do not meet.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Draws the text into a fresh 150-dpi grey mask and blurs it into the
// shadow picture.
void RebuildTextShadow(TFBTextElement& element, TRTFDrawer& drawer)
{
    TShadowBitmap* shadow = element.ShadowBitmap();
    const float w = element.Width;
    const float h = element.Height;
    // The flag and the sizes are set before any early return. A shadow too large to make is
    // therefore not tried again on every draw, only after a size change.
    element.ShadowDirty = false;
    element.ShadowWidth = w;
    element.ShadowHeight = h;
    element.ShadowBitmapWidth = w + 2;
    element.ShadowBitmapHeight = h + 2;
    // One millimetre of margin on each side for the blur. Example: a 40 mm wide text needs 42 ×
    // 5.905512 ≈ 248.0 pixels.
    const double pw = (double(w) + 2) * kShadowPixelsPerMm;
    const double ph = (double(h) + 2) * kShadowPixelsPerMm;
    // Non-finite sizes and sizes above 8000 pixels give an empty shadow; the limit is reached at a
    // text width of about 1352 mm.
    if (!std::isfinite(pw) || !std::isfinite(ph) || pw > kMaxShadowPixels
        || ph > kMaxShadowPixels) {
        shadow->SetSize(0, 0);
        return;
    }
    // At least 10 pixels per side, so a tiny or zero-sized text still gets a usable bitmap.
    shadow->SetSize(std::max(10, RoundHalfEven(pw)), std::max(10, RoundHalfEven(ph)));
    TBitmapDrawContext context(*shadow);
    context.Transformation().ScaleUniform(float(kShadowPixelsPerMm));
    shadow->ClearMask();
    shadow->SetOpacity(50);
    {
        // The clip keeps the text inside the frame, offset by the one-millimetre margin. The text
        // is centred at half the bitmap size in millimetres.
        context.ClipRect(TRegionMode::And, 1, 1, w + 1, h + 1);
        TClipGuard clip(context);
        drawer.DrawRTF(context, element.HorzAlign(), element.VertAlign(), w, h, (w + 2) / 2,
                       (h + 2) / 2);
    }
    shadow->MakeShadow(clBlack, 1.5);
}

void AppendOutline(TDrawContext& context, const QPainterPath& path)
{
    // Turns a QPainterPath into the context's own path calls; the caller opens and closes the
    // path.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            context.MoveTo(float(e.x), float(e.y));
            break;
        case QPainterPath::LineToElement:
            context.LineTo(float(e.x), float(e.y));
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic curve as one CurveToElement followed by two CurveToDataElements.
            // They are read together and skipped, and a curve cut short at the end is dropped.
            if (i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                context.PolyBezierTo(TPointF {float(e.x), float(e.y)},
                                     TPointF {float(c2.x), float(c2.y)},
                                     TPointF {float(end.x), float(end.y)});
                i += 2;
            }
            break;
        // Covers data elements that follow no curve.
        default:
            break;
        }
    }
}

bool IsValidPageIndex(const TFBDocument& document, int index)
{
    return index >= 0 && index < document.Pages.Count();
}

} // namespace

// Kept by the RTF it was read from: an element at an address another one
// had, or one changed back by undo, finds the layout its content calls
// for, never an older one. The drawer lays itself out again for another
// width.
struct TDocumentDrawer::TTextLayout {
    QString Rtf;
    TRTFDrawer Drawer;
};

TDocumentDrawer::TDocumentDrawer() = default;
TDocumentDrawer::~TDocumentDrawer() = default;

TRTFDrawer& TDocumentDrawer::LaidOutText(const TFBTextElement& element)
{
    // operator[] creates an empty slot for an unknown element, so the checks below tell new
    // elements from changed ones.
    std::unique_ptr<TTextLayout>& slot = FTexts[&element];
    const QString& rtf = element.RTF();
    if (slot && slot->Rtf == rtf)
        return slot->Drawer;
    // Far more than a document's texts: only elements long gone pile up.
    constexpr std::size_t kKept = 1024;
    // Only a new element can trigger the purge. After clear the slot reference points nowhere,
    // hence the fresh call, which finds a map of one and goes on.
    if (!slot && FTexts.size() > kKept) {
        FTexts.clear();
        return LaidOutText(element);
    }
    slot = std::make_unique<TTextLayout>();
    slot->Rtf = rtf;
    // A text that stops parsing part-way is drawn as far as it was read:
    // the rest of the page must still appear.
    try {
        slot->Drawer.SetText(ToCp1252(rtf));
    } catch (const Exception&) {
    }
    // Laid out even after a failed parse, so what was read still gets a layout.
    slot->Drawer.Layout(element.Width);
    return slot->Drawer;
}

void TDocumentDrawer::ClearTextLayouts()
{
    FTexts.clear();
}

void TDocumentDrawer::ClearPictureSamples()
{
    FSamples.clear();
    FSampleBytes = 0;
}

// Bytes are counted afresh and the stored total is not trusted. The least recently used sample set
// other than the one just drawn is evicted until the total fits or one set is left. Example:
// budget 100, drawn set 60, others 50 (used earlier) and 30: 50 goes, 90 remains.
void TDocumentDrawer::KeepWithinBudget(const TFBPictureElement* drawn, std::size_t budget)
{
    std::size_t bytes = 0;
    for (const auto& [element, frame] : FSamples)
        bytes += frame.Samples.Bytes();
    while (bytes > budget && FSamples.size() > 1) {
        auto oldest = FSamples.end();
        for (auto it = FSamples.begin(); it != FSamples.end(); ++it)
            if (it->first != drawn && (oldest == FSamples.end() || it->second.LastUse < oldest->second.LastUse))
                oldest = it;
        bytes -= oldest->second.Samples.Bytes();
        FSamples.erase(oldest);
    }
    FSampleBytes = bytes;
}

namespace {

TDocumentDrawer& TheDrawer()
{
    // Built on first use and shared by every caller.
    static TDocumentDrawer drawer;
    return drawer;
}

bool CachesReleaseRegistered = false;

// Laid-out texts hold font engines that belong to the application object:
// freed at static destruction they would reach Qt's per-thread font state
// after it is gone. The caches go with the application, like the font cache.
void ReleaseDrawerCaches()
{
    TheDrawer().ClearTextLayouts();
    TheDrawer().ClearPictureSamples();
    // Cleared so that a later application object registers the release again.
    CachesReleaseRegistered = false;
}

} // namespace

TDocumentDrawer& GetDocumentDrawer()
{
    // Called before an application exists, the release is registered on a later call that finds
    // one.
    if (!CachesReleaseRegistered && QCoreApplication::instance()) {
        qAddPostRoutine(ReleaseDrawerCaches);
        CachesReleaseRegistered = true;
    }
    return TheDrawer();
}

void TDocumentDrawer::DrawSpread(TFBDocument& document, TDrawContext& context, int quality,
                                 int spreadIndex)
{
    const int left = document.LeftPageIndex(spreadIndex);
    const int right = document.RightPageIndex(spreadIndex);
    const float w = document.PageWidth;
    switch (document.ScreenMode) {
    // Mode 1: a display-sized area with a silver drop shadow 3 units down and right. Both pages
    // are inset by the Umschlagbreite margin, and the right page starts after page width plus
    // Stegbreite. Example: margin 10, width 210, Steg 5 put the right page at x = 225.
    case 1: {
        float sw = 0, sh = 0;
        document.GetDisplaySize(sw, sh);
        const float m = document.Umschlagbreite;
        context.SetPenColor(clSilver);
        context.SetPenStyle(TPenStyle::Clear);
        context.SetBrushStyle(TBrushStyle::Solid);
        context.SetBrushColor(clSilver);
        context.Rectangle(3, 3, sw + 3, sh + 3);
        context.SetBrushColor(RGBColor(240, 240, 240));
        context.Rectangle(0, 0, sw, sh);
        context.SetPenStyle(TPenStyle::Solid);
        if (IsValidPageIndex(document, left)) {
            TPushGuard push(context);
            context.Transformation().Translate(m, m);
            DrawPage(*document.Pages.Items(left), context, false, quality);
        }
        if (IsValidPageIndex(document, right)) {
            TPushGuard push(context);
            context.Transformation().Translate(m + w + document.Stegbreite, m);
            DrawPage(*document.Pages.Items(right), context, false, quality);
        }
        break;
    }
    // Mode 2: both pages side by side from the origin, with no margin or background.
    case 2:
        if (IsValidPageIndex(document, left))
            DrawPage(*document.Pages.Items(left), context, false, quality);
        if (IsValidPageIndex(document, right)) {
            TPushGuard push(context);
            context.Transformation().Translate(w, 0);
            DrawPage(*document.Pages.Items(right), context, false, quality);
        }
        break;
    // Mode 0 takes the spread index as a page index.
    case 0:
        if (IsValidPageIndex(document, spreadIndex))
            DrawPage(*document.Pages.Items(spreadIndex), context, false, quality);
        break;
    default:
        break;
    }
}

void TDocumentDrawer::DrawPage(TFBPage& page, TDrawContext& context, bool printing, int quality)
{
    const TFBDocument* document = page.Document;
    if (!document)
        return;
    const float w = document->PageWidth;
    const float h = document->PageHeight;
    // Page colour and grey outline only appear on screen; printed pages get no background.
    if (!printing) {
        context.SetPenColor(RGBColor(208, 208, 208));
        context.SetPenStyle(TPenStyle::Solid);
        context.SetBrushStyle(TBrushStyle::Solid);
        context.SetBrushColor(page.Seitenfarbe);
        context.Rectangle(0, 0, w, h);
    }
    // Copy replaces any clip already set, so elements cannot draw outside the page; the guard
    // restores it after all three lists.
    context.ClipRect(TRegionMode::Copy, 0, 0, w, h);
    TClipGuard clip(context);
    // Drawing order is pictures, then calendars, then other elements, so later lists lie on top.
    for (int i = 0; i < page.Piclist.Count(); ++i)
        DrawPictureElement(*static_cast<TFBPictureElement*>(page.Piclist.Items(i)), context,
                           printing, quality);
    for (int i = 0; i < page.Kalenderlist.Count(); ++i)
        page.Kalenderlist.Items(i)->Draw(context, quality != 0);
    for (int i = 0; i < page.Elementlist.Count(); ++i)
        page.Elementlist.Items(i)->Draw(context, quality != 0);
}

void TDocumentDrawer::DrawPictureElement(TFBPictureElement& element, TDrawContext& context,
                                         bool printing, int quality)
{
    if (element.HasPicture()) {
        // A printed page is drawn once: samples kept for it would only
        // hold memory.
        DrawFramePicture(element, context, quality, !printing);
        return;
    }
    // Empty frames get a silver outline on screen only.
    if (printing)
        return;
    context.SetPenColor(clSilver);
    context.SetPenStyle(TPenStyle::Solid);
    context.SetBrushStyle(TBrushStyle::Clear);
    FramePath(element, context);
    context.StrokePath();
    // The brush goes back to solid, which the other drawing code here also restores.
    context.SetBrushStyle(TBrushStyle::Solid);
}

void TDocumentDrawer::DrawPicture(TFBPictureElement& element, TDrawContext& context, int quality)
{
    // Called through TFBPictureElement::Draw, so samples are kept.
    DrawFramePicture(element, context, quality, true);
}

void TDocumentDrawer::DrawFramePicture(TFBPictureElement& element, TDrawContext& context, int quality,
                                       bool keepSamples)
{
    if (!element.HasPicture())
        return;
    TFBDocument* document = element.Document();
    if (!document)
        return;
    const float cx = element.CenterX;
    const float cy = element.CenterY;
    const float w = element.Width;
    const float h = element.Height;
    const float angle = element.Angle;

    // Exact float comparison: only a frame exactly matching the page counts as covering it, and
    // then no shadow is drawn.
    const bool coversPage = cx == document->PageWidth / 2 && cy == document->PageHeight / 2
                            && w == document->PageWidth && h == document->PageHeight;
    if (document->PicturesHaveShadows && !coversPage) {
        // Diff clip takes the frame area out, so the shadow shows only where the picture does not
        // cover it.
        context.ClipRotatedRect(TRegionMode::Diff, angle, w, h, cx, cy);
        TClipGuard clip(context);
        context.DrawShadowRect(cx + 1.5f, cy + 1.5f, w, h, angle, 1.5f);
    }

    // Quality 0 uses the full bitmap and 1 the thumbnail; other values draw only the border.
    if (quality == 0 || quality == 1) {
        TBildmanager& store = document->Bildmanager();
        const QImage bitmap = quality == 0 ? store.GetBitmap(element.RefIndex())
                                           : store.GetThumbnail(element.RefIndex());
        const TRect source = SourceRect(element, quality);
        if (!bitmap.isNull() && source.Width() > 0 && source.Height() > 0) {
            if (bitmap.hasAlphaChannel()) {
                // Transparent parts show white, not the page colour.
                context.SetPenStyle(TPenStyle::Clear);
                context.SetBrushStyle(TBrushStyle::Solid);
                context.SetBrushColor(clWhite);
                context.RotatedRectangle(angle, w, h, cx, cy);
                context.SetPenStyle(TPenStyle::Solid);
            }
            bool clipped = false;
            // RegionTyp 1 clips to an ellipse and 2 to the frame outline; other values draw the
            // picture unclipped.
            if (element.RegionTyp == 1) {
                context.ClipEllipse(TRegionMode::And, angle, w, h, cx, cy);
                clipped = true;
            } else if (element.RegionTyp == 2) {
                FramePath(element, context);
                context.ClipToPath(TRegionMode::And);
                clipped = true;
            }
            const auto draw = [&] {
                // Samples are kept only for full quality drawn into a bitmap context with
                // keepSamples set; every other case draws directly.
                auto* target = quality == 0 && keepSamples ? dynamic_cast<TBitmapDrawContext*>(&context) : nullptr;
                if (!target) {
                    context.DrawImage(bitmap, source.Left, source.Top, source.Width(), source.Height(), cx,
                                      cy, w, h, angle);
                    return;
                }
                TFrameSamples& frame = FSamples[&element];
                frame.LastUse = ++FUses;
                target->DrawImageSampled(frame.Samples, bitmap, source.Left, source.Top, source.Width(),
                                         source.Height(), cx, cy, w, h, angle);
                const QImage& onto = target->Bitmap();
                // The budget is twice the target bitmap, but no less than MinSampleBudget.
                // Example: a 4000 × 3000 ARGB32 target holds 48,000,000 bytes, which gives
                // 96,000,000.
                KeepWithinBudget(&element, std::max(MinSampleBudget, 2 * std::size_t(onto.sizeInBytes())));
            };
            if (clipped) {
                TClipGuard clip(context);
                draw();
            } else {
                draw();
            }
        }
    }
    DrawBorder(element, context);
}

void TDocumentDrawer::DrawBorder(const TFBPictureElement& element, TDrawContext& context)
{
    const float bw = element.BorderWidth();
    // Written as !(bw > 0) so a NaN width is rejected as well.
    if (!(bw > 0))
        return;
    const float cx = element.CenterX;
    const float cy = element.CenterY;
    const float w = element.Width;
    const float h = element.Height;
    const float angle = element.Angle;

    bool openLeft = false;
    bool openRight = false;
    const TFBDocument* document = element.Document();
    // A linked frame that is close to upright can leave one side open. The open side is the right
    // one on a left page when the frame reaches within 1 mm of the page width, otherwise the left
    // one when it starts within 1 mm of the page's left edge.
    if (element.Link && document && ((angle > -45 && angle < 45) || angle > 315)) {
        float left = element.Left();
        float right = element.Right();
        // A rotated frame is measured by its rotated size around the centre.
        if (angle != 0 && angle != 180) {
            float rw = 0, rh = 0;
            element.GetRotatedSize(rw, rh);
            left = cx - rw / 2;
            right = cx + rw / 2;
        }
        if (element.Page && element.Page->IsLeftPage())
            openRight = right >= document->PageWidth - 1;
        else
            openLeft = left <= 1;
    }

    context.SetPenWidth(bw);
    context.SetPenColor(element.BorderColor());
    context.SetPenStyle(TPenStyle::Solid);
    context.SetBrushStyle(TBrushStyle::Clear);
    {
        TPushGuard push(context);
        context.Transformation().Translate(cx, cy);
        context.Transformation().Rotate(angle);
        context.BeginPath();
        // The open variants draw three sides and leave the path open; only the closed case calls
        // CloseFigure.
        if (openRight) {
            context.MoveTo(w / 2, h / 2);
            context.LineTo(-w / 2, h / 2);
            context.LineTo(-w / 2, -h / 2);
            context.LineTo(w / 2, -h / 2);
        } else if (openLeft) {
            context.MoveTo(-w / 2, -h / 2);
            context.LineTo(w / 2, -h / 2);
            context.LineTo(w / 2, h / 2);
            context.LineTo(-w / 2, h / 2);
        } else {
            context.MoveTo(-w / 2, -h / 2);
            context.LineTo(w / 2, -h / 2);
            context.LineTo(w / 2, h / 2);
            context.LineTo(-w / 2, h / 2);
            context.CloseFigure();
        }
        context.EndPath();
        context.StrokePath();
    }
    context.SetBrushStyle(TBrushStyle::Solid);
    // Pen width goes back to 0 and the brush to solid, so the next element does not inherit the
    // border pen.
    context.SetPenWidth(0);
}

// Builds the frame outline in the frame's position and rotation and leaves it as the current path;
// the caller strokes it or clips to it.
void TDocumentDrawer::FramePath(const TFBPictureElement& element, TDrawContext& context)
{
    TPushGuard push(context);
    context.Transformation().Translate(element.CenterX, element.CenterY);
    if (element.Angle != 0)
        context.Transformation().Rotate(element.Angle);
    context.BeginPath();
    AppendOutline(context, FrameOutline(element.RegionTyp, element.Width, element.Height));
    context.CloseFigure();
    context.EndPath();
}

TRect TDocumentDrawer::SourceRect(const TFBPictureElement& element, int quality)
{
    // Quality 0 asks for the full bitmap's rectangle; any other value asks for the thumbnail's.
    return element.SourceRect(quality == 0 ? 0 : 1);
}

void TFBPictureElement::Draw(TDrawContext& context, bool quality)
{
    // true maps to quality 1, the thumbnail, and false to 0, matching the quality != 0 that
    // DrawPage passes.
    GetDocumentDrawer().DrawPicture(*this, context, quality ? 1 : 0);
}

void TFBTextElement::Draw(TDrawContext& context, bool)
{
    const float cx = CenterX;
    const float cy = CenterY;
    const float w = Width;
    const float h = Height;
    TTransformation& t = context.Transformation();

    TRTFDrawer* drawer = nullptr;
    if (HasShadow() && ShadowBitmap()) {
        // A size change since the last rebuild marks the shadow stale.
        if (w != ShadowWidth || h != ShadowHeight)
            ShadowDirty = true;
        // One rebuild per draw: the flag is cleared before the text is
        // drawn, so a change it causes cannot start another round.
        if (ShadowDirty) {
            // The layout fetched for the shadow is reused for the text below.
            drawer = &GetDocumentDrawer().LaidOutText(*this);
            RebuildTextShadow(*this, *drawer);
        }
        TShadowBitmap* shadow = ShadowBitmap();
        if (shadow->Width() > 0 && shadow->Height() > 0) {
            TImageLock lock(shadow->Image());
            if (lock.Ok()) {
                TPushGuard push(context);
                // The shadow is drawn half a millimetre down and right of the text.
                t.Translate(cx + 0.5f, cy + 0.5f);
                t.Rotate(Angle);
                context.DrawImageAlpha(lock.Data(), 0, 0, shadow->Width(), shadow->Height(),
                                       -ShadowBitmapWidth / 2, -ShadowBitmapHeight / 2,
                                       ShadowBitmapWidth, ShadowBitmapHeight);
            }
        }
    }

    context.SetBrushStyle(TBrushStyle::Clear);
    {
        TPushGuard push(context);
        t.Translate(cx, cy);
        t.Rotate(Angle);
        // Text whose rotated box misses the update rectangle is skipped, so off-screen texts are
        // not laid out.
        if (BoxesMeet(t.BoundingRect(-w / 2, -h / 2, w / 2, h / 2), context.UpdateRect())) {
            if (!drawer)
                drawer = &GetDocumentDrawer().LaidOutText(*this);
            context.ClipRect(TRegionMode::And, -w / 2, -h / 2, w / 2, h / 2);
            TClipGuard clip(context);
            drawer->DrawRTF(context, HorzAlign(), VertAlign(), w, h, 0, 0);
        }
    }
    context.SetBrushStyle(TBrushStyle::Solid);
}

void TFBClipartElement::Draw(TDrawContext& context, bool)
{
    TFBDocument* document = Document();
    // FRefIndex -1 means no picture; nothing is drawn.
    if (!document || FRefIndex == -1)
        return;
    const QImage bitmap = document->Bildmanager().GetBitmap(FRefIndex);
    if (bitmap.isNull())
        return;
    // The whole bitmap is stretched into the element's rotated frame.
    context.DrawImage(bitmap, 0, 0, bitmap.width(), bitmap.height(), CenterX, CenterY, Width, Height,
                      Angle);
}
