/*
 * Turns the spread view's mouse, wheel, key, context-menu and drop events into edits of the
 * document, with an undo record for each. A left press picks one drag mode in FMode (pan the view,
 * pan a picture inside its frame, move an element, or drag a tracker handle) and remembers the
 * element and the undo record it pushed; MouseMove dispatches by that mode, and FinishDrag keeps
 * the record when something changed or drops it when it is still on top. Every change goes through
 * Report, which tells the multicaster and marks the document modified. Drops are decoded into a
 * TDropPayload, checked again by DragOver, and their edits are queued with the target named by
 * page and frame indexes; the queued work runs only if no structure change was noted and the
 * document is the same. Commands that add or remove pages or elements call StructureChangeFirst
 * before touching the lists.
 */
#include "editor/EditController.h"

#include "base/Arith.h"
#include "base/Errors.h"
#include "base/Prompts.h"
#include "editor/DragFormats.h"
#include "editor/FrameIds.h"
#include "editor/Multicaster.h"
#include "editor/Tracker.h"
#include "editor/ViewMapping.h"
#include "model/BildManager.h"
#include "model/Undo.h"
#include "model/ZadoveroColor.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroPageTemplate.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>
#include <cmath>

namespace {

// A null element counts as not sizeable, because dynamic_cast of a null pointer gives null; clicks
// on empty space rely on that.
bool IsSizeable(const TFBElement* element)
{
    return dynamic_cast<const TFBSizeableElement*>(element) != nullptr;
}

// Null for a null element and for any element that is not a picture frame.
TFBPictureElement* AsFrame(TFBElement* element)
{
    return dynamic_cast<TFBPictureElement*>(element);
}

// Frames of one link show one picture: for a drop they count as one frame.
bool SameOrLinked(const TFBPictureElement* a, const TFBPictureElement* b)
{
    // Two frames without a link are never linked here, because a null Link is not compared; two
    // null pointers count as the same.
    return a == b || (a && b && a->Link && a->Link == b->Link);
}

} // namespace

// FFrameIds points at the process-wide frame id table, and FSender goes with every multicaster
// call so listeners can recognise this view's own notifications.
TEditController::TEditController(IEditView& view, TMulticaster* multicaster, const void* sender)
    : FView(view), FCaster(multicaster), FSender(sender), FFrameIds(&ProcessFrameIds()),
      FContext(&FCanvas)
{
}

TEditController::~TEditController() = default;

TFBDocument* TEditController::Document() const
{
    return FView.Mapping().Document();
}

TFBPage* TEditController::PageAt(int x, int y)
{
    // The transformation is set up before each hit test, so the lookup does not depend on an
    // earlier caller having done it.
    FView.Mapping().SetupTransformation();
    return FView.Mapping().PageAt(x, y);
}

TFBElement* TEditController::ElementAt(int x, int y, unsigned lists)
{
    FView.Mapping().SetupTransformation();
    return FView.Mapping().ElementAt(x, y, lists);
}

TPointF TEditController::DocPoint(float x, float y)
{
    // Maps a window point through the inverse of the mapping's current transformation, without
    // setting it up first.
    return FView.Mapping().Transformation().InverseTransformPoint(PointF(x, y));
}

bool TEditController::CanPanView(TEditButton button, unsigned shift) const
{
    const TScrollModel& s = FView.Mapping().Scroll();
    // Panning needs a scroll range on at least one axis; then Shift with any button, or the middle
    // button alone, pans.
    const bool scrollable =
        s.ScrollMax(TScrollAxis::Horizontal) > 0 || s.ScrollMax(TScrollAxis::Vertical) > 0;
    return scrollable && ((shift & esShift) || button == ebMiddle);
}

void TEditController::SetModified()
{
    // Does nothing when the view shows no document.
    if (TFBDocument* doc = Document())
        doc->Modified = true;
}

void TEditController::Report(TFBElement* element, TFBPage* page)
{
    // The element may be null, which reports only that the page changed.
    if (FCaster)
        FCaster->ElementChanged(FSender, element, page);
    SetModified();
}

template <class F>
void TEditController::WithPageContext(const TFBElement* element, F&& work)
{
    // The shared context is reset to the element's page transformation, dropping whatever was
    // pushed on it, so the tracker's hit tests and drags run in that page's coordinates;
    // element->Page must be set.
    TTransformation& t = FContext.Transformation();
    TTransformation page;
    FView.Mapping().SetupTransformation();
    FView.Mapping().PageTransformation(element->Page, page);
    t.PopAll();
    t.SetMatrix(page.Matrix());
    t.Prepare();
    work(FContext);
}

void TEditController::ShowTrackerAt(const TFBElement& element)
{
    TTracker& tracker = FView.Tracker();
    tracker.X = element.CenterX;
    tracker.Y = element.CenterY;
    // fabs keeps the tracker's size positive whatever sign the element stores.
    tracker.Width = std::fabs(element.Width);
    tracker.Height = std::fabs(element.Height);
    tracker.Angle = element.Angle;
    tracker.Visible = true;
    FView.InvalidateHandles();
}

// ---------------------------------------------------------------------------
// Mouse

bool TEditController::MouseDown(TEditButton button, unsigned shift, int x, int y, bool doubleClick)
{
    FView.TakeFocus();
    // A second press (another button, or a press the window never saw
    // released) first finishes the drag in progress.
    EndDrag();
    // A right press only records what lay under the mouse for ContextMenu and RunMenuCommand,
    // selects it, and starts no drag.
    if (button == ebRight) {
        FRightElement = ElementAt(x, y, ekAll);
        FRightPage = PageAt(x, y);
        FView.Select(FRightElement);
        return true;
    }
    if (doubleClick)
        return false;
    // FPanStart holds the press point (0, 1), the scroll positions (2, 3) and the scroll maxima
    // (4, 5) as they were at the press; MouseMove measures everything from these.
    if (CanPanView(button, shift)) {
        const TScrollModel& s = FView.Mapping().Scroll();
        FPanStart[0] = x;
        FPanStart[1] = y;
        FPanStart[2] = s.ScrollPos(TScrollAxis::Horizontal);
        FPanStart[3] = s.ScrollPos(TScrollAxis::Vertical);
        FPanStart[4] = s.ScrollMax(TScrollAxis::Horizontal);
        FPanStart[5] = s.ScrollMax(TScrollAxis::Vertical);
        FMode = TDragMode::PanView;
        return false;
    }
    if (button != ebLeft)
        return false;

    TFBElement* selection = FView.Selection();
    TTracker& tracker = FView.Tracker();
    // The tracker's handles are only tried while it is shown over a sizeable selection; a hit
    // starts a handle drag instead of selecting what lies under the handle.
    if (selection && IsSizeable(selection) && tracker.Visible) {
        bool hit = false;
        WithPageContext(selection, [&](TDrawContext& dc) { hit = tracker.BeginDrag(dc, x, y); });
        if (hit) {
            FMode = TDragMode::HandleDrag;
            FDragElement = selection;
            FDragChanged = false;
            // The record is pushed before the first change; its stack depth is kept so FinishDrag
            // can tell whether it is still there.
            GetUndoManager().AddElementSizePos(*selection);
            FDragRecord = GetUndoManager().Top();
            FDragRecordDepth = GetUndoManager().Count();
            return false;
        }
    }

    // A picture frame is tested before sizeability, so a frame under the mouse is always panned,
    // never moved.
    TFBElement* element = ElementAt(x, y, ekAll);
    FView.Select(element);
    FDownPoint = FCurrentPoint = QPoint(x, y);
    if (TFBPictureElement* frame = AsFrame(element))
        BeginPanPicture(*frame);
    else if (IsSizeable(element))
        BeginMoveElement(*element);
    return false;
}

// FDragRecord stays null when the picture has no pixels, which makes PanPictureTo and FinishDrag
// do nothing while the mode is still PanPicture.
void TEditController::BeginPanPicture(TFBPictureElement& frame)
{
    FMode = TDragMode::PanPicture;
    FDragElement = &frame;
    FDragChanged = false;
    FDragRecord = nullptr;
    // A picture without pixels has nothing to pan.
    if (!PlacePicture(frame, FPictureStart))
        return;
    FStartOffsetX = frame.OffsetX();
    FStartOffsetY = frame.OffsetY();
    GetUndoManager().AddBildZoomPan(frame, false);
    FDragRecord = GetUndoManager().Top();
    FDragRecordDepth = GetUndoManager().Count();
}

// The tracker is hidden during the move and shown again at the new place by FinishDrag when the
// element is still selected.
void TEditController::BeginMoveElement(TFBElement& element)
{
    FMode = TDragMode::MoveElement;
    FDragElement = &element;
    FDragChanged = false;
    GetUndoManager().AddElementSizePos(element);
    FDragRecord = GetUndoManager().Top();
    FDragRecordDepth = GetUndoManager().Count();
    FElementMoving = true;
    FElementStart = PointF(element.CenterX, element.CenterY);
    FStartPage = element.Page;
    if (FView.Tracker().Visible)
        FView.InvalidateHandles();
    FView.Tracker().Visible = false;
}

// Cursor priority: view panning, a tracker handle, a movable element, a frame whose picture can be
// panned, and the arrow. ebLeft is passed so only Shift gives the grab cursor here.
int TEditController::HoverCursor(unsigned shift, int x, int y)
{
    if (CanPanView(ebLeft, shift))
        return crViewGrab;
    TFBElement* selection = FView.Selection();
    TTracker& tracker = FView.Tracker();
    if (selection && IsSizeable(selection) && tracker.Visible) {
        int cursor = crTrackNone;
        bool over = false;
        WithPageContext(selection, [&](TDrawContext& dc) { over = tracker.HoverCursor(dc, x, y, cursor); });
        if (over)
            return cursor;
    }
    TFBElement* element = ElementAt(x, y, ekAll);
    if (IsSizeable(element))
        return crViewMove;
    if (const auto* frame = AsFrame(element); frame && frame->CanZoomAndTrack && HasPicturePixels(*frame))
        return crViewOpenHand;
    return crViewArrow;
}

void TEditController::MouseMove(unsigned shift, int x, int y)
{
    if (FMode != TDragMode::None) {
        switch (FMode) {
        case TDragMode::PanView: {
            TScrollModel& s = FView.Mapping().Scroll();
            // Axes without scroll range are left alone. The position is the start position plus
            // the mouse's travel reversed: started at 100, pressed at x 300, now at 250, gives
            // 150; with a maximum of 120 it is clamped to 120.
            if (FPanStart[4] > 0)
                s.SetScrollPos(TScrollAxis::Horizontal,
                               std::clamp(FPanStart[2] + FPanStart[0] - x, 0, FPanStart[4]));
            if (FPanStart[5] > 0)
                s.SetScrollPos(TScrollAxis::Vertical,
                               std::clamp(FPanStart[3] + FPanStart[1] - y, 0, FPanStart[5]));
            FView.Mapping().SetupTransformation();
            FView.ScrollPositionsChanged();
            break;
        }
        case TDragMode::PanPicture:
            PanPictureTo(x, y);
            break;
        case TDragMode::MoveElement:
            MoveElementTo(x, y);
            break;
        case TDragMode::HandleDrag:
            HandleDragTo(x, y);
            break;
        case TDragMode::None:
            break;
        }
        FCurrentPoint = QPoint(x, y);
        return;
    }
    FCurrentPoint = QPoint(x, y);
    // The hover cursor is worked out only outside a drag and set only when it differs from the
    // current one.
    const int cursor = HoverCursor(shift, x, y);
    if (cursor != FView.CursorId())
        FView.SetCursorId(cursor);
}

// Works on the placement taken at the press; nothing happens when the press found no pixels or the
// picture is gone since.
void TEditController::PanPictureTo(int x, int y)
{
    auto* frame = static_cast<TFBPictureElement*>(FDragElement);
    if (!FDragRecord || !frame->HasPicture())
        return;
    const TPointF now = DocPoint(float(x), float(y));
    const TPointF down = DocPoint(float(FDownPoint.x()), float(FDownPoint.y()));
    // The picture's new top-left is its start position moved by the mouse's travel in document
    // coordinates.
    const double left = double(FPictureStart.Picture.Left) + (double(now.X) - down.X);
    const double top = double(FPictureStart.Picture.Top) + (double(now.Y) - down.Y);
    const TRectF& f = FPictureStart.Frame;
    const TRectF& p = FPictureStart.Picture;
    // The offset is the fraction of the overhang (picture minus frame) lying left of or above the
    // frame, clamped to 0..1. Frame left 10, width 100, picture width 150: overhang 50; a picture
    // left at -35 gives (10 + 35) / 50 = 0.9. Without overhang the picture is centred at 0.5.
    const auto offset = [](double frameStart, double start, double extra) {
        if (std::fabs(extra) <= 0.0001)
            return 0.5;
        return std::clamp((frameStart - start) / extra, 0.0, 1.0);
    };
    const double ox = offset(f.Left, left, double(p.Width()) - f.Width());
    const double oy = offset(f.Top, top, double(p.Height()) - f.Height());
    // An unchanged offset skips the invalidation, report and repaint.
    if (float(ox) == frame->OffsetX() && float(oy) == frame->OffsetY())
        return;
    frame->SetOffsetX(float(ox));
    frame->SetOffsetY(float(oy));
    // Compared with the start, so a picture dragged back where it began counts as unchanged and
    // FinishDrag drops its record.
    FDragChanged = frame->OffsetX() != FStartOffsetX || frame->OffsetY() != FStartOffsetY;
    FView.InvalidateElement(frame);
    Report(frame, frame->Page);
    FView.RepaintNow();
}

void TEditController::MoveElementTo(int x, int y)
{
    if (!FElementMoving)
        return;
    TFBElement* element = FDragElement;
    TFBDocument* doc = Document();
    TFBPage* page = PageAt(x, y);
    // When the mouse enters another page the element moves to it, and the press point is shifted
    // by how far the new page's origin lies from the old one's on screen, so the travel added to
    // FElementStart is measured for the new page.
    if (page && page != element->Page && doc) {
        FView.InvalidateElement(element);
        TTransformation from, to;
        FView.Mapping().PageTransformation(element->Page, from);
        FView.Mapping().PageTransformation(page, to);
        const TPointF a = from.TransformPoint(PointF(0, 0));
        const TPointF b = to.TransformPoint(PointF(0, 0));
        TFBPage* left = element->Page;
        doc->MoveElementToPage(element, page);
        FDownPoint += QPoint(RoundHalfEven(double(b.X) - a.X), RoundHalfEven(double(b.Y) - a.Y));
        // The page it left changed too (its thumbnail in the page strip).
        Report(nullptr, left);
    }
    const TPointF now = DocPoint(float(x), float(y));
    const TPointF down = DocPoint(float(FDownPoint.x()), float(FDownPoint.y()));
    FView.InvalidateElement(element);
    // The new centre is the start centre plus the mouse's travel, converted to document
    // coordinates.
    element->CenterX = FElementStart.X + (now.X - down.X);
    element->CenterY = FElementStart.Y + (now.Y - down.Y);
    FView.Tracker().X = element->CenterX;
    FView.Tracker().Y = element->CenterY;
    // A change of page alone also counts as a change.
    FDragChanged = element->Page != FStartPage || element->CenterX != FElementStart.X
                   || element->CenterY != FElementStart.Y;
    FView.InvalidateElement(element);
    FView.RepaintNow();
    Report(element, element->Page);
}

void TEditController::HandleDragTo(int x, int y)
{
    TFBElement* element = FDragElement;
    TTracker& tracker = FView.Tracker();
    // The handles stay hidden while dragging; the element takes the tracker's geometry after every
    // step, with positive sizes.
    if (tracker.Visible)
        FView.InvalidateHandles();
    tracker.Visible = false;
    FView.InvalidateElement(element);
    WithPageContext(element, [&](TDrawContext& dc) { tracker.DragTo(dc, x, y); });
    element->CenterX = tracker.X;
    element->CenterY = tracker.Y;
    element->Width = std::fabs(tracker.Width);
    element->Height = std::fabs(tracker.Height);
    element->Angle = tracker.Angle;
    // Any handle step counts as a change, even one that ends where it began.
    FDragChanged = true;
    FView.InvalidateElement(element);
    FView.RepaintNow();
    Report(element, element->Page);
}

void TEditController::MouseUp()
{
    FinishDrag();
}

void TEditController::EndDrag()
{
    // Called before every command and drop, so no drag is ever running while another edit happens.
    FinishDrag();
}

bool TEditController::OwnRecordAlive() const
{
    // Records below the top stay where they are until an undo or a clear
    // removes them, and both end the drag first; a stack that shrank below
    // the record lost it anyway.
    return FDragRecord && GetUndoManager().Count() >= FDragRecordDepth;
}

void TEditController::DropOwnRecordIfTop()
{
    // Only the top record can be dropped; one with other records above it stays.
    if (FDragRecord && GetUndoManager().Top() == FDragRecord)
        GetUndoManager().DropLast();
}

void TEditController::FinishDrag()
{
    // Mode and element are taken and cleared first, so a second call finds None and does nothing.
    const TDragMode mode = std::exchange(FMode, TDragMode::None);
    TFBElement* element = std::exchange(FDragElement, nullptr);
    switch (mode) {
    case TDragMode::None:
    case TDragMode::PanView:
        break;
    case TDragMode::PanPicture:
        // A pan that found no pixels has no record and needs nothing settled.
        if (FDragRecord) {
            if (FDragChanged)
                Report(element, element->Page);
            else
                DropOwnRecordIfTop();
        }
        break;
    case TDragMode::MoveElement:
        if (FElementMoving) {
            FElementMoving = false;
            if (FDragChanged) {
                // The record is the one BeginMoveElement pushed with AddElementSizePos; it gets
                // the end state so redo can restore it.
                if (OwnRecordAlive())
                    static_cast<TUndoElementSizePos*>(FDragRecord)->AddDestination(*element);
            } else {
                DropOwnRecordIfTop();
            }
            if (FView.Selection() == element)
                ShowTrackerAt(*element);
        }
        break;
    case TDragMode::HandleDrag: {
        TTracker& tracker = FView.Tracker();
        // Only the tracker's sizes are made positive here; the element took its geometry during
        // the drag.
        tracker.Width = std::fabs(tracker.Width);
        tracker.Height = std::fabs(tracker.Height);
        if (!FDragChanged)
            DropOwnRecordIfTop();
        if (FView.Selection() == element)
            ShowTrackerAt(*element);
        break;
    }
    }
    FDragRecord = nullptr;
    FDragChanged = false;
}

// ---------------------------------------------------------------------------
// Wheel and keys

bool TEditController::Wheel(unsigned shift, int delta, int x, int y)
{
    // The wheel is swallowed during a drag.
    if (FMode != TDragMode::None)
        return true;
    if (shift & esCtrl) {
        qCDebug(lcView, "Wheeldelta: %d", delta);
        if (delta == 0)
            return true;
        // 1.05 a notch, and touchpads' small steps in proportion.
        const double factor = std::pow(1.05, -double(delta) / 120.0);
        FView.ZoomAt(x, y, float(double(FView.Mapping().Zoom()) * factor));
        return true;
    }
    auto* frame = AsFrame(ElementAt(x, y, ekAll));
    if (!frame || !HasPicturePixels(*frame))
        return false;
    FView.Select(frame);
    // Without Ctrl the wheel zooms the picture in the frame under the mouse: a notch of 120 is a
    // step of 0.03, and a delta of zero or less zooms in.
    const float step = float(std::abs(delta)) / 4000.0f;
    const float before = frame->Zoom();
    const float wanted = delta <= 0 ? before + step : before - step;
    // At the limits of 1 and 4 a further step the same way changes nothing and pushes no undo
    // record.
    if (std::clamp(wanted, 1.0f, 4.0f) == before)
        return true;
    GetUndoManager().AddBildZoomPan(*frame, true);
    frame->SetZoom(wanted);
    FView.InvalidateElement(frame);
    FView.RepaintNow();
    Report(frame, frame->Page);
    return true;
}

bool TEditController::KeyDown(TEditKey key)
{
    if (key == TEditKey::Other)
        return false;
    // Delete settles a running drag first; every other key is swallowed while a drag runs.
    if (key == TEditKey::Delete)
        EndDrag();
    else if (FMode != TDragMode::None)
        return true;
    TFBElement* selection = FView.Selection();
    // On a picture frame only Delete does something: it removes the picture, not the frame.
    if (auto* frame = AsFrame(selection)) {
        if (key != TEditKey::Delete)
            return false;
        RemovePicture(*frame);
        return true;
    }
    if (!IsSizeable(selection))
        return false;
    switch (key) {
    case TEditKey::Left: MoveElementBy(*selection, true, -1, 0); break;
    case TEditKey::Up: MoveElementBy(*selection, true, 0, -1); break;
    case TEditKey::Right: MoveElementBy(*selection, true, 1, 0); break;
    case TEditKey::Down: MoveElementBy(*selection, true, 0, 1); break;
    case TEditKey::Delete: DeleteElement(*selection); break;
    case TEditKey::Other: return false;
    }
    return true;
}

// One undo record per call; dx and dy are in page units.
void TEditController::MoveElementBy(TFBElement& element, bool fromKeyboard, float dx, float dy)
{
    TFBPage* page = element.Page;
    TFBDocument* doc = Document();
    if (!page || !doc)
        return;
    FView.InvalidateElement(&element);
    GetUndoManager().AddElementSizePos(element);
    TUndoItem* record = GetUndoManager().Top();
    // The arrow moves the element the way it points on the turned screen.
    if (fromKeyboard)
        ScreenMoveOnPage(*page, dx, dy);
    element.CenterX += dx;
    element.CenterY += dy;
    // In screen mode 1 an element on an inner spread (neither first nor last) may cross the
    // gutter. With PageWidth 200 and Stegbreite 10 the shift is 210: a left-page element at 211
    // moves to the right page at 1, and a right-page element at -11 moves to the left page at 199.
    if (doc->ScreenMode == 1) {
        const int spread = page->SpreadIndex();

        const float shift = doc->PageWidth + doc->Stegbreite;
        if (spread > 0 && spread < doc->SpreadCount() - 1) {
            const bool left = page->IsLeftPage();
            if (left && element.CenterX > shift) {
                if (TFBPage* right = doc->RightPage(spread)) {
                    doc->MoveElementToPage(&element, right);
                    element.CenterX -= shift;
                }
            } else if (!left && element.CenterX < -doc->Stegbreite) {
                if (TFBPage* other = doc->LeftPage(spread)) {
                    doc->MoveElementToPage(&element, other);
                    element.CenterX += shift;
                }
            }
        }
    }
    // The page the element left is reported too.
    if (element.Page != page)
        Report(nullptr, page);
    // The top record's type is checked before it gets the end state.
    if (auto* own = dynamic_cast<TUndoElementSizePos*>(record))
        own->AddDestination(element);
    if (FView.Selection() == &element) {
        FView.Tracker().X = element.CenterX;
        FView.Tracker().Y = element.CenterY;
    }
    FView.InvalidateElement(&element);
    Report(&element, element.Page);
}

// ---------------------------------------------------------------------------
// Commands

bool TEditController::CanDelete() const
{
    return CanDeleteElement(FView.Selection());
}

void TEditController::DeleteSelection()
{
    EndDrag();
    TFBElement* selection = FView.Selection();
    if (auto* frame = AsFrame(selection))
        RemovePicture(*frame);
    else if (IsSizeable(selection))
        DeleteElement(*selection);
}

// A frame without a picture pushes no record.
void TEditController::RemovePicture(TFBPictureElement& frame)
{
    if (!frame.HasPicture())
        return;
    GetUndoManager().AddBildLoeschen(frame);
    frame.ClearPicture();
    FView.InvalidateElement(&frame);
    Report(&frame, frame.Page);
    FView.SelectionContentChanged();
}

// Must come before any list of pages or elements changes: it settles the drag and lets the view
// let go of what it holds.
void TEditController::StructureChangeFirst()
{
    EndDrag();
    FView.BeforeStructureChange();
}

void TEditController::DeleteElement(TFBElement& element)
{
    TFBPage* page = element.Page;
    if (!IsSizeable(&element) || !page)
        return;
    FView.InvalidateElement(&element);
    // The record is pushed and FFreshText cleared before the element leaves the list, so
    // TakeFreshText never hands out a removed element.
    GetUndoManager().AddElementLoeschen(element);
    if (FFreshText == &element)
        FFreshText = nullptr;
    StructureChangeFirst();
    page->Elementlist.Remove(&element);
    Report(nullptr, page);
}

void TEditController::ToggleOrientation()
{
    TFBDocument* doc = Document();
    if (!doc)
        return;
    EndDrag();
    const int view = FView.Mapping().ViewIndex();
    SetModified();
    // Orientation flips between 0 and 1 for the shown view.
    doc->SetSpreadOrientation(view, doc->GetSpreadOrientation(view) ? 0 : 1);
    FView.Mapping().SetupTransformation();
    // The tracker's handles follow the turned view.
    if (TFBElement* selection = FView.Selection())
        FView.Select(selection);
    FView.InvalidateAll();
    for (TFBPage* page : FView.Mapping().Pages())
        Report(nullptr, page);
}

// The text goes on the view's left page, or on the right one when there is no left page; nothing
// is made without a page.
TFBTextElement* TEditController::AddTextElement()
{
    TFBDocument* doc = Document();
    if (!doc)
        return nullptr;
    const int view = FView.Mapping().ViewIndex();
    TFBPage* page = doc->LeftPage(view);
    if (!page)
        page = doc->RightPage(view);
    if (!page)
        return nullptr;
    EndDrag();
    auto created = std::make_unique<TFBTextElement>(page);
    created->SetHasShadow(true);
    created->Height = 20;
    created->CenterX = doc->PageWidth / 2;
    created->CenterY = doc->PageHeight / 2;
    // On a turned page the width follows the page height and the text is turned against the screen
    // angle, so it reads level on screen.
    if (page->Seitenausrichtung) {
        created->Width = 0.6f * doc->PageHeight;
        created->Angle = -doc->ScreenQuerformatWinkel;
    } else {
        created->Width = 0.6f * doc->PageWidth;
    }
    auto* text = static_cast<TFBTextElement*>(page->Elementlist.Add(std::move(created)));
    GetUndoManager().AddElementEinfuegen(*text);
    // Remembered so the first TakeFreshText for this element answers true.
    FFreshText = text;
    FView.InvalidateElement(text);
    Report(text, page);
    FView.Select(text);
    return text;
}

bool TEditController::TakeFreshText(const TFBElement* element)
{
    // True only once for the element AddTextElement made last.
    if (!element || element != FFreshText)
        return false;
    FFreshText = nullptr;
    return true;
}

void TEditController::TurnPicture(TFBPictureElement& frame, int direction)
{
    if (!HasPicturePixels(frame))
        return;
    // RotateLeft passes direction 2 and RotateRight 0; a picture without pixels is left unturned
    // and pushes no record.
    GetUndoManager().AddBildDrehen(frame);
    frame.RotatePicture(direction);
    FView.InvalidateElement(&frame);
    Report(&frame, frame.Page);
}

// ---------------------------------------------------------------------------
// Context menu

void TEditController::PrepareKeyboardMenu()
{
    EndDrag();
    FRightElement = FView.Selection();
    FRightPage = FRightElement ? FRightElement->Page : nullptr;
    if (!FRightPage) {
        const std::vector<TFBPage*> pages = FView.Mapping().Pages();
        FRightPage = pages.empty() ? nullptr : pages.front();
    }
}

std::vector<TMenuItem> TEditController::ContextMenu() const
{
    TContextMenuInput in;
    in.Element = FRightElement;
    in.Page = FRightPage;
    in.Document = Document();
    in.ViewIndex = FView.Mapping().ViewIndex();
    in.FiltersAvailable = FiltersAvailable();
    in.CanPaste = CanPaste();
    return ContextMenuItems(in);
}

// The command runs only when the menu built now still offers and enables it.
void TEditController::RunMenuCommand(TMenuCommand command)
{
    EndDrag();
    // Every command checks again what it is offered for: the menu may have
    // been open while something else changed the document.
    const std::vector<TMenuItem> items = ContextMenu();
    const auto offered = std::find_if(items.begin(), items.end(), [&](const TMenuItem& item) {
        return item.Command == command && item.Enabled;
    });
    if (offered == items.end() || command == TMenuCommand::Separator)
        return;
    // Picture commands act on the current selection; the right press selected what lay under it,
    // so normally that is FRightElement.
    TFBPictureElement* frame = AsFrame(FView.Selection());
    const bool frameCommand = command == TMenuCommand::RotateLeft || command == TMenuCommand::RotateRight
                              || command == TMenuCommand::ChangeColor || command == TMenuCommand::Frame
                              || command == TMenuCommand::FilterHKIG || command == TMenuCommand::FilterHSL
                              || command == TMenuCommand::FilterSWCol
                              || command == TMenuCommand::FilterRoteAugen;
    if (frameCommand && !frame)
        return;
    switch (command) {
    case TMenuCommand::RotateLeft: TurnPicture(*frame, 2); break;
    case TMenuCommand::RotateRight: TurnPicture(*frame, 0); break;
    case TMenuCommand::FilterHKIG: RunFilter(*frame, TPictureFilter::HKIG); break;
    case TMenuCommand::FilterHSL: RunFilter(*frame, TPictureFilter::HSL); break;
    case TMenuCommand::FilterSWCol: RunFilter(*frame, TPictureFilter::SWCol); break;
    case TMenuCommand::FilterRoteAugen: RunFilter(*frame, TPictureFilter::RoteAugen); break;
    case TMenuCommand::ChangeColor: ChangeColor(*frame); break;
    case TMenuCommand::ToggleOrientation: ToggleOrientation(); break;
    case TMenuCommand::PageBackground:
        if (FRightPage)
            AskPageBackground(*FRightPage);
        break;
    case TMenuCommand::RemovePageBackground:
        if (FRightPage)
            SetPageBackground(*FRightPage, clWhite);
        break;
    case TMenuCommand::Frame: EditFrame(*frame); break;
    case TMenuCommand::InsertPageBefore: InsertPage(false); break;
    case TMenuCommand::InsertPageAfter: InsertPage(true); break;
    case TMenuCommand::DeletePage: DeletePage(); break;
    case TMenuCommand::PreviousView: GoToView(FView.Mapping().ViewIndex() - 1); break;
    case TMenuCommand::NextView: GoToView(FView.Mapping().ViewIndex() + 1); break;
    case TMenuCommand::Cut: Cut(); break;
    case TMenuCommand::Copy: Copy(); break;
    case TMenuCommand::Paste: Paste(); break;
    case TMenuCommand::Delete: DeleteSelection(); break;
    case TMenuCommand::Separator: break;
    }
}

// Without a filter runner or without pixels nothing happens.
void TEditController::RunFilter(TFBPictureElement& frame, TPictureFilter filter)
{
    if (!FFilterRunner || !HasPicturePixels(frame))
        return;
    // A cancelled dialog leaves nothing behind, also when its record was
    // pushed before the question.
    const int records = GetUndoManager().Count();
    if (!FFilterRunner(frame, filter)) {
        while (GetUndoManager().Count() > records)
            GetUndoManager().DropLast();
        return;
    }
    FView.InvalidateElement(&frame);
    Report(&frame, frame.Page);
}

void TEditController::ChangeColor(TFBPictureElement& frame)
{
    if (!frame.HasPicture())
        return;
    // A colour area without pixels starts the question at white.
    TColor color = clWhite;
    // The question starts at the picture's top-left pixel, with the alpha byte masked off; a
    // picture without pixels starts at white.
    const QImage picture = HasPicturePixels(frame) ? frame.GetPicture() : QImage();
    if (!picture.isNull())
        color = FromQColor(picture.pixelColor(0, 0)) & 0xFFFFFF;
    if (!AskColor(color))
        return;
    GetUndoManager().AddFarbeEinfuegen(frame);
    frame.SetSolidColor(color);
    FView.InvalidateElement(&frame);
    Report(&frame, frame.Page);
}

// Starts the question at the page's current colour; a cancelled question changes nothing.
void TEditController::AskPageBackground(TFBPage& page)
{
    TColor color = page.Seitenfarbe;
    if (!AskColor(color))
        return;
    SetPageBackground(page, color);
}

void TEditController::SetPageBackground(TFBPage& page, TColor color)
{
    GetUndoManager().AddSeitenhintergrund(page);
    page.Seitenfarbe = color;
    // Redraws the whole view, since the background lies under every element of the page.
    FView.InvalidateAll();
    Report(nullptr, &page);
}

void TEditController::EditFrame(TFBPictureElement& frame)
{
    if (!FFrameDialog)
        return;
    TColor color = frame.BorderColor();
    float width = frame.BorderWidth();
    if (!FFrameDialog->Run(color, width))
        return;
    // The record is pushed only after the dialog accepted, so a cancel leaves the stack alone.
    GetUndoManager().AddBildRahmen(frame);
    frame.SetBorderWidth(width);
    frame.SetBorderColor(color);
    FView.InvalidateElement(&frame);
    Report(&frame, frame.Page);
}

void TEditController::InsertPage(bool after)
{
    TFBDocument* doc = Document();
    const int view = FView.Mapping().ViewIndex();
    if (!doc || !doc->CanInsertSpread(view))
        return;
    // Inserting before puts the new spread at the view's own index, after at the index plus one.
    const int at = after ? view + 1 : view;
    const int before = doc->Pages.Count();
    StructureChangeFirst();
    GetUndoManager().AddSeiteEinfuegen(at);
    doc->InsertSpread(at, view);
    // When the document added no page the record just pushed is dropped, and nothing is reported.
    if (doc->Pages.Count() == before) {
        GetUndoManager().DropLast();
        return;
    }
    SetModified();
    if (FCaster)
        FCaster->PagesChanged(FSender);
    FView.AfterStructureChange();
    FView.ShowView(at);
    if (FCaster)
        FCaster->ViewChanged(FSender, FView.Mapping().ViewIndex());
    FView.InvalidateAll();
}

void TEditController::DeletePage()
{
    TFBDocument* doc = Document();
    const int view = FView.Mapping().ViewIndex();
    if (!doc || !doc->CanDeleteSpread(view))
        return;
    // Screen modes 1 and 2 ask about a double page, the others about a single page.
    const QString question = doc->ScreenMode == 1 || doc->ScreenMode == 2
                                  ? EditText("Soll die Doppelseite wirklich gelöscht werden?")
                                  : EditText("Soll die Seite wirklich gelöscht werden?");
    if (Prompter().MessageDlg(question, TMsgDlgType::Confirmation, mbYes | mbNo) == mrNo)
        return;
    StructureChangeFirst();
    // The remembered right-click element and page may be on the spread going away.
    FRightElement = nullptr;
    FRightPage = nullptr;
    GetUndoManager().AddSeiteLoeschen(*doc, view);
    doc->DeleteSpread(view);
    SetModified();
    if (FCaster)
        FCaster->PagesChanged(FSender);
    FView.AfterStructureChange();
    FView.InvalidateAll();
    // Deleting the last view shows the one before, and the others must
    // hear of it.
    if (FView.Mapping().ViewIndex() != view && FCaster)
        FCaster->ViewChanged(FSender, FView.Mapping().ViewIndex());
}

void TEditController::GoToView(int index)
{
    TFBDocument* doc = Document();
    // An index outside 0 to SpreadCount minus 1 is ignored.
    if (!doc || index < 0 || index >= doc->SpreadCount())
        return;
    FView.ShowView(index);
    FView.InvalidateAll();
    if (FCaster)
        FCaster->ViewChanged(FSender, FView.Mapping().ViewIndex());
}

// ---------------------------------------------------------------------------
// Drops

TDropPayload TEditController::DecodeDrop(const QMimeData& mime)
{
    using K = TDropPayload::TKind;
    // Formats are checked in a fixed order; the first one present decides, and a refused payload
    // leaves the kind None rather than falling back to a later format. An empty uri list gives
    // None, an empty file list a FileList kind without files.
    TDropPayload p;
    const auto has = [&](const char* format) { return mime.hasFormat(QString::fromLatin1(format)); };
    // In the order a drop takes them: a drag that carries a format is
    // judged by it alone, also when its payload is refused.
    if (has(DragFormat::FileList)) {
        if (std::optional<QStringList> files = FileListFromMime(mime)) {
            p.Kind = K::FileList;
            p.Files = *files;
        }
        return p;
    }
    if (has(DragFormat::UriList)) {
        if (std::optional<QStringList> files = UriListFromMime(mime); files && !files->isEmpty()) {
            p.Kind = K::UriList;
            p.Files = *files;
        }
        return p;
    }
    if (has(DragFormat::PageTemplate)) {
        if (std::unique_ptr<TFBPageTemplate> t = PageTemplateFromMime(mime)) {
            p.Kind = K::PageTemplate;
            p.Template = std::move(t);
        }
        return p;
    }
    if (has(DragFormat::Color)) {
        if (std::optional<TFBColor> fill = FillFromMime(mime)) {
            p.Kind = K::Color;
            p.Fill = std::make_shared<TFBColor>(*fill);
        }
        return p;
    }
    if (has(DragFormat::Pic)) {
        if (std::optional<std::int64_t> id = PicFrameIdFromMime(mime)) {
            p.Kind = K::Pic;
            p.FrameId = *id;
        }
        return p;
    }
    if (has(DragFormat::Clipart)) {
        if (std::optional<QString> file = ClipartFromMime(mime)) {
            p.Kind = K::Clipart;
            p.Files = QStringList {*file};
        }
        return p;
    }
    return p;
}

TFBPictureElement* TEditController::SourceFrame(std::int64_t frameId) const
{
    // Ids are looked up in the process-wide table for the current document; without a table
    // nothing is found.
    return FFrameIds ? FFrameIds->Find(Document(), frameId) : nullptr;
}

TDropEffect TEditController::DragOver(const TDropPayload& payload, int x, int y, bool shiftHeld)
{
    using K = TDropPayload::TKind;
    // No drop is taken while files load, since loading repaints and other events can arrive
    // meanwhile.
    if (FLoading)
        return TDropEffect::None;
    switch (payload.Kind) {
    case K::None:
        return TDropEffect::None;
    case K::FileList:
        // Files need a picture frame under the mouse; the first of them goes into that frame.
        return AsFrame(ElementAt(x, y, ekPicture)) ? TDropEffect::Copy : TDropEffect::None;
    case K::UriList:
        // Never a move: the file manager would delete the user's photo.
        return AsFrame(ElementAt(x, y, ekPicture)) ? TDropEffect::Copy : TDropEffect::None;
    case K::PageTemplate:
    case K::Clipart:
        return PageAt(x, y) ? TDropEffect::Copy : TDropEffect::None;
    case K::Color:
        return ElementAt(x, y, ekPicture) || PageAt(x, y) ? TDropEffect::Copy : TDropEffect::None;
    // A frame dropped on itself or on a frame of its link is refused; Shift turns the copy into an
    // exchange.
    case K::Pic: {
        auto* target = AsFrame(ElementAt(x, y, ekPicture));
        TFBPictureElement* source = SourceFrame(payload.FrameId);
        if (!target || !source || SameOrLinked(target, source))
            return TDropEffect::None;
        return shiftHeld ? TDropEffect::Move : TDropEffect::Copy;
    }
    }
    return TDropEffect::None;
}

// A frame's own page wins over the page passed in. Indexes are kept instead of pointers so queued
// work can look the target up again; the point is turned into the page's own coordinates.
TEditController::TTarget TEditController::TargetOf(TFBPage* page, TFBPictureElement* frame, int x, int y)
{
    TTarget t;
    TFBDocument* doc = Document();
    if (frame)
        page = frame->Page;
    // Without document or page the target is returned as default-constructed.
    if (!doc || !page)
        return t;
    t.PageIndex = doc->IndexOfPage(page);
    t.FrameIndex = frame ? page->Piclist.IndexOf(frame) : -1;
    TTransformation m;
    FView.Mapping().PageTransformation(page, m);
    m.Prepare();
    const TPointF p = m.InverseTransformPoint(PointF(float(x), float(y)));
    t.X = p.X;
    t.Y = p.Y;
    return t;
}

TFBPage* TEditController::PageAtTarget(const TTarget& t) const
{
    TFBDocument* doc = Document();
    // An index out of range gives null, so a queued drop finds no page.
    if (!doc || t.PageIndex < 0 || t.PageIndex >= doc->Pages.Count())
        return nullptr;
    return doc->Pages.Items(t.PageIndex);
}

TFBPictureElement* TEditController::FrameAtTarget(const TTarget& t) const
{
    TFBPage* page = PageAtTarget(t);
    // The index must still name a picture frame of that page.
    if (!page || t.FrameIndex < 0 || t.FrameIndex >= page->Piclist.Count())
        return nullptr;
    return AsFrame(page->Piclist.Items(t.FrameIndex));
}

// The stamp change makes every queued drop give up; frame ids and right-click references are
// forgotten because they may name what is gone.
void TEditController::NoteStructureChange()
{
    ++FStructureStamp;
    if (FFrameIds)
        FFrameIds->Forget();
    FRightElement = nullptr;
    FRightPage = nullptr;
}

void TEditController::Queue(std::function<void()> work)
{
    // The stamp and document are captured now and compared when the view runs the work.
    const std::uint64_t stamp = FStructureStamp;
    const TFBDocument* doc = Document();
    FView.Post([this, stamp, doc, work = std::move(work)] {
        // Pages or elements went or came since the drop: the target the
        // indexes name may be another one now.
        if (stamp != FStructureStamp || doc != Document())
            return;
        work();
    });
}

TDropEffect TEditController::Drop(const TDropPayload& payload, int x, int y, bool shiftHeld)
{
    using K = TDropPayload::TKind;
    // The drop is judged again as DragOver would, so a target that vanished since the last
    // DragOver gives no effect.
    const TDropEffect effect = DragOver(payload, x, y, shiftHeld);
    if (effect == TDropEffect::None)
        return effect;
    EndDrag();
    // Each case only captures its target and payload; the edit itself runs later through Queue,
    // after Drop has returned its effect.
    switch (payload.Kind) {
    case K::FileList:
    case K::UriList: {
        FView.TakeFocus();
        const TTarget t = TargetOf(nullptr, AsFrame(ElementAt(x, y, ekPicture)), x, y);
        const QStringList files = payload.Files;
        const bool fromFileManager = payload.Kind == K::UriList;
        Queue([this, files, fromFileManager, t] { DropFiles(files, fromFileManager, t); });
        break;
    }
    case K::PageTemplate: {
        const TTarget t = TargetOf(PageAt(x, y), nullptr, x, y);
        std::shared_ptr<TFBPageTemplate> tpl = payload.Template;
        Queue([this, tpl, t] { DropTemplate(tpl, t); });
        break;
    }
    case K::Color: {
        TFBPictureElement* frame = AsFrame(ElementAt(x, y, ekPicture));
        if (frame)
            FView.TakeFocus();
        const TTarget t = TargetOf(PageAt(x, y), frame, x, y);
        std::shared_ptr<TFBColor> fill = payload.Fill;
        const bool onFrame = frame != nullptr;
        Queue([this, fill, t, onFrame] { DropColor(fill, t, onFrame); });
        break;
    }
    case K::Pic: {
        const TTarget t = TargetOf(nullptr, AsFrame(ElementAt(x, y, ekPicture)), x, y);
        const std::int64_t id = payload.FrameId;
        // A Move effect means the two frames exchange pictures.
        const bool exchange = effect == TDropEffect::Move;
        Queue([this, id, exchange, t] { DropPic(id, exchange, t); });
        break;
    }
    case K::Clipart: {
        FView.TakeFocus();
        const TTarget t = TargetOf(PageAt(x, y), nullptr, x, y);
        const QString file = payload.Files.value(0);
        Queue([this, file, t] { DropClipart(file, t); });
        break;
    }
    case K::None:
        break;
    }
    return effect;
}

void TEditController::DropFiles(const QStringList& files, bool fromFileManager, const TTarget& target)
{
    TFBPictureElement* frame = FrameAtTarget(target);
    if (!frame)
        return;
    QStringList pictures = files;
    QStringList skipped;
    // Folders and files no image reader knows are listed with a reason; a path that is neither a
    // folder nor a file still goes to the loader, which reports it.
    if (fromFileManager) {
        // A file manager drags whatever is selected: folders and other
        // files are named, not loaded.
        pictures.clear();
        for (const QString& file : files) {
            const QFileInfo info(file);
            if (info.isDir())
                skipped.append(file + QLatin1Char(' ') + EditText("(Ordner)"));
            else if (info.isFile() && QImageReader::imageFormat(file).isEmpty())
                skipped.append(file + QLatin1Char(' ') + EditText("(kein Bild)"));
            else
                pictures.append(file);
        }
    }
    if (!pictures.isEmpty())
        LoadFiles(pictures, frame, skipped);
    // One message for everything that was not loaded.
    if (!skipped.isEmpty())
        ShowLoadFailures(skipped);
    if (FView.Selection())
        FView.SelectionContentChanged();
}

void TEditController::ShowLoadFailures(const QStringList& failures)
{
    Prompter().MessageDlg(EditText("Diese Dateien wurden nicht geladen:") + QLatin1Char('\n')
                              + failures.join(QLatin1Char('\n')),
                          TMsgDlgType::Warning, mbOK);
}

void TEditController::LoadFilesIntoFrames(const QStringList& paths, TFBPictureElement* first)
{
    QStringList failures;
    LoadFiles(paths, first, failures);
    if (!failures.isEmpty())
        ShowLoadFailures(failures);
}

// Files fill the frames in order from the first one, through NextPictureElement, until the paths
// or the frames run out.
void TEditController::LoadFiles(const QStringList& paths, TFBPictureElement* first, QStringList& failures)
{
    TFBDocument* doc = Document();
    if (!doc || !first || paths.isEmpty())
        return;
    // FLoading blocks drops while loading; the catch below restores it, the busy state and the
    // panel before passing any exception on.
    FLoading = true;
    FView.BeginBusy();
    try {
        TFBPictureElement* frame = first;
        const int count = int(paths.size());
        for (int i = 0; i < count && frame; ++i) {
            // The progress panel only shows for more than one file.
            if (count > 1) {
                FView.ShowMessagePanel(EditText("Bild %d von %d wird geladen", {i + 1, count}));
                FView.RepaintNow();
            }
            GetUndoManager().AddBildEinfuegen(*frame);
            TUndoItem* record = GetUndoManager().Top();
            bool loaded = false;
            QString why;
            try {
                frame->LoadPicture(paths[i]);
                loaded = HasPicturePixels(*frame);
                if (!loaded)
                    why = EditText("(kein Bild)");
            } catch (const Exception& e) {
                why = e.message();
            }
            // A failed load is undone and its record dropped, so a failure leaves no undo entry.
            if (!loaded) {
                // The frame gets back what it showed; the next file tries
                // the same frame.
                record->Undo(*doc);
                GetUndoManager().DropLast();
                failures.append(paths[i] + (why.isEmpty() ? QString() : QLatin1String(" ") + why));
                continue;
            }
            SetModified();
            TFBPage* page = frame->Page;
            // Only a document of type 0 that is not a calendar, on a page with one picture frame
            // and no calendar items, and with a frame of region type 0 or FTurnAnyShape, turns the
            // page to suit the picture.
            const bool automatic = doc->DocType == 0 && page->Piclist.Count() == 1
                                   && page->Kalenderlist.Count() == 0 && !doc->IsKalender()
                                   && (FTurnAnyShape || frame->RegionTyp == 0);
            if (automatic) {
                const QSize size = PicturePixelSize(*frame);
                // Width at least height turns the page: 3000 by 2000 gives 1, 2000 by 3000 gives
                // 0, a square gives 1.
                const std::uint8_t turned = size.width() >= size.height() ? 1 : 0;
                if (page->Seitenausrichtung != turned) {
                    page->Seitenausrichtung = turned;
                    FView.Mapping().SetupTransformation();
                    FView.InvalidateAll();
                }
            }
            // Screen angle -90 turns the picture with direction 0, any other angle with 2.
            if (page->Seitenausrichtung == 1)
                frame->RotatePicture(doc->ScreenQuerformatWinkel == -90 ? 0 : 2);
            Report(frame, page);
            // Only a page the view shows is repainted at once.
            const std::vector<TFBPage*> shown = FView.Mapping().Pages();
            if (std::find(shown.begin(), shown.end(), page) != shown.end()) {
                FView.InvalidateElement(frame);
                FView.RepaintNow();
            }
            frame = frame->NextPictureElement();
        }
    } catch (...) {
        FView.HideMessagePanel();
        FView.EndBusy();
        FLoading = false;
        throw;
    }
    FView.HideMessagePanel();
    FView.EndBusy();
    FLoading = false;
}

void TEditController::DropTemplate(const std::shared_ptr<TFBPageTemplate>& pageTemplate, const TTarget& target)
{
    TFBDocument* doc = Document();
    TFBPage* page = PageAtTarget(target);
    if (!doc || !page || !pageTemplate)
        return;
    // The layout record of the shown view is pushed before the template changes the page.
    StructureChangeFirst();
    GetUndoManager().AddLayoutEinfuegen(*doc, FView.Mapping().ViewIndex());
    pageTemplate->ApplyTo(page);
    SetModified();
    FView.InvalidateAll();
    Report(nullptr, page);
}

void TEditController::DropColor(const std::shared_ptr<TFBColor>& fill, const TTarget& target, bool onFrame)
{
    TFBPictureElement* frame = onFrame ? FrameAtTarget(target) : nullptr;
    TFBPage* page = PageAtTarget(target);
    // A drop meant for a frame does nothing when the frame is gone, rather than colouring the page
    // instead.
    if (!fill || (onFrame && !frame) || !page)
        return;
    // "Eigene Farbe" asks here, after the drop has ended.
    TColor color = clWhite;
    // GetColor may ask the user; a false answer cancels without a record.
    if (!fill->GetColor(color))
        return;
    if (frame) {
        GetUndoManager().AddFarbeEinfuegen(*frame);
        frame->SetSolidColor(color);
        FView.InvalidateElement(frame);
        Report(frame, page);
        return;
    }
    SetPageBackground(*page, color);
}

void TEditController::DropPic(std::int64_t frameId, bool exchange, const TTarget& target)
{
    TFBPictureElement* frame = FrameAtTarget(target);
    TFBPictureElement* source = SourceFrame(frameId);
    if (!frame || !source || SameOrLinked(frame, source))
        return;
    // An exchange changes both frames under one record; a copy records only the target.
    if (exchange) {
        GetUndoManager().AddBildAustauschen(*frame, *source);
        frame->SwapPicture(*source);
        FView.InvalidateElement(source);
        Report(source, source->Page);
    } else {
        GetUndoManager().AddBildEinfuegen(*frame);
        frame->CopyPictureFrom(*source);
    }
    FView.InvalidateElement(frame);
    Report(frame, frame->Page);
}

void TEditController::DropClipart(const QString& file, const TTarget& target)
{
    TFBDocument* doc = Document();
    TFBPage* page = PageAtTarget(target);
    if (!doc || !page || file.isEmpty())
        return;
    // A file that cannot be loaded is reported and the page is left untouched.
    auto created = std::make_unique<TFBClipartElement>(page);
    try {
        created->LoadFromFile(file);
    } catch (const Exception& e) {
        ShowLoadFailures({file + QLatin1Char(' ') + e.message()});
        return;
    }
    const TBildManagerListItem* item = doc->Bildmanager().Find(created->RefIndex());
    // The picture manager's entry must have a positive size, else the clip-art counts as no
    // picture.
    if (!item || item->PicWidth <= 0 || item->PicHeight <= 0) {
        ShowLoadFailures({file + QLatin1Char(' ') + EditText("(kein Bild)")});
        return;
    }
    // On a turned page the clip-art is turned against the screen angle so it stands upright on
    // screen.
    if (page->Seitenausrichtung == 1)
        created->Angle -= doc->ScreenQuerformatWinkel;
    // The centre is the drop point in the page's own coordinates, as TargetOf worked it out.
    created->CenterX = target.X;
    created->CenterY = target.Y;
    TFBElement* clip = page->Elementlist.Add(std::move(created));
    GetUndoManager().AddElementEinfuegen(*clip);
    FView.InvalidateElement(clip);
    Report(clip, page);
    FView.Select(clip);
}
