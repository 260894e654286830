/*
 * Works out the geometry of a grid of equal cells, tracks which cells are selected and which has
 * focus, maps navigation keys to a target cell, and builds captions, hints and thumbnail sizes.
 * TGridLayout needs its item size and count set, then Arrange to pick the column count; ItemRect,
 * IndexAt, ContentHeight and ItemsIn all use that count and give empty results while it is zero.
 * TGridSelection must be Reset to the item count before Select, whose modes share the anchor and
 * the current index.
 */
#include "browser/ThumbGrid.h"

#include "graphics/Transformation.h"

#include <QFontMetrics>
#include <QLocale>
#include <Qt>

#include <algorithm>

// For thumbSize 92 and caption 15 this gives 100 x 119; a negative caption height counts as zero.
QSize TGridLayout::ItemSizeFor(int thumbSize, int captionHeight)
{
    // The picture square sits in an icon rectangle 8 pixels larger, with
    // the caption below it.
    return QSize(thumbSize + 8, thumbSize + 8 + std::max(0, captionHeight) + 4);
}

int TGridLayout::ColumnsFor(int clientWidth, int itemWidth)
{
    if (itemWidth <= 0)
        return 1;
    // Every cell but the last is followed by a gap, so adding one gap to the width counts whole
    // cell-plus-gap units: width 330 with items 100 wide gives 340 / 110 = 3 columns, taking 320
    // pixels.
    return std::max(1, (clientWidth + Gap) / (itemWidth + Gap));
}

bool TGridLayout::Arrange(int clientWidth, bool force)
{
    const int cols = ColumnsFor(clientWidth, Item.width());
    if (cols == Cols && !force)
        return false;
    Cols = cols;
    return true;
}

QRect TGridLayout::ItemRect(int index) const
{
    if (index < 0 || index >= Count || Cols <= 0)
        return QRect();
    return QRect(QPoint((Item.width() + Gap) * (index % Cols), (Item.height() + Gap) * (index / Cols)), Item);
}

int TGridLayout::IndexAt(QPoint p) const
{
    if (Cols <= 0 || p.x() < 0 || p.y() < 0)
        return -1;
    const int col = p.x() / (Item.width() + Gap);
    const int row = p.y() / (Item.height() + Gap);
    if (col >= Cols)
        return -1;
    const int index = row * Cols + col;
    // The division gives the gap to the right of and below a cell to that cell's column and row,
    // so the rectangle test is what rejects points in gaps: x 105 with cells 100 wide is column 0
    // but lies outside it.
    if (index >= Count || !ItemRect(index).contains(p))
        return -1;
    return index;
}

int TGridLayout::ContentHeight() const
{
    if (Count == 0 || Cols <= 0)
        return 0;
    const int rows = (Count + Cols - 1) / Cols;
    // There is no gap below the last row: 10 items in 4 columns make 3 rows, 3 * (h + 10) - 10.
    return rows * (Item.height() + Gap) - Gap;
}

std::pair<int, int> TGridLayout::ItemsIn(const QRect& area) const
{
    if (Count == 0 || Cols <= 0 || area.isEmpty())
        return {-1, -1};
    const int rowHeight = Item.height() + Gap;
    // Works in whole rows, so every column of a touched row is included, and a gap counts with the
    // row above it; negative tops are clamped to row 0.
    const int firstRow = std::max(0, area.top() / rowHeight);
    const int lastRow = std::max(0, area.bottom() / rowHeight);
    const int first = firstRow * Cols;
    const int last = std::min(Count - 1, (lastRow + 1) * Cols - 1);
    if (first > last)
        return {-1, -1};
    return {first, last};
}

void TGridSelection::Reset(int count, bool multiSelect)
{
    Selected.assign(std::size_t(std::max(0, count)), false);
    Cur = -1;
    Anchor = -1;
    Multi = multiSelect;
}

bool TGridSelection::IsSelected(int index) const
{
    return index >= 0 && index < Count() && Selected[std::size_t(index)];
}

std::vector<int> TGridSelection::SelectedIndices() const
{
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i)
        if (Selected[std::size_t(i)])
            out.push_back(i);
    return out;
}

void TGridSelection::Select(int index, TSelectMode mode)
{
    if (index < 0 || index >= Count())
        return;
    if (!Multi)
        mode = TSelectMode::Replace;
    switch (mode) {
    case TSelectMode::Replace:
        std::fill(Selected.begin(), Selected.end(), false);
        Selected[std::size_t(index)] = true;
        Anchor = index;
        break;
    case TSelectMode::Extend: {
        // The anchor is not moved here, so repeated Shift selections all reach back to the same
        // item; without an anchor it starts from the focus, or else from the item itself.
        if (Anchor < 0)
            Anchor = Cur >= 0 ? Cur : index;
        std::fill(Selected.begin(), Selected.end(), false);
        const int lo = std::min(Anchor, index), hi = std::max(Anchor, index);
        for (int i = lo; i <= hi; ++i)
            Selected[std::size_t(i)] = true;
        break;
    }
    case TSelectMode::Toggle:
        Selected[std::size_t(index)] = !Selected[std::size_t(index)];
        Anchor = index;
        break;
    }
    Cur = index;
}

void TGridSelection::SelectAll()
{
    if (!Multi)
        return;
    std::fill(Selected.begin(), Selected.end(), true);
    // Keeps the anchor; focus goes to the first item only when no item had it.
    if (Cur < 0 && Count() > 0)
        Cur = 0;
}

void TGridSelection::ReduceToCurrent()
{
    std::fill(Selected.begin(), Selected.end(), false);
    if (Cur >= 0 && Cur < Count())
        Selected[std::size_t(Cur)] = true;
    Anchor = Cur;
}

void TGridSelection::Clear()
{
    // Focus and anchor stay, so a later Extend still ranges from the old anchor.
    std::fill(Selected.begin(), Selected.end(), false);
}

int GridKeyTarget(int key, int current, int count, int columns, int rowsPerPage)
{
    if (count <= 0)
        return -1;
    columns = std::max(1, columns);
    const int page = columns * std::max(1, rowsPerPage);
    // Without a valid focus, each navigation key lands on the first item, except End, which lands
    // on the last.
    if (current < 0 || current >= count) {
        switch (key) {
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_Home: case Qt::Key_PageUp: case Qt::Key_PageDown:
            return 0;
        case Qt::Key_End:
            return count - 1;
        default:
            return -1;
        }
    }
    switch (key) {
    case Qt::Key_Left:
        return std::max(0, current - 1);
    case Qt::Key_Right:
        return std::min(count - 1, current + 1);
    case Qt::Key_Up:
        return current >= columns ? current - columns : current;
    case Qt::Key_Down:
        // With 10 items in 4 columns there is no item 10 below item 6; row 1 is above the last
        // row, row 2, so Down goes to 9. From 9, already in the last row, it stays.
        if (current + columns < count)
            return current + columns;
        // From a full row above a short last row the last item is the one
        // below.
        return current / columns < (count - 1) / columns ? count - 1 : current;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    case Qt::Key_PageUp:
        // With less than a page above, focus goes to the same column of the first row.
        return current >= page ? current - page : current % columns;
    case Qt::Key_PageDown:
        if (current + page < count)
            return current + page;
        // With less than a page below, focus goes to the same column of the last row, or to the
        // last item when that row is too short: 10 items, 4 columns and 2 rows a page, from 3
        // gives 8 + 3 = 11, capped to 9.
        return std::min(count - 1, (count - 1) / columns * columns + current % columns);
    default:
        return -1;
    }
}

QString ElideCaption(const QString& text, const QFont& font, int width)
{
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    // When not even one character fits with the dots, the result is the dots alone.
    while (!cut.isEmpty() && fm.horizontalAdvance(cut + dots) > width) {
        cut.chop(1);
        // Never leave half of a surrogate pair behind.
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return cut + dots;
}

QString PictureHintText(const QString& displayName, qint64 fileSize, const QDateTime& modified, QSize imageSize)
{
    const QLocale locale;
    return displayName + QLatin1Char('\n') + locale.toString(fileSize) + QStringLiteral(" Bytes\n") +
           locale.toString(modified, QLocale::ShortFormat) + QLatin1Char('\n') +
           QStringLiteral("%1x%2").arg(imageSize.width()).arg(imageSize.height());
}

QSize ThumbnailTargetSize(QSize upright, int maxSize)
{
    if (upright.width() <= 0 || upright.height() <= 0 || maxSize <= 0)
        return QSize();
    if (upright.width() <= maxSize && upright.height() <= maxSize)
        return upright;
    const QSize fitted = FitSize(upright, QSize(maxSize, maxSize));
    // Whatever FitSize gives for a very thin picture, each side is raised to at least 1.
    return QSize(std::max(1, fitted.width()), std::max(1, fitted.height()));
}
