/*
 * Keeps the page strip's state and behaviour apart from its widget: a row of cells, one per
 * spread, each with a cached preview and a caption, plus selection, scrolling, hit tests,
 * inserting and deleting spreads from the context menu, and drag and drop. The host is asked to
 * repaint, update scrolling and post work; document changes go to the multicaster as coming from
 * the sender. A drop is checked by DragOver, then carried out later through Queue. Queue drops the
 * work when the structure stamp or the document changed in between. Previews are cached under
 * their pages' serials and revisions, size, turn and pixel ratio, so a page's revision bump alone
 * makes its cell render anew.
 */
#include "editor/PageStripModel.h"

#include "base/Errors.h"
#include "base/InfoAusgabe.h"
#include "base/Prompts.h"
#include "base/WaitCursor.h"
#include "editor/ContextMenu.h"
#include "editor/DragFormats.h"
#include "editor/FrameIds.h"
#include "editor/Multicaster.h"
#include "editor/Tracker.h"
#include "graphics/BitmapDrawContext.h"
#include "i18n/Localizer.h"
#include "model/Undo.h"
#include "model/ZadoveroColor.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroPageTemplate.h"
#include "render/DocDrawer.h"

#include <QGuiApplication>
#include <QLine>
#include <QMimeData>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <set>

// Category for warnings when a preview fails to render.
Q_LOGGING_CATEGORY(lcStrip, "lumarbo.pagestrip")

namespace {

// Localizer section of the strip; each entry of kTexts is both a key and the text used when no
// translation exists.
constexpr const char* kSection = "TSFormSeiten";

constexpr const char* kTexts[] = {
    "Seite davor einfügen",
    "Seite dahinter einfügen",
    "Seite löschen",
    "Doppelseite davor einfügen",
    "Doppelseite dahinter einfügen",
    "Doppelseite löschen",
    "Soll die Doppelseite wirklich gelöscht werden?",
    "Soll die Seite wirklich gelöscht werden?",
};

// Frames of one link show one picture: for a drop they count as one frame.
bool SameOrLinked(const TFBPictureElement* a, const TFBPictureElement* b)
{
    // Equal pointers match, and so do two non-null frames that share the same non-null Link.
    return a == b || (a && b && a->Link && a->Link == b->Link);
}

QColor ButtonShadow()
{
    // The palette's Dark colour, used for the selection frame and the caption border.
    return QGuiApplication::palette().color(QPalette::Dark);
}

} // namespace

void RegisterPageStripTexts(TLocalizer& localizer)
{
    for (const char* text : kTexts)
        localizer.RegisterSectionText(QString::fromLatin1(kSection), QString::fromUtf8(text));
}

QString PageStripText(const char* german, const QVariantList& args)
{
    return SectionText(QString::fromLatin1(kSection), QString::fromUtf8(kTexts[0]), RegisterPageStripTexts, german,
                       args);
}

// ---------------------------------------------------------------------------
// The spread view's loading of dropped files, seen from the strip: progress
// goes to the status output, every loaded frame repaints the strip.

class TPageStripModel::TLoadView : public IEditView {
public:
    TLoadView(TPageStripModel& strip) : FStrip(strip), FMapping(FScroll)
    {
        FMapping.SetDocument(strip.Document());
    }

    TViewMapping& Mapping() override { return FMapping; }
    TTracker& Tracker() override { return FTracker; }
    TFBElement* Selection() const override { return nullptr; }
    void Select(TFBElement*) override {}
    void SelectionContentChanged() override {}
    void InvalidateElement(const TFBElement*) override { FStrip.FHost.InvalidateStrip(); }
    void InvalidateHandles() override {}
    void InvalidateAll() override { FStrip.FHost.InvalidateStrip(); }
    void RepaintNow() override { FStrip.FHost.InvalidateStrip(); }
    void ScrollPositionsChanged() override {}
    void ZoomAt(int, int, float) override {}
    void ShowView(int) override {}
    int CursorId() const override { return 0; }
    void SetCursorId(int) override {}
    void TakeFocus() override {}
    // Messages go to the status output only when one exists.
    void ShowMessagePanel(const QString& text) override
    {
        if (HasInfoAusgabe())
            InfoAusgabe().SetInfo(text);
    }
    void HideMessagePanel() override
    {
        if (HasInfoAusgabe())
            InfoAusgabe().SetInfo(QString());
    }
    // Each BeginBusy pushes one wait cursor and each EndBusy pops one, so nested pairs work; an
    // extra EndBusy is ignored.
    void BeginBusy() override { FBusy.push_back(std::make_unique<TWaitCursor>()); }
    void EndBusy() override
    {
        if (!FBusy.empty())
            FBusy.pop_back();
    }
    void Post(std::function<void()> work) override { FStrip.FHost.Post(std::move(work)); }
    // A structural change during loading runs the strip's StructureChanged, so queued drops and
    // frame ids from before are discarded.
    void BeforeStructureChange() override { FStrip.StructureChanged(); }
    void AfterStructureChange() override {}

private:
    TPageStripModel& FStrip;
    TScrollModel FScroll;
    TViewMapping FMapping;
    TTracker FTracker;
    std::vector<std::unique_ptr<TWaitCursor>> FBusy;
};

// ---------------------------------------------------------------------------

TPageStripModel::TPageStripModel(IPageStripHost& host, TMulticaster* multicaster, const void* sender)
    : FHost(host), FCaster(multicaster), FSender(sender), FFrameIds(&ProcessFrameIds()),
      FPageMapping(FPageScroll)
{
}

TPageStripModel::~TPageStripModel() = default;

void TPageStripModel::SetDocument(TFBDocument* document)
{
    // The cache is emptied on every document switch, and RebuildStrip resets selection and
    // scrolling for the new document.
    FDocument = document;
    FPageMapping.SetDocument(document);
    FCache.clear();
    RebuildStrip();
}

// ---------------------------------------------------------------------------
// Geometry

void TPageStripModel::Resize(int clientWidth, int clientHeight)
{
    FClientWidth = std::max(0, clientWidth);
    FClientHeight = std::max(0, clientHeight);
    // The cell width follows the client height minus 18, clamped to MinCellWidth..MaxCellWidth.
    // Example: height 130 gives 112 when that lies within the bounds.
    const int width = std::clamp(FClientHeight - 18, MinCellWidth, MaxCellWidth);
    // Previews at the old width would never match a key again, so they are freed.
    if (width != FCellWidth)
        FCache.clear();
    FCellWidth = width;
    // Re-clamps the scroll position to the new maximum. SetScrollPos returns early when nothing
    // moved, so the host is told explicitly afterwards.
    SetScrollPos(FScrollPos);
    FHost.ScrollChanged();
    FHost.InvalidateStrip();
}

int TPageStripModel::ViewCount() const
{
    // A negative spread count counts as no views.
    return FDocument ? std::max(0, FDocument->SpreadCount()) : 0;
}

int TPageStripModel::ScrollMax() const
{
    return std::max(0, ContentWidth() - FClientWidth);
}

void TPageStripModel::SetScrollPos(int pos)
{
    // The position is clamped to 0..ScrollMax; an unchanged position sends no notice and no
    // repaint.
    pos = std::clamp(pos, 0, ScrollMax());
    if (pos == FScrollPos)
        return;
    FScrollPos = pos;
    FHost.ScrollChanged();
    FHost.InvalidateStrip();
}

QRect TPageStripModel::CellRect(int view) const
{
    // Cells lie side by side from x = 0 in strip coordinates, before scrolling; each fills the
    // client height.
    return QRect(view * FCellWidth, 0, FCellWidth, FClientHeight);
}

QRect TPageStripModel::ThumbnailRect(int view) const
{
    // The preview is inset 10 on the top and sides and 30 at the bottom, which leaves room for the
    // caption.
    return CellRect(view).adjusted(10, 10, -10, -30);
}

QRect TPageStripModel::CaptionRect(int view) const
{
    const QRect cell = CellRect(view);
    // The caption is 18 high and ends 10 above the cell bottom. Example: cell height 130 gives top
    // 102, bottom 120, width cell width - 20.
    const int bottom = cell.top() + cell.height() - 10;
    return QRect(cell.left() + 10, bottom - 18, cell.width() - 20, 18);
}

int TPageStripModel::CellAt(int x) const
{
    // -1 for negative x, for zero cell width and for x past the last cell. Example: width 100 and
    // x = 250 give cell 2.
    if (x < 0 || FCellWidth <= 0)
        return -1;
    const int cell = x / FCellWidth;
    return cell < ViewCount() ? cell : -1;
}

bool TPageStripModel::IsTurned(int view) const
{
    return FDocument && FDocument->GetSpreadOrientation(view) != 0;
}

// The steps run in order: move to the preview's corner and then its centre; scale uniformly so the
// display area fits in s = min(aw, ah) - 3; turn if the spread is turned; move the display centre
// to the origin. Example: area 92 by 72 and display 200 by 100 give s = 69 and scale 0.345, so 69
// by 34.5.
void TPageStripModel::ThumbnailMapping(int view, TTransformation& out) const
{
    out.PopAll();
    out.Identity();
    const QRect area = ThumbnailRect(view);
    const float aw = float(area.width());
    // A negative preview height, from a very low client, counts as 10.
    const float ah = float(area.height() < 0 ? 10 : area.height());
    const float s = std::min(aw, ah) - 3;
    float w = 10, h = 10;
    if (FDocument)
        FDocument->GetDisplaySize(w, h);
    // A broken page size must not make the mapping singular or infinite.
    if (!(w > 0) || !std::isfinite(w))
        w = 1;
    if (!(h > 0) || !std::isfinite(h))
        h = 1;
    out.Translate(float(area.left()), float(area.top()));
    out.Translate(aw / 2, ah / 2);
    out.ScaleUniform(std::min(s / w, s / h));
    if (IsTurned(view))
        out.Rotate(FDocument->ScreenQuerformatWinkel);
    out.Translate(-w / 2, -h / 2);
    out.Prepare();
}

// ---------------------------------------------------------------------------
// Selection and scrolling

void TPageStripModel::SelectView(int view, bool broadcast)
{
    // -1 means no selection. Selecting the current view again neither broadcasts nor scrolls.
    view = std::clamp(view, -1, ViewCount() - 1);
    if (view == FSelected)
        return;
    FSelected = view;
    if (broadcast && FCaster)
        FCaster->ViewChanged(FSender, view);
    ScrollIntoView(view);
    FHost.InvalidateStrip();
}

void TPageStripModel::ScrollIntoView(int view)
{
    if (view < 0 || view >= ViewCount())
        return;
    // A cell ending at or past the visible right edge is right-aligned first. A cell starting left
    // of the visible part then wins, so a cell wider than the client shows its left side. Example:
    // cell 100, client 250, scroll 0, view 3: 400 >= 250, so scroll becomes 150.
    const int right = (view + 1) * FCellWidth;
    if (right >= FClientWidth + FScrollPos)
        SetScrollPos(right - FClientWidth);
    if (view * FCellWidth < FScrollPos)
        SetScrollPos(view * FCellWidth);
}

// The stamp bump makes queued drops stale. Selection, scroll, drop mark and pressed state are
// reset, and the cache keeps only previews of pages still in some view. The old selection and
// scroll are restored if that view index still exists; otherwise nothing is selected and scroll
// stays 0.
void TPageStripModel::RebuildStrip()
{
    const int keep = FSelected;
    const int scroll = FScrollPos;
    ++FStructureStamp;
    FSelected = -1;
    FScrollPos = 0;
    FMark = NoMark;
    FRightClick = -1;
    FPressedCell = -1;
    FPressedFrame = {};
    // Previews of pages that are gone are never asked for again.
    std::set<std::pair<std::uint64_t, std::uint64_t>> alive;
    for (int v = 0; v < ViewCount(); ++v) {
        // Only the serials of this key are used: they name the pages that stay alive.
        const TCellKey key = KeyOf(v, {}, 1);
        alive.insert({key.LeftSerial, key.RightSerial});
    }
    std::erase_if(FCache, [&](const auto& entry) {
        return !alive.contains({entry.first.LeftSerial, entry.first.RightSerial});
    });
    if (keep >= 0 && keep < ViewCount()) {
        FSelected = keep;
        FScrollPos = std::clamp(scroll, 0, ScrollMax());
        ScrollIntoView(keep);
    }
    FHost.ScrollChanged();
    FHost.InvalidateStrip();
}

void TPageStripModel::DropCache()
{
    FCache.clear();
    FHost.InvalidateStrip();
}

// ---------------------------------------------------------------------------
// Hit tests

TFBPage* TPageStripModel::PageOfView(int view, bool right) const
{
    if (!FDocument)
        return nullptr;
    // For a single page both calls may give the same page; FrameAt and KeyOf handle that.
    return right ? FDocument->RightPage(view) : FDocument->LeftPage(view);
}

// The point is taken back into each frame's own axes, through thumbnail, page origin, centre and
// angle, and tested against the frame's half size. The first frame hit in list order wins.
// FDocument is used unchecked; a non-null page only comes from PageOfView, which needs a document.
TFBPictureElement* TPageStripModel::FrameInPage(TFBPage* page, const TTransformation& view, int x, int y) const
{
    if (!page)
        return nullptr;
    TTransformation origin;
    origin.Assign(view);
    FDocument->PageOrigin(origin, page);
    const TPointF at = PointF(float(x), float(y));
    for (int i = 0; i < page->Piclist.Count(); ++i) {
        auto* frame = static_cast<TFBPictureElement*>(page->Piclist.Items(i));
        TTransformation t;
        t.Assign(origin);
        t.Translate(frame->CenterX, frame->CenterY);
        t.Rotate(frame->Angle);
        t.Prepare();
        const TPointF p = t.InverseTransformPoint(at);
        // The test is strict, so points exactly on a frame edge miss.
        if (std::fabs(p.X) < frame->Width / 2 && std::fabs(p.Y) < frame->Height / 2)
            return frame;
    }
    return nullptr;
}

TFBPictureElement* TPageStripModel::FrameAt(int x, int y) const
{
    // The left page is tested first; the right page only when it is a different page.
    const int view = CellAt(x);
    if (view < 0)
        return nullptr;
    TTransformation mapping;
    ThumbnailMapping(view, mapping);
    TFBPage* left = PageOfView(view, false);
    TFBPage* right = PageOfView(view, true);
    if (TFBPictureElement* frame = FrameInPage(left, mapping, x, y))
        return frame;
    return right != left ? FrameInPage(right, mapping, x, y) : nullptr;
}

TFBPage* TPageStripModel::StripPageAt(int x, int y) const
{
    const int view = CellAt(x);
    if (view < 0)
        return nullptr;
    // FPageMapping is set to this view and the preview's mapping, so PageAt hits what the preview
    // shows.
    FPageMapping.SetViewIndex(view);
    ThumbnailMapping(view, FPageMapping.Transformation());
    return FPageMapping.PageAt(x, y);
}

int TPageStripModel::CaptionAt(int x, int y) const
{
    const int view = CellAt(x);
    return view >= 0 && CaptionRect(view).contains(x, y) ? view : -1;
}

bool TPageStripModel::CanDragView(int view) const
{
    const int n = ViewCount();
    // Views cannot be dragged in calendar documents. In ScreenMode 1 the first and last views stay
    // fixed.
    if (!FDocument || view < 0 || view >= n || FDocument->IsKalender())
        return false;
    return FDocument->ScreenMode != 1 || (view != 0 && view != n - 1);
}

int TPageStripModel::InsertionIndexAt(int x) const
{
    const int n = ViewCount();
    // The tolerance is a tenth of the cell width plus 10. Example: width 100 gives 20, so x = 190
    // hits gap 2 (180 < 190 < 220), x = 50 hits no gap and gives -1, and x < 20 gives gap 0.
    const int t = FCellWidth / 10 + 10;
    for (int gap = 0; gap <= n; ++gap) {
        const bool hit = gap == 0   ? x < t
                         : gap == n ? x > n * FCellWidth - t
                                    : gap * FCellWidth - t < x && x < gap * FCellWidth + t;
        if (hit)
            return gap;
    }
    return -1;
}

bool TPageStripModel::CanMoveViewTo(int source, int gap) const
{
    const int n = ViewCount();
    // A gap at the source or right after it leaves the view in place. In ScreenMode 1 the outer
    // gaps are not allowed either.
    if (!FDocument || gap < 0 || gap > n || gap == source || gap == source + 1)
        return false;
    return FDocument->ScreenMode != 1 || (gap != 0 && gap != n);
}

bool TPageStripModel::MoveWillHappen(int from, int to) const
{
    const int n = ViewCount();
    if (!FDocument || from < 0 || from >= n || to < 0 || to >= n || from == to)
        return false;
    // In ScreenMode 0 any valid move of distinct views happens; otherwise both views need both
    // pages.
    if (FDocument->ScreenMode == 0)
        return true;
    // Book and pair spreads move only whole.
    return PageOfView(from, false) && PageOfView(from, true) && PageOfView(to, false) && PageOfView(to, true);
}

// Only ScreenMode 1 shades, and only once some page is used. Every view after the returned one is
// shaded as well; PaintCell relies on that.
TPageStripModel::TShade TPageStripModel::Shading() const
{
    TShade shade;
    if (!FDocument || FDocument->ScreenMode != 1)
        return shade;
    const int last = FDocument->LastUsedPageIndex();
    if (last < 0)
        return shade;
    const int view = FDocument->SpreadOfPage(last);
    if (FDocument->Pages.Items(last)->IsLeftPage()) {
        // The spread's right page is the first unused one.
        shade.View = view;
        shade.Half = true;
    } else {
        // Both pages of the next spread are unused, so it is shaded whole.
        shade.View = view + 1;
    }
    return shade;
}

// ---------------------------------------------------------------------------
// Mouse and keys

TStripPress TPageStripModel::Press(bool rightButton, int x, int y)
{
    // The pressed cell feeds Release, and the right-click cell feeds Menu, InsertAt and
    // DeleteView. The priorities are: right button, then caption drag, then frame with a picture.
    FPressedCell = CellAt(x);
    FRightClick = FPressedCell;
    FPressedFrame = {};
    if (rightButton)
        return TStripPress::ContextMenu;
    const int caption = CaptionAt(x, y);
    if (caption >= 0 && CanDragView(caption))
        return TStripPress::DragView;
    TFBPictureElement* frame = FrameAt(x, y);
    if (frame && frame->HasPicture()) {
        // The frame is kept as page and frame indexes. PressedFrame resolves them again, and gives
        // null if they no longer fit the document.
        FPressedFrame = TargetOf(frame);
        return TStripPress::DragPicture;
    }
    return TStripPress::None;
}

TFBPictureElement* TPageStripModel::PressedFrame() const
{
    return FrameAtTarget(FPressedFrame);
}

void TPageStripModel::Release(int x, int)
{
    const int cell = CellAt(x);
    const int pressed = FPressedCell;
    FPressedCell = -1;
    // A click selects only when released over the cell it was pressed in.
    if (cell < 0 || cell != pressed)
        return;
    SelectView(cell);
    // SelectView does not scroll when the view was already selected; this call scrolls then too.
    ScrollIntoView(cell);
}

int TPageStripModel::HoverCursor(int x, int y) const
{
    // The same priorities as Press, so the cursor shows what a press would start.
    const int caption = CaptionAt(x, y);
    if (caption >= 0 && CanDragView(caption))
        return crStripView;
    const TFBPictureElement* frame = FrameAt(x, y);
    return frame && frame->HasPicture() ? crStripPicture : crStripArrow;
}

void TPageStripModel::Step(int delta)
{
    // Any negative or positive delta moves one view, and nothing moves past either end. With no
    // selection, a forward step selects view 0.
    if (delta < 0 && FSelected >= 1)
        SelectView(FSelected - 1);
    else if (delta > 0 && FSelected < ViewCount() - 1)
        SelectView(FSelected + 1);
    ScrollIntoView(FSelected);
}

// ---------------------------------------------------------------------------
// Context menu

TStripMenu TPageStripModel::Menu() const
{
    TStripMenu menu;
    // Spread wording is used in ScreenMode 1 and 2, page wording otherwise.
    const bool spreads = FDocument && (FDocument->ScreenMode == 1 || FDocument->ScreenMode == 2);
    menu.InsertBefore = PageStripText(spreads ? "Doppelseite davor einfügen" : "Seite davor einfügen");
    menu.InsertAfter = PageStripText(spreads ? "Doppelseite dahinter einfügen" : "Seite dahinter einfügen");
    menu.Delete = PageStripText(spreads ? "Doppelseite löschen" : "Seite löschen");
    // A press past the last cell names no view: nothing to act on.
    const int v = FRightClick;
    // The enabled flags keep their defaults when no valid view was right-clicked.
    if (FDocument && v >= 0 && v < ViewCount()) {
        menu.InsertEnabled = FDocument->CanInsertSpread(v);
        menu.DeleteEnabled = FDocument->CanDeleteSpread(v);
    }
    return menu;
}

// Runs before any change to pages or elements. The host is told, the stamp bump stales queued
// work, frame ids are forgotten so ids from before resolve to nothing, and the pressed frame is
// cleared.
void TPageStripModel::StructureChanged()
{
    FHost.BeforeStructureChange();
    ++FStructureStamp;
    if (FFrameIds)
        FFrameIds->Forget();
    FPressedFrame = {};
}

void TPageStripModel::AfterPagesChanged(int select)
{
    FDocument->Modified = true;
    RebuildStrip();
    // Selects the clamped index without broadcasting; both notices follow once, pages first.
    // Example: select 5 with 4 views gives 3.
    SelectView(std::clamp(select, 0, std::max(0, ViewCount() - 1)), false);
    ScrollIntoView(FSelected);
    if (FCaster) {
        FCaster->PagesChanged(FSender);
        FCaster->ViewChanged(FSender, FSelected);
    }
    FHost.InvalidateStrip();
}

// Menu() checks the right-clicked view again before anything happens. The undo step is recorded
// before the insert; if the page count did not change, the step is dropped and nothing is
// reported.
void TPageStripModel::InsertAt(int at)
{
    const int source = FRightClick;
    if (!Menu().InsertEnabled)
        return;
    const int before = FDocument->Pages.Count();
    GetUndoManager().AddSeiteEinfuegen(at);
    StructureChanged();
    FDocument->InsertSpread(at, source);
    if (FDocument->Pages.Count() == before) {
        GetUndoManager().DropLast();
        return;
    }
    AfterPagesChanged(at);
}

void TPageStripModel::InsertBefore()
{
    // Before inserts at the right-clicked view's index, after at the next one.
    InsertAt(FRightClick);
}

void TPageStripModel::InsertAfter()
{
    InsertAt(FRightClick + 1);
}

void TPageStripModel::DeleteView()
{
    const int v = FRightClick;
    if (!Menu().DeleteEnabled)
        return;
    const bool spreads = FDocument->ScreenMode == 1 || FDocument->ScreenMode == 2;
    const QString question = PageStripText(spreads ? "Soll die Doppelseite wirklich gelöscht werden?"
                                                   : "Soll die Seite wirklich gelöscht werden?");
    // Anything but Yes cancels.
    if (Prompter().MessageDlg(question, TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
        return;
    // The question ran an event loop: the document may have changed.
    if (v != FRightClick || !Menu().DeleteEnabled)
        return;
    // The old selection index is kept; AfterPagesChanged clamps it if the last view went away.
    const int selected = FSelected;
    // The undo step is recorded while the spread still exists.
    GetUndoManager().AddSeiteLoeschen(*FDocument, v);
    StructureChanged();
    FDocument->DeleteSpread(v);
    AfterPagesChanged(selected);
}

// ---------------------------------------------------------------------------
// Drags and drops

TStripDrop TPageStripModel::DecodeDrop(const QMimeData& mime)
{
    using K = TStripDrop::TKind;
    TStripDrop drop;
    // The view drag format is checked before every other format. A view index that cannot be read
    // leaves the drop at its default kind.
    if (mime.hasFormat(QString::fromLatin1(DragFormat::View))) {
        if (std::optional<int> view = ViewIndexFromMime(mime)) {
            drop.Kind = K::View;
            drop.View = *view;
        }
        return drop;
    }
    // Other drops use the editor's decoder; a payload kind the strip has no use for becomes None.
    drop.Payload = TEditController::DecodeDrop(mime);
    switch (drop.Payload.Kind) {
    case TDropPayload::TKind::FileList: drop.Kind = K::FileList; break;
    case TDropPayload::TKind::PageTemplate: drop.Kind = K::PageTemplate; break;
    case TDropPayload::TKind::Color: drop.Kind = K::Color; break;
    case TDropPayload::TKind::Pic: drop.Kind = K::Pic; break;
    default: drop.Kind = K::None; break;
    }
    return drop;
}

std::int64_t TPageStripModel::FrameId(const TFBPictureElement* frame) const
{
    // -1 when there is no frame id registry.
    return FFrameIds ? FFrameIds->IdOf(frame) : -1;
}

// Renders the frame as the preview shows it, cut to its own bounding box. An empty image is
// returned without a document, for a page outside it, and for a box that is empty or wider or
// higher than 4096 pixels. The hot spot is the centre: a 40 by 30 box gives (20, 15).
QImage TPageStripModel::DragImage(const TFBPictureElement& frame, QPoint& hotSpot) const
{
    hotSpot = {};
    if (!FDocument || !frame.Page)
        return {};
    const int pageIndex = FDocument->IndexOfPage(frame.Page);
    if (pageIndex < 0)
        return {};
    TTransformation t;
    ThumbnailMapping(FDocument->SpreadOfPage(pageIndex), t);
    FDocument->PageOrigin(t, frame.Page);
    TTransformation box;
    box.Assign(t);
    box.Translate(frame.CenterX, frame.CenterY);
    box.Rotate(frame.Angle);
    const TRect r = box.BoundingRect(-frame.Width / 2, -frame.Height / 2, frame.Width / 2, frame.Height / 2);
    if (r.Width() <= 0 || r.Height() <= 0 || r.Width() > 4096 || r.Height() > 4096)
        return {};
    QImage image(r.Width(), r.Height(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        TBitmapDrawContext dc(&image);
        TTransformation& m = dc.Transformation();
        m.PopAll();
        m.Identity();
        // The box's top left is moved to the image origin before the thumbnail and page mapping
        // apply.
        m.Translate(-float(r.Left), -float(r.Top));
        m.Multiply(t);
        GetDocumentDrawer().DrawPictureElement(const_cast<TFBPictureElement&>(frame), dc, false, 1);
        // The painter is ended before the image is returned.
        dc.Canvas().End();
    }
    hotSpot = QPoint(image.width() / 2, image.height() / 2);
    return image;
}

QRect TPageStripModel::MarkRect(int gap) const
{
    // Four pixels wide around the gap boundary, wider than the 2-pixel mark Paint draws, so
    // repainting it covers the mark whole.
    return QRect(gap * FCellWidth - 2, 9, 4, std::max(0, FClientHeight - 18));
}

void TPageStripModel::SetMark(int gap)
{
    // Only the old and the new mark position are repainted.
    if (gap == FMark)
        return;
    if (FMark != NoMark)
        FHost.InvalidateRect(MarkRect(FMark));
    FMark = gap;
    if (FMark != NoMark)
        FHost.InvalidateRect(MarkRect(FMark));
}

TDropEffect TPageStripModel::DragOver(const TStripDrop& drop, int x, int y, bool shiftHeld)
{
    using K = TStripDrop::TKind;
    if (!FDocument) {
        SetMark(NoMark);
        return TDropEffect::None;
    }
    if (drop.Kind == K::View) {
        // A view drop is allowed when the view can be dragged, the gap is allowed, and the move
        // really happens at the index it ends up at. Example: source 1 and gap 4 give destination
        // 3. Only an allowed view drop shows the mark.
        const int gap = InsertionIndexAt(x);
        const int source = drop.View;
        const bool ok = CanDragView(source) && CanMoveViewTo(source, gap)
                        && MoveWillHappen(source, source < gap ? gap - 1 : gap);
        SetMark(ok ? gap : NoMark);
        return ok ? TDropEffect::Move : TDropEffect::None;
    }
    SetMark(NoMark);
    switch (drop.Kind) {
    case K::Pic: {
        TFBPictureElement* target = FrameAt(x, y);
        // The dragged frame is found by its id in this document; its own frame or a linked one
        // gives no effect. Shift means exchanging the pictures, otherwise the picture is copied.
        TFBPictureElement* source = FFrameIds ? FFrameIds->Find(FDocument, drop.Payload.FrameId) : nullptr;
        if (!target || !source || SameOrLinked(target, source))
            return TDropEffect::None;
        return shiftHeld ? TDropEffect::Move : TDropEffect::Copy;
    }
    case K::FileList:
    case K::Color:
        return FrameAt(x, y) ? TDropEffect::Copy : TDropEffect::None;
    case K::PageTemplate:
        // Files and colours need a frame under the cursor; a page template needs only a page.
        return StripPageAt(x, y) ? TDropEffect::Copy : TDropEffect::None;
    default:
        return TDropEffect::None;
    }
}

void TPageStripModel::DragLeave()
{
    SetMark(NoMark);
}

TPageStripModel::TTarget TPageStripModel::TargetOf(TFBPictureElement* frame) const
{
    TTarget t;
    if (!FDocument || !frame || !frame->Page)
        return t;
    t.PageIndex = FDocument->IndexOfPage(frame->Page);
    // Both indexes stay -1 when the frame's page is not in the document.
    t.FrameIndex = t.PageIndex >= 0 ? frame->Page->Piclist.IndexOf(frame) : -1;
    return t;
}

TFBPictureElement* TPageStripModel::FrameAtTarget(const TTarget& t) const
{
    // Out-of-range indexes give null, so a stale target does nothing.
    if (!FDocument || t.PageIndex < 0 || t.PageIndex >= FDocument->Pages.Count())
        return nullptr;
    TFBPage* page = FDocument->Pages.Items(t.PageIndex);
    if (t.FrameIndex < 0 || t.FrameIndex >= page->Piclist.Count())
        return nullptr;
    return static_cast<TFBPictureElement*>(page->Piclist.Items(t.FrameIndex));
}

void TPageStripModel::Queue(std::function<void()> work)
{
    // The stamp and document are captured now; the posted work runs only if neither has changed by
    // then, otherwise it is dropped without a word.
    const std::uint64_t stamp = FStructureStamp;
    const TFBDocument* doc = FDocument;
    FHost.Post([this, stamp, doc, work = std::move(work)] {
        // Pages or elements went or came since the drop: the indexes may
        // name something else now.
        if (stamp != FStructureStamp || doc != FDocument)
            return;
        work();
    });
}

TDropEffect TPageStripModel::Drop(const TStripDrop& drop, int x, int y, bool shiftHeld)
{
    using K = TStripDrop::TKind;
    // DragOver runs again on the same data, so a drop does only what the last drag-over allowed.
    // The targets are turned into indexes, and the change itself is queued to run after the drag
    // has ended.
    const TDropEffect effect = DragOver(drop, x, y, shiftHeld);
    SetMark(NoMark);
    if (effect == TDropEffect::None)
        return effect;
    switch (drop.Kind) {
    case K::Pic: {
        const TTarget t = TargetOf(FrameAt(x, y));
        const std::int64_t id = drop.Payload.FrameId;
        const bool exchange = effect == TDropEffect::Move;
        Queue([this, id, exchange, t] { DropPic(id, exchange, t); });
        break;
    }
    case K::View: {
        const int source = drop.View;
        const int gap = InsertionIndexAt(x);
        Queue([this, source, gap] { DropView(source, gap); });
        break;
    }
    case K::FileList: {
        const TTarget t = TargetOf(FrameAt(x, y));
        const QStringList files = drop.Payload.Files;
        Queue([this, files, t] { DropFiles(files, t); });
        break;
    }
    case K::Color: {
        const TTarget t = TargetOf(FrameAt(x, y));
        std::shared_ptr<TFBColor> fill = drop.Payload.Fill;
        Queue([this, fill, t] { DropColor(fill, t); });
        break;
    }
    case K::PageTemplate: {
        // StripPageAt is non-null here, because DragOver gave Copy for a template only when it
        // found a page.
        const int page = FDocument->IndexOfPage(StripPageAt(x, y));
        std::shared_ptr<TFBPageTemplate> tpl = drop.Payload.Template;
        Queue([this, tpl, page] { DropTemplate(tpl, page); });
        break;
    }
    case K::None:
        break;
    }
    return effect;
}

void TPageStripModel::Report(TFBElement* element, TFBPage* page)
{
    // The multicaster bumps the page's revision itself; without one it is bumped here. Either way
    // the cell's preview key changes.
    if (FCaster)
        FCaster->ElementChanged(FSender, element, page);
    else if (page)
        page->BumpRevision();
    FDocument->Modified = true;
    FHost.InvalidateStrip();
}

void TPageStripModel::DropPic(std::int64_t frameId, bool exchange, const TTarget& target)
{
    // Both frames are resolved again at run time, since indexes and ids were taken at drop time.
    TFBPictureElement* frame = FrameAtTarget(target);
    TFBPictureElement* source = FFrameIds ? FFrameIds->Find(FDocument, frameId) : nullptr;
    if (!frame || !source || SameOrLinked(frame, source))
        return;
    if (exchange) {
        GetUndoManager().AddBildAustauschen(*frame, *source);
        // An exchange changes both frames, so the source is reported as well.
        frame->SwapPicture(*source);
        Report(source, source->Page);
    } else {
        GetUndoManager().AddBildEinfuegen(*frame);
        frame->CopyPictureFrom(*source);
    }
    Report(frame, frame->Page);
}

void TPageStripModel::DropView(int source, int gap)
{
    // Checked again: the drag may come from another strip or be stale.
    if (!CanDragView(source) || !CanMoveViewTo(source, gap))
        return;
    // Removing the source shifts later gaps down by one. Example: source 1 and gap 4 give
    // destination 3.
    const int dest = source < gap ? gap - 1 : gap;
    // Undoing a move that never happened would move other spreads.
    if (!MoveWillHappen(source, dest))
        return;
    GetUndoManager().AddSeiteVerschieben(source, dest);
    StructureChanged();
    FDocument->MoveSpread(source, dest);
    AfterPagesChanged(dest);
}

void TPageStripModel::DropColor(const std::shared_ptr<TFBColor>& fill, const TTarget& target)
{
    TFBPictureElement* frame = FrameAtTarget(target);
    if (!frame || !fill)
        return;
    // "Eigene Farbe" asks here, after the drop has ended.
    TColor color = clWhite;
    if (!fill->GetColor(color))
        return;
    // No undo step is recorded when no colour was picked.
    GetUndoManager().AddFarbeEinfuegen(*frame);
    frame->SetSolidColor(color);
    Report(frame, frame->Page);
}

void TPageStripModel::DropTemplate(const std::shared_ptr<TFBPageTemplate>& pageTemplate, int pageIndex)
{
    if (!pageTemplate || pageIndex < 0 || pageIndex >= FDocument->Pages.Count())
        return;
    TFBPage* page = FDocument->Pages.Items(pageIndex);
    // The undo step covers the spread holding the page. StructureChanged runs before the template
    // is applied, so queued work and frame ids from before are dropped.
    GetUndoManager().AddLayoutEinfuegen(*FDocument, FDocument->SpreadOfPage(pageIndex));
    StructureChanged();
    pageTemplate->ApplyTo(page);
    Report(nullptr, page);
}

void TPageStripModel::DropFiles(const QStringList& files, const TTarget& target)
{
    TFBPictureElement* frame = FrameAtTarget(target);
    if (!frame || files.isEmpty())
        return;
    // A short-lived edit view and controller load the files, using the strip's frame ids and
    // letting any frame shape turn.
    TLoadView view(*this);
    TEditController loader(view, FCaster, FSender);
    loader.SetFrameIds(FFrameIds);
    loader.SetTurnAnyShape(true);
    loader.LoadFilesIntoFrames(files, frame);
    FHost.InvalidateStrip();
}

// ---------------------------------------------------------------------------
// Painting

TPageStripModel::TCellKey TPageStripModel::KeyOf(int view, const QSize& size, qreal ratio) const
{
    TCellKey key;
    const TFBPage* left = PageOfView(view, false);
    const TFBPage* right = PageOfView(view, true);
    // A single page counts once, with no right page in the key.
    if (right == left)
        right = nullptr;
    if (left) {
        key.LeftSerial = left->Serial();
        key.LeftRevision = left->Revision();
    }
    if (right) {
        key.RightSerial = right->Serial();
        key.RightRevision = right->Revision();
    }
    key.Width = size.width();
    key.Height = size.height();
    key.Turn = FDocument ? FDocument->GetSpreadOrientation(view) : 0;
    // The ratio is kept in hundredths. Example: 1.5 gives 150.
    key.Ratio = int(std::lround(ratio * 100));
    return key;
}

const QImage& TPageStripModel::Preview(int view, qreal ratio)
{
    const QRect area = ThumbnailRect(view);
    const TCellKey key = KeyOf(view, area.size(), ratio);
    // A hit returns the cached image; the reference points into FCache.
    if (auto it = FCache.find(key); it != FCache.end())
        return it->second;
    // An older preview of the same pages is never shown again.
    std::erase_if(FCache, [&](const auto& entry) {
        return entry.first.LeftSerial == key.LeftSerial && entry.first.RightSerial == key.RightSerial;
    });
    QImage image;
    // An empty area caches a null image, which PaintCell does not draw.
    if (area.width() > 0 && area.height() > 0) {
        // The image is in device pixels. Example: 92 by 72 at ratio 1.25 gives 115 by 90.
        image = QImage(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)),
                       QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        ++FRenderCount;
        try {
            TBitmapDrawContext dc(&image);
            TTransformation& t = dc.Transformation();
            t.PopAll();
            t.Identity();
            // Scales to device pixels, moves the preview area to the image origin, then applies
            // the thumbnail mapping.
            t.ScaleUniform(float(ratio));
            t.Translate(-float(area.left()), -float(area.top()));
            TTransformation mapping;
            ThumbnailMapping(view, mapping);
            t.Multiply(mapping);
            GetDocumentDrawer().DrawSpread(*FDocument, dc, 1, view);
            dc.Canvas().End();
        } catch (const std::exception& e) {
            // One broken view must not take the whole strip with it.
            const auto* ex = dynamic_cast<const Exception*>(&e);
            // After a failure the partly drawn image is still cached under this key. It is not
            // rendered again until the key changes.
            qCWarning(lcStrip, "TSFormSeiten.Paint: %s",
                      qUtf8Printable(ex ? ex->message() : QString::fromUtf8(e.what())));
        }
        // Premultiplied once here, not at every copy to the screen.
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
    }
    return FCache.emplace(key, std::move(image)).first->second;
}

// The layers are, in order: white cell, shade, selection frame inset 4, preview, white veil and
// red lines over the shaded part, and the caption box with the elided spread name.
void TPageStripModel::PaintCell(QPainter& painter, int view, const TShade& shade, const QFont& font, qreal ratio)
{
    const QRect cell = CellRect(view);
    const QRect area = ThumbnailRect(view);
    // The part of the cell that shows unused pages, and the red lines that
    // part ends with.
    QRect shaded;
    std::vector<QLine> lines;
    // The whole cell is shaded after the shaded view, or for that view when it is not half-shaded.
    if (shade.View >= 0 && (view > shade.View || (view == shade.View && !shade.Half))) {
        shaded = cell;
    } else if (view == shade.View) {
        if (!IsTurned(view)) {
            // For an upright spread the right half is shaded from the preview's middle. Example:
            // preview left 10 and width 80 give mid 50.
            const int mid = area.left() + area.width() / 2;
            shaded = QRect(QPoint(mid, cell.top()), cell.bottomRight());
            lines.emplace_back(mid, cell.top(), mid, cell.bottom());
        } else {
            // A turned spread shows its pages one above the other, so the lower half is shaded.
            // The red lines run across the middle, down the left side and up the right side.
            const int mid = area.top() + area.height() / 2;
            const int right = area.left() + area.width() - 1;
            shaded = QRect(QPoint(cell.left(), mid), cell.bottomRight());
            lines.emplace_back(area.left(), mid, right, mid);
            lines.emplace_back(area.left(), mid, area.left(), cell.bottom());
            lines.emplace_back(right, mid, right, cell.top());
        }
    }
    painter.fillRect(cell, Qt::white);
    if (!shaded.isEmpty())
        painter.fillRect(shaded, ToQColor(ShadeColor));
    if (view == FSelected) {
        painter.setPen(QPen(ButtonShadow(), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(cell).adjusted(4, 4, -4, -4));
    }
    const QImage& preview = Preview(view, ratio);
    if (!preview.isNull())
        painter.drawImage(area.topLeft(), preview);
    if (!shaded.isEmpty()) {
        // Unused pages look faded in the preview too, not only around it.
        painter.fillRect(shaded & area, QColor(255, 255, 255, 150));
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLines(lines.data(), int(lines.size()));
    }
    const QRect caption = CaptionRect(view);
    if (caption.width() > 0 && caption.height() > 0) {
        painter.setPen(QPen(ButtonShadow(), 1));
        painter.setBrush(QGuiApplication::palette().color(QPalette::Base));
        painter.drawRect(caption.adjusted(0, 0, -1, -1));
        painter.setFont(font);
        painter.setPen(QGuiApplication::palette().color(QPalette::Text));
        const QString name = FDocument->GetSpreadName(view);
        painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, caption.width() - 4));
    }
}

void TPageStripModel::Paint(QPainter& painter, const QRect& clip, const QFont& font, qreal ratio)
{
    const int n = ViewCount();
    if (!FDocument || n == 0 || FCellWidth <= 0)
        return;
    const TShade shade = Shading();
    // Only cells meeting the clip are painted; the clip is in strip coordinates. Example: width
    // 100, clip left 150 and width 200 give views 1 to 3.
    const int first = std::max(0, clip.left() / FCellWidth);
    const int last = std::min(n - 1, (clip.left() + clip.width() - 1) / FCellWidth);
    painter.save();
    for (int view = first; view <= last; ++view)
        PaintCell(painter, view, shade, font, ratio);
    if (FMark != NoMark) {
        // The mark lies over the cells, never inside a preview.
        painter.fillRect(QRect(FMark * FCellWidth - 1, 10, 2, std::max(0, FClientHeight - 20)),
                         QColor(0, 0, 128));
    }
    painter.restore();
}
