// The grid the picture, template and colour lists share: layout, keys,
// selection, captions, hints and the size of a thumbnail.

#include "browser/ThumbGrid.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Scales down into a square of side 92, keeping the shape and never enlarging: 4000x3000 gives
// 92x69. The short side is rounded: 93x1000 gives 93*92/1000 = 8.56, shown as 9. It never drops
// below 1 pixel, so 1x10000 gives 1x92. A zero or negative side gives an empty size.
TEST(ThumbnailTargetSize, FitsIntoTheSquareWithoutEnlarging)
{
    struct Case {
        QSize Picture;
        QSize Expected;
    };
    const Case cases[] = {
        {{4000, 3000}, {92, 69}},  {{3000, 4000}, {69, 92}}, {{60, 80}, {60, 80}},   {{92, 92}, {92, 92}},
        {{1, 10000}, {1, 92}},     {{10000, 1}, {92, 1}},    {{93, 1000}, {9, 92}}, {{0, 100}, {}},
        {{100, 0}, {}},            {{-5, 10}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailTargetSize(c.Picture, 92), c.Expected) << c.Picture.width() << "x" << c.Picture.height();
}

// With cells 100 wide, a width of 209 still gives one column, because two need 2*110-10 = 210. A
// width of 0 still yields one column.
TEST(GridLayout, ColumnsFollowTheClientWidth)
{
    struct Case {
        int ClientWidth;
        int Columns;
    };
    // Cells 100 wide, 10 apart: n columns need n * 110 - 10 pixels.
    for (const Case& c : {Case {0, 1}, Case {99, 1}, Case {209, 1}, Case {210, 2}, Case {319, 2}, Case {320, 3}})
        EXPECT_EQ(TGridLayout::ColumnsFor(c.ClientWidth, 100), c.Columns) << c.ClientWidth;
}

// Arrange returns true only when the column count changes or the second argument forces it. Widths
// 320 and 400 both give three columns, so the second call is false.
TEST(GridLayout, RearrangesOnlyWhenTheColumnCountChanges)
{
    TGridLayout grid;
    grid.SetItemSize({100, 120});
    grid.SetCount(7);
    EXPECT_TRUE(grid.Arrange(320, true));
    EXPECT_EQ(grid.Columns(), 3);
    // With three columns, item 4 is in row 1, column 1: x = 110, y = 120 + 10 = 130.
    EXPECT_EQ(grid.ItemRect(4), QRect(110, 130, 100, 120));
    EXPECT_FALSE(grid.Arrange(400, false)) << "still three columns";
    EXPECT_TRUE(grid.Arrange(430, false));
    EXPECT_EQ(grid.Columns(), 4);
    EXPECT_EQ(grid.ItemRect(4), QRect(0, 130, 100, 120));
    EXPECT_TRUE(grid.Arrange(430, true)) << "forced after a refill";

    // Two rows of pitch 130, minus the gap that follows the last row.
    EXPECT_EQ(grid.ContentHeight(), 2 * 130 - 10);
    // (115, 135) lies in row 1, column 1 of four columns, which is item 4 + 1 = 5. A point in a
    // gap, or past the last of the seven items, gives -1.
    EXPECT_EQ(grid.IndexAt({115, 135}), 5);
    EXPECT_EQ(grid.IndexAt({105, 5}), -1) << "in the gap";
    EXPECT_EQ(grid.IndexAt({340, 135}), -1) << "beyond the last item";
    // ItemsIn gives the first and last index a rect touches. Rows are taken by y / 130, so y = 125
    // still counts as row 0 and the rect yields 0. At y = 131 it yields row 1, starting at item 4.
    // The last index is capped at count - 1 = 6.
    EXPECT_EQ(grid.ItemsIn(QRect(0, 125, 400, 10)), std::make_pair(0, 6));
    EXPECT_EQ(grid.ItemsIn(QRect(0, 131, 400, 10)), std::make_pair(4, 6));
}

// With 10 items in rows of 4, Down from 7 has no item below and goes to the last, 9. PageDown and
// PageUp move 2 rows, 8 items: 1 to 9 and 9 to 1. Right from -1, no current item, gives 0. An
// unhandled key gives -1.
TEST(GridKeys, LeftAndRightRunAcrossRowEnds)
{
    // 10 items in rows of 4: 0-3, 4-7, 8-9.
    struct Case {
        int Key;
        int From;
        int To;
    };
    const Case cases[] = {
        {Qt::Key_Left, 4, 3},    {Qt::Key_Left, 0, 0},   {Qt::Key_Right, 3, 4},  {Qt::Key_Right, 9, 9},
        {Qt::Key_Up, 5, 1},      {Qt::Key_Up, 2, 2},     {Qt::Key_Down, 1, 5},   {Qt::Key_Down, 7, 9},
        {Qt::Key_Down, 8, 8},    {Qt::Key_Home, 6, 0},   {Qt::Key_End, 2, 9},    {Qt::Key_PageDown, 1, 9},
        {Qt::Key_PageUp, 9, 1},  {Qt::Key_Right, -1, 0}, {Qt::Key_A, 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridKeyTarget(c.Key, c.From, 10, 4, 2), c.To) << c.Key << " from " << c.From;
    EXPECT_EQ(GridKeyTarget(Qt::Key_Right, -1, 0, 4, 2), -1) << "no items";
}

// Extend selects the range from the anchor set by the last Replace, so extending to 2 from anchor
// 3 gives {2, 3}. Toggle adds 8 and makes it current. With Reset(count, false), only the current
// item stays selected, even after SelectAll.
TEST(GridSelection, ShiftExtendsFromTheAnchorCtrlToggles)
{
    TGridSelection sel;
    sel.Reset(10, true);
    sel.Select(3, TSelectMode::Replace);
    sel.Select(4, TSelectMode::Extend);
    sel.Select(6, TSelectMode::Extend);
    EXPECT_EQ(sel.SelectedIndices(), (std::vector<int> {3, 4, 5, 6}));
    sel.Select(2, TSelectMode::Extend);
    EXPECT_EQ(sel.SelectedIndices(), (std::vector<int> {2, 3})) << "the anchor stays where Shift began";
    sel.Select(8, TSelectMode::Toggle);
    EXPECT_EQ(sel.SelectedIndices(), (std::vector<int> {2, 3, 8}));
    EXPECT_EQ(sel.Current(), 8);
    sel.ReduceToCurrent();
    EXPECT_EQ(sel.SelectedIndices(), (std::vector<int> {8}));
    sel.SelectAll();
    EXPECT_EQ(sel.SelectedIndices().size(), 10u);

    TGridSelection single;
    single.Reset(5, false);
    single.Select(1, TSelectMode::Replace);
    single.Select(3, TSelectMode::Extend);
    single.SelectAll();
    EXPECT_EQ(single.SelectedIndices(), (std::vector<int> {3}));
}

// ElideCaption leaves text that fits and otherwise keeps a prefix plus "...", within the given
// pixel width.
TEST(Captions, CutWithDotsToTheWidth)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    EXPECT_EQ(ElideCaption(QStringLiteral("kurz.jpg"), font, 92), QStringLiteral("kurz.jpg"));
    const QString cut = ElideCaption(QStringLiteral("ein sehr langer Dateiname vom Urlaub.jpg"), font, 92);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    EXPECT_TRUE(QStringLiteral("ein sehr langer Dateiname vom Urlaub.jpg").startsWith(cut.chopped(3)));
    EXPECT_LE(fm.horizontalAdvance(cut), 92);
    // Surrogate pairs are cut whole.
    const QString emoji = ElideCaption(QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀.jpg"), font, 40);
    // The cut never ends on half of a surrogate pair.
    EXPECT_FALSE(emoji.chopped(3).back().isHighSurrogate());
}

// Lines: file name, size with the locale's group separators and "Bytes", the locale's short date
// and time, width x height. The C locale is restored at the end for later tests.
TEST(Hints, NameSizeDateAndPixels)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime when(QDate(2026, 3, 1), QTime(14, 5));
    EXPECT_EQ(PictureHintText(QStringLiteral("Strand.jpg"), 1234567, when, QSize(4000, 3000)),
              QStringLiteral("Strand.jpg\n1.234.567 Bytes\n") + QLocale().toString(when, QLocale::ShortFormat) +
                  QStringLiteral("\n4000x3000"));
    QLocale::setDefault(QLocale::c());
}

} // namespace
