#pragma once

#include <QDateTime>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

// The grid that the picture, template and colour lists share: fixed-size
// cells laid out row by row, 10 pixels apart.
class TGridLayout {
public:
    static constexpr int Gap = 10;

    // The cell of one item for a picture square of thumbSize pixels, with
    // room for a one-line caption of the given height below it.
    static QSize ItemSizeFor(int thumbSize, int captionHeight);
    // At least one column, however narrow the client.
    static int ColumnsFor(int clientWidth, int itemWidth);

    void SetItemSize(QSize size) { Item = size; }
    QSize ItemSize() const { return Item; }
    void SetCount(int count) { Count = count < 0 ? 0 : count; }
    int ItemCount() const { return Count; }
    int Columns() const { return Cols; }

    // Lays the items out for the client width; without force only a change
    // of the column count counts. True when the layout changed.
    bool Arrange(int clientWidth, bool force);

    QRect ItemRect(int index) const;
    // -1 between and beside the cells.
    int IndexAt(QPoint contentPos) const;
    int ContentHeight() const;
    // The items whose cells meet the rectangle (content coordinates):
    // first and last index, or -1, -1.
    std::pair<int, int> ItemsIn(const QRect& area) const;

private:
    QSize Item {1, 1};
    int Count = 0;
    int Cols = 0;
};

enum class TSelectMode {
    Replace, // the item alone
    Extend,  // from the anchor to the item (Shift)
    Toggle,  // flip the item, keep the rest (Ctrl)
};

// Selection and focus of a grid. With single selection every mode replaces.
class TGridSelection {
public:
    void Reset(int count, bool multiSelect);
    int Count() const { return int(Selected.size()); }
    int Current() const { return Cur; }
    bool IsSelected(int index) const;
    std::vector<int> SelectedIndices() const;

    void Select(int index, TSelectMode mode);
    void SelectAll();
    // What is left after a drag that was dropped nowhere.
    void ReduceToCurrent();
    void Clear();

private:
    std::vector<bool> Selected;
    int Cur = -1;
    int Anchor = -1;
    bool Multi = true;
};

// The item a navigation key moves to from current (-1: nothing focused),
// or -1 when the key is not a navigation key. Left and Right run on across
// row ends, the way reading order does; the other keys stay in the column.
int GridKeyTarget(int key, int current, int count, int columns, int rowsPerPage);

// One line of caption: the text itself when it fits width, else cut at the
// end with "..." added.
QString ElideCaption(const QString& text, const QFont& font, int width);

// The hint over a picture item: name, size in bytes, date and time of the
// file and the picture's pixel size once known.
QString PictureHintText(const QString& displayName, qint64 fileSize, const QDateTime& modified, QSize imageSize);

// The size of a thumbnail for a picture of the given upright size: fitted
// into maxSize x maxSize, never enlarged, both sides at least one pixel.
// Empty for an empty picture size.
QSize ThumbnailTargetSize(QSize uprightSize, int maxSize);
