#pragma once

#include "browser/ThumbGrid.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QPoint>

class QMimeData;

// The grid list the picture, template and colour lists share: every item a
// cell of the same size, painted by the list itself, laid out row by row,
// with keyboard and mouse selection, hints and dragging out.
class TVQListview : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Item state bits for DrawListItem.
    static constexpr unsigned StateSelected = 1u << 0;
    static constexpr unsigned StateFocused = 1u << 4;

    TVQListview(QWidget* parent, int thumbSize, bool multiSelect);

    int ThumbSize() const { return Thumb; }
    void SetThumbSize(int size);
    int ItemCount() const { return Grid.ItemCount(); }
    const TGridSelection& Selection() const { return Sel; }
    void SelectItem(int index, TSelectMode mode);
    void SelectAll();
    int ColumnCount() const { return Grid.Columns(); }
    // The item's cell in viewport coordinates.
    QRect ItemBounds(int index) const;
    int ItemAt(QPoint viewportPos) const;
    void ScrollIntoView(int index);
    // Lays the items out for the current width; unforced only a change of
    // the column count moves them.
    void ArrangeItems(bool force);
    // The item as it is dragged.
    QPixmap DragPicture(int index);
    // The payload of a drag of the selected items (the caller owns it);
    // none: nothing to drag.
    virtual QMimeData* CreateDragData();
    virtual QString ItemHint(int index) const;

protected:
    // After the items changed: selection and scroll position start afresh.
    void ItemsReplaced(int count);
    // The picture square (ThumbSize wide and high) inside an item's cell.
    QRect PictureCell(const QRect& item) const;
    QRect IconRect(const QRect& item) const;
    QRect LabelRect(const QRect& item) const;
    void DrawCaption(QPainter& p, const QRect& item, const QString& text, unsigned state, bool onHighlight) const;

    virtual void DrawListItem(QPainter& p, int index, const QRect& r, unsigned state) = 0;
    // Items about to be painted (whole cells in the client area).
    virtual void ItemsPainted(int first, int last);
    // Painted when there are no items.
    virtual QString EmptyText() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    void StartDrag();

    int Thumb;
    bool Multi;
    TGridLayout Grid;
    TGridSelection Sel;
    QPoint PressPos;
    int PressIndex = -1;
    bool PressOnSelected = false;
};
