/*
 * An editing view that draws the current spread through an offscreen bitmap and turns Qt input
 * into calls on TEditController. FMapping holds the document, the view index, the zoom and the
 * page transformation; hit tests and invalidation call SetupTransformation before they use it.
 * FTracker holds the selection handles of sizeable elements, and FSelection holds the selected
 * element. The controller calls back through the view's host methods to repaint, set cursors, post
 * work, show messages and announce structure changes. Painting renders the update rect into
 * FBitmap and then copies that part to the viewport.
 */
#include "editor/ui/ZadoveroMainview.h"

#include "editor/Multicaster.h"
#include "graphics/BitmapDrawContext.h"
#include "model/ZadoveroDocument.h"

#include "base/ui/Command.h"
#include "editor/ui/BildRahmen.h"
#include "editor/ui/TrackerCursors.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {

bool HasTracker(const TFBElement* element)
{
    // Only sizeable elements get a tracker; any other element, or null, shows no handles.
    return dynamic_cast<const TFBSizeableElement*>(element) != nullptr;
}

QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

} // namespace

TFBMainView::TFBMainView(TFBDocument* document, TMulticaster* multicaster, QWidget* parent)
    : TPaintWindow(parent), FMapping(ScrollModel()), FMulticaster(multicaster)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The draw context keeps a pointer to FBitmap. That is why EnsureBitmapSize assigns a new
    // image to the same member and never replaces the member itself.
    FBitmap = QImage(OffscreenBitmapSize(QSize(0, 0), viewport()->size()), QImage::Format_RGB32);
    FContext = std::make_unique<TBitmapDrawContext>(&FBitmap);
    FMapping.SetDocument(document);
    FMapping.Resize(viewport()->width(), viewport()->height());
    SyncScrollBars();
    // The controller is created after the mapping has a document and a size, because it calls back
    // into this view as its host.
    FController = std::make_unique<TEditController>(*this, multicaster, this);
    FFrameDialog = std::make_unique<TBildRahmenRunner>(this);
    // The view owns the frame dialog; the controller only gets a pointer to it, which lives as
    // long as the view does.
    FController->SetFrameDialog(FFrameDialog.get());
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    FContextMenu = new QMenu(this);
    FContextMenu->setObjectName(QStringLiteral("PopupMenu"));
    // As a child of the viewport the panel lies over the content; it stays hidden until
    // ShowMessagePanel.
    FMessagePanel = new QLabel(viewport());
    FMessagePanel->setObjectName(QStringLiteral("MessagePanel"));
    FMessagePanel->setAlignment(Qt::AlignCenter);
    FMessagePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FMessagePanel->setAutoFillBackground(true);
    FMessagePanel->hide();
}

TFBMainView::~TFBMainView() = default;

void TFBMainView::SetDocument(TFBDocument* document)
{
    // Any drag is ended and the controller is told before the document changes, so nothing still
    // refers to the old document's elements.
    FController->EndDrag();
    FController->NoteStructureChange();
    FTracker.Visible = false;
    const bool hadSelection = FSelection != nullptr;
    FSelection = nullptr;
    FMapping.SetDocument(document);
    FMapping.SetupTransformation();
    viewport()->update();
    if (hadSelection)
        emit SelectionChanged();
}

void TFBMainView::ShowView(int index)
{
    const TFBDocument* doc = Document();
    const int count = doc ? doc->SpreadCount() : 0;
    // With 5 spreads, index 7 becomes 4; with no document, any index becomes 0. If the result
    // equals the current view, the call returns without touching the selection.
    index = std::clamp(index, 0, std::max(0, count - 1));
    if (index == FMapping.ViewIndex())
        return;
    // The selection is cleared while the old view is still mapped, so its repaint covers the right
    // area.
    Select(nullptr);
    FMapping.SetViewIndex(index);
    FMapping.SetupTransformation();
    viewport()->update();
}

void TFBMainView::NextView()
{
    const TFBDocument* doc = Document();
    // ShowView sends no notice; only the step methods tell the multicaster about the new view.
    if (!doc || ViewIndex() + 1 >= doc->SpreadCount())
        return;
    ShowView(ViewIndex() + 1);
    viewport()->update();
    if (FMulticaster)
        FMulticaster->ViewChanged(this, ViewIndex());
}

void TFBMainView::PreviousView()
{
    if (!Document() || ViewIndex() <= 0)
        return;
    ShowView(ViewIndex() - 1);
    viewport()->update();
    if (FMulticaster)
        FMulticaster->ViewChanged(this, ViewIndex());
}

void TFBMainView::SetZoom(float zoom)
{
    // Zooms around the viewport's center.
    ZoomAt(ScrollModel().ClientWidth() / 2, ScrollModel().ClientHeight() / 2, zoom);
}

void TFBMainView::ZoomAt(int x, int y, float zoom)
{
    // One paint for the whole change: the scroll positions pass through 0
    // on the way.
    const bool updates = viewport()->updatesEnabled();
    viewport()->setUpdatesEnabled(false);
    const bool changed = FMapping.ZoomAt(x, y, zoom);
    SyncScrollBars();
    // The earlier state is restored rather than forced on, so a caller that had disabled updates
    // keeps them off.
    viewport()->setUpdatesEnabled(updates);
    viewport()->update();
    if (changed)
        emit ZoomChanged();
}

void TFBMainView::ShowTrackerFor(const TFBElement* element)
{
    // Hidden first, so a null or non-sizeable element leaves no handles.
    FTracker.Visible = false;
    if (!HasTracker(element))
        return;
    FTracker.X = element->CenterX;
    FTracker.Y = element->CenterY;
    FTracker.Width = element->Width;
    FTracker.Height = element->Height;
    FTracker.Angle = element->Angle;
    FTracker.Visible = true;
}

void TFBMainView::Select(TFBElement* element)
{
    // Same element: the tracker is rebuilt from the element's current geometry, and the handles
    // are repainted at both the old and the new place.
    if (element == FSelection) {
        if (FTracker.Visible)
            InvalidateHandles();
        ShowTrackerFor(element);
        if (FTracker.Visible)
            InvalidateHandles();
        return;
    }
    if (FTracker.Visible)
        InvalidateHandles();
    FTracker.Visible = false;
    // A null previous selection is ignored by InvalidateElement.
    InvalidateElement(FSelection);
    FSelection = element;
    ShowTrackerFor(element);
    InvalidateElement(element);
    emit SelectionChanged();
}

void TFBMainView::ClearSelectionForStructureChange()
{
    FController->EndDrag();
    FController->NoteStructureChange();
    FTracker.Visible = false;
    // Also clears the grabbed handle, which SetDocument leaves as it is.
    FTracker.Handle = 0;
    const bool hadSelection = FSelection != nullptr;
    FSelection = nullptr;
    viewport()->update();
    if (hadSelection)
        emit SelectionChanged();
}

void TFBMainView::AfterStructureChange()
{
    FController->NoteStructureChange();
    // After pages are removed, the view index may lie past the last spread.
    FMapping.ClampViewIndex();
    FMapping.SetupTransformation();
    viewport()->update();
}

TFBPage* TFBMainView::PageAt(int x, int y)
{
    FMapping.SetupTransformation();
    return FMapping.PageAt(x, y);
}

TFBElement* TFBMainView::ElementAt(int x, int y, unsigned lists)
{
    FMapping.SetupTransformation();
    return FMapping.ElementAt(x, y, lists);
}

void TFBMainView::InvalidateRect(const TRect& r)
{
    viewport()->update(ToQRect(r));
}

template <class F>
void TFBMainView::WithTrackerContext(F&& work)
{
    // Requires a selection, because its page supplies the matrix. The matrix is pushed and popped
    // again even when the work throws.
    TTransformation& t = FContext->Transformation();
    t.Push();
    TTransformation page;
    FMapping.PageTransformation(FSelection->Page, page);
    t.SetMatrix(page.Matrix());
    t.Prepare();
    try {
        work(*FContext);
    } catch (...) {
        t.Pop();
        throw;
    }
    t.Pop();
}

void TFBMainView::InvalidateHandles()
{
    if (!FSelection || !HasTracker(FSelection))
        return;
    WithTrackerContext([this](TDrawContext& dc) {
        // The tracker's handle rects go straight to the viewport's update.
        FTracker.InvalidateHandles([this](const QRect& r) { viewport()->update(r); }, dc);
    });
}

void TFBMainView::InvalidateElement(const TFBElement* element)
{
    if (!element)
        return;
    FMapping.SetupTransformation();
    const TViewInvalidation area = FMapping.ElementInvalidation(element);
    // When the whole view is due, the listed rects are still added on top.
    if (area.Whole)
        viewport()->update();
    for (const TRect& r : area.Rects)
        InvalidateRect(r);
    if (FTracker.Visible)
        InvalidateHandles();
}

void TFBMainView::PageChanged(TFBPage* page, TFBElement* element)
{
    if (!page)
        return;
    const std::vector<TFBPage*> pages = FMapping.Pages();
    // Changes on pages outside the current view repaint nothing.
    if (std::find(pages.begin(), pages.end(), page) == pages.end())
        return;
    if (element)
        InvalidateElement(element);
    else
        viewport()->update();
}

void TFBMainView::SetCursorId(int id)
{
    if (id == FCursorId)
        return;
    FCursorId = id;
    switch (id) {
    case crViewArrow: viewport()->unsetCursor(); break;
    case crViewOpenHand: viewport()->setCursor(Qt::OpenHandCursor); break;
    case crViewGrab: viewport()->setCursor(Qt::ClosedHandCursor); break;
    case crViewMove: viewport()->setCursor(Qt::SizeAllCursor); break;
    // Every id other than the four view cursors goes to TrackerCursor, which falls back to Qt's
    // arrow for unknown ids.
    default: viewport()->setCursor(TrackerCursor(id, devicePixelRatioF())); break;
    }
}

void TFBMainView::EnsureBitmapSize()
{
    const QSize size = OffscreenBitmapSize(FBitmap.size(), viewport()->size());
    if (size == FBitmap.size())
        return;
    // The canvas is ended before the image is replaced, so the context does not keep painting on
    // the old image.
    FContext->Canvas().End();
    FBitmap = QImage(size, QImage::Format_RGB32);
}

void TFBMainView::ClientResized(int width, int height)
{
    FMapping.Resize(width, height);
    EnsureBitmapSize();
}

void TFBMainView::RenderToBitmap(const TRect& updateRect)
{
    EnsureBitmapSize();
    TMainViewPainter::TScene scene;
    scene.Mapping = &FMapping;
    scene.Selection = FSelection;
    scene.Tracker = &FTracker;
    FPainter.Paint(*FContext, scene, updateRect);
}

void TFBMainView::PaintContent(QPainter& painter)
{
    const TRect r = UpdateRect();
    RenderToBitmap(r);
    // Intersecting with the bitmap's rect keeps drawImage inside the bitmap when the update rect
    // reaches past it.
    const QRect target = ToQRect(r).intersected(FBitmap.rect());
    painter.drawImage(target.topLeft(), FBitmap, target);
}

namespace {

// The Meta key is not passed on.
unsigned ShiftOf(Qt::KeyboardModifiers m)
{
    unsigned shift = 0;
    if (m & Qt::ShiftModifier)
        shift |= esShift;
    if (m & Qt::ControlModifier)
        shift |= esCtrl;
    if (m & Qt::AltModifier)
        shift |= esAlt;
    return shift;
}

} // namespace

void TFBMainView::wheelEvent(QWheelEvent* event)
{
    // The wheel zooms the view (Ctrl) or the picture under the mouse, and
    // never scrolls.
    const QPoint at = event->position().toPoint();
    RunCommand([&] {
        FController->Wheel(ShiftOf(event->modifiers()), event->angleDelta().y(), at.x(), at.y());
    });
    event->accept();
}

void TFBMainView::MousePress(QMouseEvent* event, bool doubleClick)
{
    const QPoint p = event->position().toPoint();
    // Only the left, right and middle buttons reach the controller; other buttons are not
    // accepted.
    TEditButton button = ebLeft;
    if (event->button() == Qt::RightButton)
        button = ebRight;
    else if (event->button() == Qt::MiddleButton)
        button = ebMiddle;
    else if (event->button() != Qt::LeftButton)
        return;
    bool menu = false;
    // The menu opens after RunCommand has returned, once the press has been handled in full.
    RunCommand([&] { menu = FController->MouseDown(button, ShiftOf(event->modifiers()), p.x(), p.y(), doubleClick); });
    event->accept();
    if (menu)
        OpenContextMenu(event->globalPosition().toPoint());
}

void TFBMainView::mousePressEvent(QMouseEvent* event)
{
    MousePress(event, false);
}

void TFBMainView::mouseDoubleClickEvent(QMouseEvent* event)
{
    MousePress(event, true);
}

void TFBMainView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    RunCommand([&] { FController->MouseMove(ShiftOf(event->modifiers()), p.x(), p.y()); });
    event->accept();
}

void TFBMainView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release of any button ends the controller's mouse action.
    RunCommand([&] { FController->MouseUp(); });
    event->accept();
}

void TFBMainView::keyPressEvent(QKeyEvent* event)
{
    TEditKey key = TEditKey::Other;
    switch (event->key()) {
    case Qt::Key_Delete: key = TEditKey::Delete; break;
    case Qt::Key_Left: key = TEditKey::Left; break;
    case Qt::Key_Up: key = TEditKey::Up; break;
    case Qt::Key_Right: key = TEditKey::Right; break;
    case Qt::Key_Down: key = TEditKey::Down; break;
    default: break;
    }
    bool taken = false;
    // Only the five mapped keys, without Ctrl or Alt, reach the controller; every other key, or
    // one the controller does not take, goes to the base class.
    if (key != TEditKey::Other && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        RunCommand([&] { taken = FController->KeyDown(key); });
    if (taken)
        event->accept();
    else
        TPaintWindow::keyPressEvent(event);
}

void TFBMainView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right press has opened the menu already; the menu key opens it for
    // the selection, in the middle of the view.
    event->accept();
    // Context events from the mouse are accepted and dropped.
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    RunCommand([this] { FController->PrepareKeyboardMenu(); });
    OpenContextMenu(viewport()->mapToGlobal(viewport()->rect().center()));
}

void TFBMainView::focusOutEvent(QFocusEvent* event)
{
    // Ends any drag when focus leaves, since the release may never arrive.
    RunCommand([this] { FController->EndDrag(); });
    TPaintWindow::focusOutEvent(event);
}

bool TFBMainView::event(QEvent* event)
{
    // A shortcut (save, undo, new ...) pressed during a mouse drag acts on
    // a finished drag, never on half of one.
    if (event->type() == QEvent::ShortcutOverride && FController->DragMode() != TDragMode::None) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl, Alt or Meta combinations and F1 to F35 count as shortcuts; plain keys leave the
        // drag alone.
        const bool shortcut = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                              || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35);
        if (shortcut)
            RunCommand([this] { FController->EndDrag(); });
    }
    return TPaintWindow::event(event);
}

void TFBMainView::OpenContextMenu(const QPoint& globalPos)
{
    // Built at every opening: the texts follow the current language and
    // the items what lies under the mouse now.
    FContextMenu->clear();
    for (const TMenuItem& item : FController->ContextMenu()) {
        if (item.Command == TMenuCommand::Separator) {
            FContextMenu->addSeparator();
            continue;
        }
        QAction* action = FContextMenu->addAction(MenuItemText(item));
        action->setEnabled(item.Enabled);
        // The command is copied into the handler, so the item list can go once the menu is built.
        const TMenuCommand command = item.Command;
        connect(action, &QAction::triggered, this,
                [this, command] { RunCommand([this, command] { FController->RunMenuCommand(command); }); });
    }
    FContextMenu->popup(globalPos);
}

void TFBMainView::dragEnterEvent(QDragEnterEvent* event)
{
    FDrop = TDropPayload();
    if (event->mimeData())
        FDrop = TEditController::DecodeDrop(*event->mimeData());
    // Enter gives the same answer as a move over the same point.
    dragMoveEvent(event);
}

namespace {

Qt::DropAction ToDropAction(TDropEffect effect)
{
    // Any effect other than Move maps to a copy; callers reject None before they use this.
    return effect == TDropEffect::Move ? Qt::MoveAction : Qt::CopyAction;
}

} // namespace

void TFBMainView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint p = event->position().toPoint();
    TDropEffect effect = TDropEffect::None;
    RunCommand([&] {
        effect = FController->DragOver(FDrop, p.x(), p.y(), event->modifiers() & Qt::ShiftModifier);
    });
    // An effect is refused if the source did not offer the matching action.
    if (effect == TDropEffect::None || !(event->possibleActions() & ToDropAction(effect))) {
        event->ignore();
        return;
    }
    event->setDropAction(ToDropAction(effect));
    event->accept();
}

void TFBMainView::dragLeaveEvent(QDragLeaveEvent* event)
{
    FDrop = TDropPayload();
    event->accept();
}

void TFBMainView::dropEvent(QDropEvent* event)
{
    const QPoint p = event->position().toPoint();
    TDropEffect effect = TDropEffect::None;
    RunCommand([&] {
        effect = FController->Drop(FDrop, p.x(), p.y(), event->modifiers() & Qt::ShiftModifier);
    });
    // The payload is cleared before answering; the next drag decodes its own.
    FDrop = TDropPayload();
    if (effect == TDropEffect::None || !(event->possibleActions() & ToDropAction(effect))) {
        event->ignore();
        return;
    }
    event->setDropAction(ToDropAction(effect));
    event->accept();
}

void TFBMainView::InvalidateAll()
{
    viewport()->update();
}

void TFBMainView::RepaintNow()
{
    // Paints before returning, unlike update, which only queues the paint.
    viewport()->repaint();
}

void TFBMainView::ScrollPositionsChanged()
{
    SyncScrollBars();
    viewport()->update();
}

void TFBMainView::TakeFocus()
{
    setFocus(Qt::MouseFocusReason);
}

void TFBMainView::ShowMessagePanel(const QString& text)
{
    const QSize client = viewport()->size();
    FMessagePanel->setText(text);
    // The panel is half the viewport's width and 50 high, centered. A viewport of 800 x 600 gives
    // x 200, y 275 and width 400.
    FMessagePanel->setGeometry((client.width() - client.width() / 2) / 2, (client.height() - 50) / 2,
                               client.width() / 2, 50);
    FMessagePanel->show();
    FMessagePanel->raise();
    // Painted at once, so the text shows even while the event loop is busy.
    FMessagePanel->repaint();
}

void TFBMainView::HideMessagePanel()
{
    FMessagePanel->hide();
}

void TFBMainView::BeginBusy()
{
    // Each BeginBusy adds one wait cursor and each EndBusy removes the latest, so nested calls
    // balance; an extra EndBusy does nothing.
    FBusy.push_back(std::make_unique<TWaitCursor>());
}

void TFBMainView::EndBusy()
{
    if (!FBusy.empty())
        FBusy.pop_back();
}

void TFBMainView::Post(std::function<void()> work)
{
    // Runs the work on a later pass of the event loop, inside RunCommand; it is dropped if the
    // view is destroyed first.
    QTimer::singleShot(0, this, [work = std::move(work)] { RunCommand(work); });
}

void TFBMainView::BeforeStructureChange()
{
    // A hook replaces the default clearing of the selection; it does not add to it.
    if (FStructureHook)
        FStructureHook();
    else
        ClearSelectionForStructureChange();
}
