/*
 * Draws a grid of equal cells on a scroll area and handles their selection, keyboard moves, hints
 * and dragging. Subclasses supply the drawing of one item, its hint, its drag payload and the
 * empty text. Grid holds positions in content coordinates and Sel holds the selection and the
 * current item. The vertical scroll bar's value is the offset between content and viewport
 * coordinates. A change of items goes through ItemsReplaced and a change of width through
 * ArrangeItems. A mouse press records PressIndex and PressPos, which the move and release handlers
 * and StartDrag then use.
 */
#include "browser/ui/VQListview.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>

TVQListview::TVQListview(QWidget* parent, int thumbSize, bool multiSelect)
    : QAbstractScrollArea(parent), Thumb(thumbSize), Multi(multiSelect)
{
    // The selection starts with no items; ItemsReplaced sizes it later.
    Sel.Reset(0, multiSelect);
    setFocusPolicy(Qt::StrongFocus);
    // Items wrap to the width, so scrolling is only vertical.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setMouseTracking(true);
    SetThumbSize(thumbSize);
}

void TVQListview::SetThumbSize(int size)
{
    // Sizes below 8 pixels are raised to 8. The cell size follows from the thumbnail and the
    // font's line height, and the forced arrange moves every item.
    Thumb = std::max(8, size);
    Grid.SetItemSize(TGridLayout::ItemSizeFor(Thumb, fontMetrics().height()));
    ArrangeItems(true);
}

QRect TVQListview::IconRect(const QRect& item) const
{
    // The upper band of a cell is the thumbnail plus 8 pixels: with a thumbnail of 92 it is 100
    // pixels high, and the caption gets the rest of the cell below it.
    return QRect(item.left(), item.top(), item.width(), Thumb + 8);
}

QRect TVQListview::PictureCell(const QRect& item) const
{
    const QRect icon = IconRect(item);
    // Centres the Thumb square in that band. For 92 it sits 4 pixels below the band's top and is
    // centred across the cell's width.
    return QRect(icon.left() + (icon.width() - Thumb) / 2, icon.top() + (icon.height() - Thumb) / 2, Thumb, Thumb);
}

QRect TVQListview::LabelRect(const QRect& item) const
{
    const QRect icon = IconRect(item);
    // Runs from the row below the band to the cell's bottom.
    return QRect(item.left(), icon.bottom() + 1, item.width(), item.bottom() - icon.bottom());
}

void TVQListview::DrawCaption(QPainter& p, const QRect& item, const QString& text, unsigned state,
                              bool onHighlight) const
{
    const QRect label = LabelRect(item);
    // Without onHighlight the caption keeps the background already painted, and selection never
    // colours it.
    const bool selected = (state & StateSelected) && onHighlight;
    if (onHighlight)
        p.fillRect(label, selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base));
    p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    p.setFont(font());
    p.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
               ElideCaption(text, font(), Thumb));
    // The focus frame appears only on the current item, and only while the list has keyboard
    // focus.
    if ((state & StateFocused) && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = label;
        option.backgroundColor = palette().color(selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

QRect TVQListview::ItemBounds(int index) const
{
    // Grid works in content coordinates. Subtracting the scroll value gives viewport coordinates,
    // and ItemAt adds it back.
    return Grid.ItemRect(index).translated(0, -verticalScrollBar()->value());
}

int TVQListview::ItemAt(QPoint pos) const
{
    return Grid.IndexAt(pos + QPoint(0, verticalScrollBar()->value()));
}

void TVQListview::ItemsReplaced(int count)
{
    // Selection, layout and scroll position are all reset, so no old index survives a change of
    // count.
    Sel.Reset(count, Multi);
    Grid.SetCount(count);
    ArrangeItems(true);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void TVQListview::ArrangeItems(bool force)
{
    // Even when nothing moved, the scroll range may need updating, for instance after a change of
    // height.
    if (!Grid.Arrange(viewport()->width(), force)) {
        UpdateScrollBars();
        return;
    }
    UpdateScrollBars();
    // After a real move, the current item is kept in view.
    if (Sel.Current() >= 0)
        ScrollIntoView(Sel.Current());
    viewport()->update();
}

void TVQListview::UpdateScrollBars()
{
    QScrollBar* bar = verticalScrollBar();
    // The range is the content height minus the viewport height, never below 0. For example, 1000
    // pixels of content in a 400-pixel viewport give 0..600.
    bar->setRange(0, std::max(0, Grid.ContentHeight() - viewport()->height()));
    bar->setPageStep(std::max(1, viewport()->height()));
    // One arrow step is a third of a row including the gap, and at least 1 pixel.
    bar->setSingleStep(std::max(1, (Grid.ItemSize().height() + TGridLayout::Gap) / 3));
}

void TVQListview::ScrollIntoView(int index)
{
    const QRect r = Grid.ItemRect(index);
    // A null rect leaves the scroll position alone.
    if (r.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls as little as needed. For example, with a 400-pixel viewport at value 0, an item
    // spanning 380..509 sets the value to 509 − 400 + 1 = 110, so that its last row becomes the
    // viewport's last.
    if (r.top() < bar->value())
        bar->setValue(r.top());
    else if (r.bottom() > bar->value() + viewport()->height())
        bar->setValue(r.bottom() - viewport()->height() + 1);
}

void TVQListview::SelectItem(int index, TSelectMode mode)
{
    // Indices outside 0..ItemCount-1 do nothing.
    if (index < 0 || index >= ItemCount())
        return;
    Sel.Select(index, mode);
    ScrollIntoView(index);
    viewport()->update();
}

void TVQListview::SelectAll()
{
    Sel.SelectAll();
    viewport()->update();
}

QString TVQListview::ItemHint(int) const
{
    return QString();
}

QMimeData* TVQListview::CreateDragData()
{
    return nullptr;
}

void TVQListview::ItemsPainted(int, int) {}

QString TVQListview::EmptyText() const
{
    return QString();
}

void TVQListview::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const int top = verticalScrollBar()->value();
    if (ItemCount() == 0) {
        // With no items, only the subclass's empty text is drawn, wrapped inside a 10-pixel
        // margin; no text leaves the viewport blank.
        const QString text = EmptyText();
        if (!text.isEmpty()) {
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QRect(10, 10, viewport()->width() - 20, viewport()->height() - 20),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        }
        return;
    }
    // The damaged rect is moved into content coordinates to find the items to draw.
    const auto [first, last] = Grid.ItemsIn(event->rect().translated(0, top));
    if (first < 0)
        return;
    // ItemsPainted gets only the items that are both damaged and inside the viewport, so that
    // subclasses can give those priority.
    const auto [visFirst, visLast] = Grid.ItemsIn(viewport()->rect().translated(0, top));
    const int pf = std::max(first, visFirst), pl = std::min(last, visLast);
    if (pf >= 0 && pf <= pl)
        ItemsPainted(pf, pl);
    for (int i = first; i <= last; ++i) {
        const QRect r = ItemBounds(i);
        // Items in the range whose cell misses the damaged rect are skipped.
        if (!r.intersects(event->rect()))
            continue;
        unsigned state = 0;
        if (Sel.IsSelected(i))
            state |= StateSelected;
        if (Sel.Current() == i)
            state |= StateFocused;
        p.save();
        // Each item is clipped to its own cell and the painter state is restored, so one item's
        // drawing cannot spill into or change the next.
        p.setClipRect(r);
        DrawListItem(p, i, r, state);
        p.restore();
    }
}

void TVQListview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Unforced, so a width change moves items only when the column count changes.
    ArrangeItems(false);
}

void TVQListview::scrollContentsBy(int, int)
{
    // Painting reads the scroll value itself, so a scroll just repaints the viewport instead of
    // shifting pixels.
    viewport()->update();
}

void TVQListview::mousePressEvent(QMouseEvent* event)
{
    // Any button takes focus and records the press, but only left and right change the selection.
    // A right-click therefore selects its item before any context menu opens.
    setFocus(Qt::MouseFocusReason);
    PressPos = event->position().toPoint();
    PressIndex = ItemAt(PressPos);
    PressOnSelected = false;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    if (PressIndex < 0) {
        // A click on empty space clears the selection unless Ctrl or Shift is held.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            Sel.Clear();
        viewport()->update();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        Sel.Select(PressIndex, TSelectMode::Extend);
    else if (event->modifiers() & Qt::ControlModifier)
        Sel.Select(PressIndex, TSelectMode::Toggle);
    else if (Sel.IsSelected(PressIndex))
        // Keep a multiple selection for a drag; a plain click narrows it on
        // release.
        PressOnSelected = true;
    else
        Sel.Select(PressIndex, TSelectMode::Replace);
    viewport()->update();
}

void TVQListview::mouseMoveEvent(QMouseEvent* event)
{
    // A drag needs the left button and a press that hit an item.
    if (!(event->buttons() & Qt::LeftButton) || PressIndex < 0)
        return;
    // Below the platform's drag distance, the movement still counts as part of a click.
    if ((event->position().toPoint() - PressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    StartDrag();
}

void TVQListview::mouseReleaseEvent(QMouseEvent* event)
{
    // A plain click on an already selected item narrows the selection here, on release. After a
    // drag, StartDrag has already reset PressIndex, so only a press without a drag narrows.
    if (PressOnSelected && PressIndex >= 0 && event->button() == Qt::LeftButton) {
        Sel.Select(PressIndex, TSelectMode::Replace);
        viewport()->update();
    }
    PressIndex = -1;
    PressOnSelected = false;
}

QPixmap TVQListview::DragPicture(int index)
{
    const QRect r = Grid.ItemRect(index);
    if (r.isNull())
        return QPixmap();
    const qreal dpr = devicePixelRatioF();
    // The pixmap has the screen's pixel density, so a 110×130 cell at ratio 2 gets 220×260 pixels
    // and stays sharp.
    QPixmap pixmap(r.size() * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setOpacity(0.8);
    // The item is drawn at the origin, as selected, at 80 % opacity.
    DrawListItem(p, index, QRect(QPoint(0, 0), r.size()), StateSelected);
    return pixmap;
}

void TVQListview::StartDrag()
{
    const int index = PressIndex;
    // Cleared before the drag, so that the release ending it does not narrow the selection.
    PressIndex = -1;
    PressOnSelected = false;
    QMimeData* data = CreateDragData();
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data.
    drag->setMimeData(data);
    drag->setPixmap(DragPicture(index));
    // The pointer holds the picture near its corner, clear of the drop
    // point, as in every list of the program.
    drag->setHotSpot(QPoint(16, 16));
    // exec blocks until the drop, and only copying is offered.
    if (drag->exec(Qt::CopyAction, Qt::CopyAction) == Qt::IgnoreAction) {
        // Dropped nowhere: only the item in focus stays selected.
        Sel.ReduceToCurrent();
        viewport()->update();
    }
}

void TVQListview::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    // The whole rows that fit in the viewport, at least 1, are passed on as the page size.
    const int rows = std::max(1, viewport()->height() / (Grid.ItemSize().height() + TGridLayout::Gap));
    const int target = GridKeyTarget(event->key(), Sel.Current(), ItemCount(), Grid.Columns(), rows);
    // A negative target means the key is no move within the grid.
    if (target < 0) {
        // Space toggles the current item; other keys go to the scroll area.
        if (event->key() == Qt::Key_Space && Sel.Current() >= 0) {
            Sel.Select(Sel.Current(), TSelectMode::Toggle);
            viewport()->update();
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // With Shift the move uses Extend, otherwise Replace.
    SelectItem(target, (event->modifiers() & Qt::ShiftModifier) ? TSelectMode::Extend : TSelectMode::Replace);
}

bool TVQListview::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = ItemAt(help->pos());
        // Empty space and items without a hint hide any tooltip being shown.
        const QString text = index >= 0 ? ItemHint(index) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // Under the pointer, not over the item being looked at.
        const QPoint at = help->globalPos() + QPoint(0, 20);
        // Passing the item's bounds makes Qt hide the tooltip once the pointer leaves that item.
        QToolTip::showText(at, text, viewport(), ItemBounds(index));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
