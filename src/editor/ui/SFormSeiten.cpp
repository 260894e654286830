/*
 * Puts the page strip on screen and routes its input to TPageStripModel, which holds all of the
 * strip's logic. TStripScrollBox passes its paint, resize, mouse, key and drag events on to
 * TSFormSeiten. TSFormSeiten converts viewport x to content x by adding the model's scroll
 * position, and runs each model call inside RunCommand. The model calls back through
 * IPageStripHost to repaint, to sync the scroll bar, to post deferred work and to announce
 * structure changes. The drop payload is decoded once on drag enter and kept in FDrop until the
 * drag leaves or drops.
 */
#include "editor/ui/SFormSeiten.h"

#include "base/ui/Command.h"
#include "editor/DragFormats.h"
#include "editor/ui/StripCursors.h"
#include "model/ZadoveroDocument.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Set explicitly: Qt would pick a move for a plain drag that offers one.
void Answer(QDropEvent& event, TDropEffect effect)
{
    // Qt::CopyAction or Qt::MoveAction is set and the event is accepted; the default branch
    // handles every other effect.
    switch (effect) {
    case TDropEffect::Copy: event.setDropAction(Qt::CopyAction); break;
    case TDropEffect::Move: event.setDropAction(Qt::MoveAction); break;
    // Any effect other than Copy or Move rejects the drop, so the source's exec returns
    // IgnoreAction.
    default:
        event.setDropAction(Qt::IgnoreAction);
        event.ignore();
        return;
    }
    event.accept();
}

} // namespace

// ---------------------------------------------------------------------------

TStripScrollBox::TStripScrollBox(TSFormSeiten& strip, QWidget* parent)
    : QAbstractScrollArea(parent), FStrip(strip)
{
    setObjectName(QStringLiteral("sb"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown: a bar that came and went would change the height, the
    // cell width and so the row's width again.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Drops and hovering arrive at the viewport rather than the scroll area itself. Mouse tracking
    // delivers moves with no button held, so MouseMove can change the hover cursor.
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
}

void TStripScrollBox::paintEvent(QPaintEvent* event)
{
    // Paint opens its QPainter on this viewport; that works only inside the viewport's own paint
    // event.
    FStrip.Paint(event);
}

void TStripScrollBox::resizeEvent(QResizeEvent* event)
{
    // The base class runs first, so the viewport already has its new size when Resized reads it.
    QAbstractScrollArea::resizeEvent(event);
    FStrip.Resized();
}

// Left empty on purpose: the base class would shift the viewport's pixels. Paint shifts the
// drawing by the model's scroll position instead.
void TStripScrollBox::scrollContentsBy(int, int)
{
    // The model knows the position already; the bar only reports it.
}

void TStripScrollBox::mousePressEvent(QMouseEvent* event)
{
    FStrip.MousePress(event);
}

void TStripScrollBox::mouseMoveEvent(QMouseEvent* event)
{
    FStrip.MouseMove(event);
}

void TStripScrollBox::mouseReleaseEvent(QMouseEvent* event)
{
    FStrip.MouseRelease(event);
}

void TStripScrollBox::keyPressEvent(QKeyEvent* event)
{
    // The arrows select views; the base class would scroll instead.
    if (!FStrip.Key(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void TStripScrollBox::dragEnterEvent(QDragEnterEvent* event)
{
    FStrip.DragEnter(event);
}

void TStripScrollBox::dragMoveEvent(QDragMoveEvent* event)
{
    FStrip.DragMove(event);
}

void TStripScrollBox::dragLeaveEvent(QDragLeaveEvent* event)
{
    // The model's drop marker and the decoded payload are both cleared, so the next drag enter
    // starts fresh.
    FStrip.Model().DragLeave();
    FStrip.FDrop = TStripDrop();
    event->accept();
}

void TStripScrollBox::dropEvent(QDropEvent* event)
{
    FStrip.Drop(event);
}

// ---------------------------------------------------------------------------

TSFormSeiten::TSFormSeiten(TMulticaster* caster, QWidget* page)
    : TSubForm(page, QStringLiteral("TSFormSeiten"))
{
    // The model gets the panel as its host through the private base, which is only reachable from
    // inside the class.
    FModel = std::make_unique<TPageStripModel>(static_cast<IPageStripHost&>(*this), caster, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    sb = new TStripScrollBox(*this, this);
    box->addWidget(sb);
    // While ScrollChanged is copying the model's values into the bar, the bar's own valueChanged
    // is dropped; otherwise it would feed the same position back to the model.
    connect(sb->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!FUpdatingBar)
            FModel->SetScrollPos(value);
    });

    pmSeiten = new QMenu(this);
    pmSeiten->setObjectName(QStringLiteral("pmSeiten"));
    // Each item calls a model member function inside RunCommand. The German text here is only a
    // starting text, because aboutToShow replaces it.
    const auto item = [this](const char* name, const char* text, void (TPageStripModel::*run)()) {
        QAction* action = pmSeiten->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, run] { RunCommand([this, run] { (FModel.get()->*run)(); }); });
        return action;
    };
    mnuSeiteVorAktuellerEinfuegen =
        item("mnuSeiteVorAktuellerEinfuegen", "Neue Seite davor einfügen", &TPageStripModel::InsertBefore);
    mnuSeiteNachAktuellerEinfuegen =
        item("mnuSeiteNachAktuellerEinfuegen", "Neue Seite dahinter einfügen", &TPageStripModel::InsertAfter);
    pmSeiten->addSeparator();
    mnuSeiteloeschen = item("mnuSeiteloeschen", "Seite löschen", &TPageStripModel::DeleteView);
    // Texts and enabled states come from TStripMenu each time, so items added later with
    // AppendMenuAction keep their own state.
    connect(pmSeiten, &QMenu::aboutToShow, this, [this] {
        // Translated at every opening: the words depend on the document.
        const TStripMenu menu = FModel->Menu();
        mnuSeiteVorAktuellerEinfuegen->setText(menu.InsertBefore);
        mnuSeiteNachAktuellerEinfuegen->setText(menu.InsertAfter);
        mnuSeiteloeschen->setText(menu.Delete);
        mnuSeiteVorAktuellerEinfuegen->setEnabled(menu.InsertEnabled);
        mnuSeiteNachAktuellerEinfuegen->setEnabled(menu.InsertEnabled);
        mnuSeiteloeschen->setEnabled(menu.DeleteEnabled);
    });
    FinishCreation();
}

TSFormSeiten::~TSFormSeiten() = default;

void TSFormSeiten::SetDocument(TFBDocument* document)
{
    FModel->SetDocument(document);
}

void TSFormSeiten::RebuildStrip()
{
    FModel->RebuildStrip();
}

void TSFormSeiten::SelectView(int view)
{
    FModel->SelectView(view, false);
}

void TSFormSeiten::Refresh()
{
    sb->viewport()->update();
}

void TSFormSeiten::DropCache()
{
    FModel->DropCache();
}

void TSFormSeiten::AppendMenuAction(QAction* action)
{
    pmSeiten->addAction(action);
}

void TSFormSeiten::AfterTranslate()
{
    // Calendar names and texts in the previews may read differently now.
    FModel->DropCache();
}

// IPageStripHost -------------------------------------------------------------

void TSFormSeiten::InvalidateStrip()
{
    sb->viewport()->update();
}

void TSFormSeiten::InvalidateRect(const QRect& rect)
{
    // The model gives rects in content coordinates, so they are moved left by the scroll position.
    // At scroll position 300, a cell at x 350 is repainted at viewport x 50.
    sb->viewport()->update(rect.translated(-FModel->ScrollPos(), 0));
}

void TSFormSeiten::ScrollChanged()
{
    // Guards against re-entry when setting the bar leads the model to report a scroll change
    // again.
    if (FUpdatingBar)
        return;
    FUpdatingBar = true;
    QScrollBar* bar = sb->horizontalScrollBar();
    bar->setRange(0, FModel->ScrollMax());
    // The steps are held to at least 1, so a zero client width before the first layout still gives
    // the bar a usable page step.
    bar->setPageStep(std::max(1, FModel->ClientWidth()));
    bar->setSingleStep(std::max(1, FModel->ScrollStep()));
    // setValue emits valueChanged, which the connection above ignores because FUpdatingBar is
    // still set.
    bar->setValue(FModel->ScrollPos());
    FUpdatingBar = false;
}

void TSFormSeiten::Post(std::function<void()> work)
{
    // The work runs on a later pass of the event loop, inside RunCommand. Because the timer has
    // the panel as its context, the call is dropped if the panel is destroyed first.
    QTimer::singleShot(0, this, [work = std::move(work)] { RunCommand(work); });
}

void TSFormSeiten::BeforeStructureChange()
{
    // With no hook set, the notice has no effect here.
    if (FStructureHook)
        FStructureHook();
}

// Scroll-box events -----------------------------------------------------------

int TSFormSeiten::ContentX(int x) const
{
    // At scroll position 120, viewport x 30 is content x 150.
    return x + FModel->ScrollPos();
}

void TSFormSeiten::Paint(QPaintEvent* event)
{
    QPainter painter(sb->viewport());
    const QRect clip = event->rect();
    // The clip is filled in viewport coordinates before the translation.
    painter.fillRect(clip, palette().color(QPalette::Base));
    // After this translation the model draws in content coordinates; the clip is shifted the
    // opposite way to match.
    painter.translate(-FModel->ScrollPos(), 0);
    RunCommand([&] {
        FModel->Paint(painter, clip.translated(FModel->ScrollPos(), 0), font(), sb->devicePixelRatioF());
    });
}

void TSFormSeiten::Resized()
{
    FModel->Resize(sb->viewport()->width(), sb->viewport()->height());
    // Once the resize is over, the chosen view is brought into sight.
    const int selected = FModel->SelectedView();
    // The view selected at resize time is captured now and selected again once the layout has
    // settled, then scrolled into sight.
    QTimer::singleShot(0, this, [this, selected] {
        FModel->SelectView(selected, false);
        FModel->ScrollIntoView(selected);
    });
}

void TSFormSeiten::MousePress(QMouseEvent* event)
{
    sb->setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    // Every press clears the earlier press state, even for buttons the strip does not handle.
    FPressPoint = p;
    FPress = TStripPress::None;
    const bool right = event->button() == Qt::RightButton;
    if (!right && event->button() != Qt::LeftButton)
        return;
    // The model reports what the press began; a drag waits for enough movement in MouseMove, and a
    // context menu is shown at once below.
    RunCommand([&] { FPress = FModel->Press(right, ContentX(p.x()), p.y()); });
    event->accept();
    if (FPress == TStripPress::ContextMenu) {
        // Cleared so that a later move cannot treat the menu press as the start of a drag.
        FPress = TStripPress::None;
        ShowMenu(event->globalPosition().toPoint());
    }
}

void TSFormSeiten::MouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A drag starts only with the left button held, after a press on a view or a picture, once the
    // Manhattan distance reaches startDragDistance. With a distance of 10, a move of (6, 5) gives
    // 11 and starts the drag.
    if ((event->buttons() & Qt::LeftButton)
        && (FPress == TStripPress::DragView || FPress == TStripPress::DragPicture)
        && (p - FPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        StartDrag();
        return;
    }
    // The arrow is the default until the model's hover answer replaces it.
    int cursor = crStripArrow;
    RunCommand([&] { cursor = FModel->HoverCursor(ContentX(p.x()), p.y()); });
    SetCursorId(cursor);
}

void TSFormSeiten::MouseRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only a left release ends the press state and goes to the model.
    FPress = TStripPress::None;
    const QPoint p = event->position().toPoint();
    RunCommand([&] { FModel->Release(ContentX(p.x()), p.y()); });
}

void TSFormSeiten::StartDrag()
{
    const TStripPress press = FPress;
    // Cleared before exec, so a later move with the button still held cannot start a second drag.
    FPress = TStripPress::None;
    auto* mime = new QMimeData;
    // The QDrag takes ownership of the mime data, so deleting the drag on failure also frees the
    // mime data.
    QPointer<QDrag> drag = new QDrag(sb);
    drag->setMimeData(mime);
    if (press == TStripPress::DragView) {
        if (!SetViewIndex(*mime, FModel->PressedCell())) {
            delete drag;
            return;
        }
        // Reordering views offers only a move.
        drag->exec(Qt::MoveAction, Qt::MoveAction);
        return;
    }
    TFBPictureElement* frame = FModel->PressedFrame();
    if (!frame || !SetPicFrameId(*mime, FModel->FrameId(frame))) {
        delete drag;
        return;
    }
    QPoint hotSpot;
    // If the image is null, the drag runs without a pixmap.
    const QImage image = FModel->DragImage(*frame, hotSpot);
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(hotSpot);
    }
    // The drop side decides between a copy and an exchange; nothing is
    // removed here whatever it answers.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void TSFormSeiten::ShowMenu(const QPoint& global)
{
    pmSeiten->popup(global);
}

bool TSFormSeiten::Key(QKeyEvent* event)
{
    // Ctrl and Alt combinations go to the base class unchanged.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    int delta = 0;
    if (event->key() == Qt::Key_Left)
        delta = -1;
    else if (event->key() == Qt::Key_Right)
        delta = 1;
    else if (event->key() == Qt::Key_Menu) {
        FModel->PrepareKeyboardMenu();
        // With no selection (-1), the first cell is used. The cell's center is moved into viewport
        // coordinates by subtracting the scroll position, then mapped to a global position.
        const QRect cell = FModel->CellRect(std::max(0, FModel->SelectedView()));
        ShowMenu(sb->viewport()->mapToGlobal(QPoint(cell.center().x() - FModel->ScrollPos(), cell.center().y())));
        event->accept();
        return true;
    }
    if (delta == 0)
        return false;
    RunCommand([&] { FModel->Step(delta); });
    event->accept();
    return true;
}

void TSFormSeiten::DragEnter(QDragEnterEvent* event)
{
    // The payload is reset first, so an event without mime data is decoded as None and rejected.
    FDrop = TStripDrop();
    if (event->mimeData())
        FDrop = TPageStripModel::DecodeDrop(*event->mimeData());
    if (FDrop.Kind == TStripDrop::TKind::None) {
        event->ignore();
        return;
    }
    // Gives the first answer for the drop position right away.
    DragMove(event);
    // Taken whatever lies under the mouse now, or no move would follow.
    event->accept();
}

void TSFormSeiten::DragMove(QDragMoveEvent* event)
{
    const QPoint p = event->position().toPoint();
    TDropEffect effect = TDropEffect::None;
    RunCommand([&] {
        // Shift goes to the model as a plain bool.
        effect = FModel->DragOver(FDrop, ContentX(p.x()), p.y(), event->modifiers() & Qt::ShiftModifier);
    });
    Answer(*event, effect);
}

void TSFormSeiten::Drop(QDropEvent* event)
{
    const QPoint p = event->position().toPoint();
    TDropEffect effect = TDropEffect::None;
    RunCommand([&] {
        effect = FModel->Drop(FDrop, ContentX(p.x()), p.y(), event->modifiers() & Qt::ShiftModifier);
    });
    // Cleared before answering; the next drag must decode its own payload.
    FDrop = TStripDrop();
    Answer(*event, effect);
}

void TSFormSeiten::SetCursorId(int id)
{
    // FCursorId starts at -1, so the first call always sets a cursor.
    if (id == FCursorId)
        return;
    FCursorId = id;
    // Unsetting, rather than setting an arrow, lets the viewport inherit its parent's cursor.
    if (id == crStripArrow)
        sb->viewport()->unsetCursor();
    else
        sb->viewport()->setCursor(StripCursor(id, sb->devicePixelRatioF()));
}
