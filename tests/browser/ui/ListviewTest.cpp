// The lists of the left tabs as the user works them: filling, keys,
// columns, and what a drag out of them carries.

#include "browser/ui/PageTemplateListview.h"
#include "browser/ui/ThumbnailListview.h"

#include "editor/DragFormats.h"
#include "model/ZadoveroPageTemplate.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Polls the event loop until the condition holds or 10 seconds pass, then returns the condition
// itself so a late result still counts.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

// Sends only a key press, with no release, directly to the widget, so focus does not matter.
void Key(QWidget& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&w, &press);
}

class PictureFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widths 40 to 46 at height 30 give the last picture 46 by 30; hues step by 40 so
        // neighbours differ. Files keeps the order 0 to 6 that the list is expected to show.
        for (int i = 0; i < 7; ++i) {
            QImage image(40 + i, 30, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 40, 200, 200));
            const QString path = Dir.filePath(QStringLiteral("bild %1.png").arg(i));
            ASSERT_TRUE(image.save(path));
            Files << path;
        }
    }
    TTestServices Services;
    QTemporaryDir Dir;
    QStringList Files;
};

TEST_F(PictureFolderFixture, FillsSelectsAndDragsThePictures)
{
    TThumbnailListview list(nullptr);
    list.resize(340, 300);
    list.show();
    list.LoadFolder(Dir.path());
    ASSERT_EQ(list.ItemCount(), 7);
    // Thumbnails arrive later, so every entry is polled until none is null.
    ASSERT_TRUE(WaitFor([&] {
        for (int i = 0; i < 7; ++i)
            if (list.Entries().Entry(i).Thumbnail.isNull())
                return false;
        return true;
    }));
    // The 46 by 30 picture keeps its size, and its hint ends with that size on its own line.
    EXPECT_EQ(list.Entries().Entry(6).Thumbnail.size(), QSize(46, 30));
    EXPECT_TRUE(list.ItemHint(6).endsWith(QStringLiteral("\n46x30")));

    Key(list, Qt::Key_A, Qt::ControlModifier);
    QStringList selected;
    list.SelectedFiles(selected);
    EXPECT_EQ(selected, Files);

    // Item 4 first, then 1 added; the drag lists the files in index order 1, 4, not the order
    // chosen, both in the file list format and as URLs.
    list.SelectItem(4, TSelectMode::Replace);
    list.SelectItem(1, TSelectMode::Toggle);
    const std::unique_ptr<QMimeData> mime(list.CreateDragData());
    ASSERT_TRUE(mime);
    EXPECT_EQ(FileListFromMime(*mime), (QStringList {Files[1], Files[4]}));
    EXPECT_EQ(mime->urls(), (QList<QUrl> {QUrl::fromLocalFile(Files[1]), QUrl::fromLocalFile(Files[4])}));
    EXPECT_FALSE(mime->hasFormat(QString::fromLatin1(DragFormat::Clipart)));
}

TEST_F(PictureFolderFixture, ClipartIsChosenOneAtATime)
{
    // Never shown: selection and drag data work without a layout on screen.
    TThumbnailListview list(nullptr, TThumbnailListview::TKind::Clipart);
    list.LoadFolder(Dir.path());
    list.SelectItem(2, TSelectMode::Replace);
    // Neither Ctrl+A nor Shift+Right builds a multiple selection here; from item 2, Shift+Right
    // leaves only item 3 selected.
    Key(list, Qt::Key_A, Qt::ControlModifier);
    Key(list, Qt::Key_Right, Qt::ShiftModifier);
    QStringList selected;
    list.SelectedFiles(selected);
    EXPECT_EQ(selected, QStringList {Files[3]});
    const std::unique_ptr<QMimeData> mime(list.CreateDragData());
    ASSERT_TRUE(mime);
    EXPECT_EQ(ClipartFromMime(*mime), Files[3]);
    // A clipart drag carries the clipart format and one URL but no file list, the reverse of a
    // picture drag.
    EXPECT_FALSE(mime->hasFormat(QString::fromLatin1(DragFormat::FileList)));
    EXPECT_EQ(mime->urls(), QList<QUrl> {QUrl::fromLocalFile(Files[3])});
}

TEST_F(PictureFolderFixture, ColumnsFollowTheWidthAndKeysWrapRows)
{
    TThumbnailListview list(nullptr);
    list.LoadFolder(Dir.path());
    // The distance between the left edges of items 0 and 1 is one item plus one gap.
    const int cell = list.ItemBounds(1).left() - list.ItemBounds(0).left();
    list.resize(600, 1000);
    list.show();
    QApplication::processEvents();
    // Frame and scroll bar width, added back so the viewport itself gets the intended width.
    const int chrome = list.width() - list.viewport()->width();
    // Two cells and the gap between them, plus two pixels.
    list.resize(2 * cell - 10 + 2 + chrome, 1000);
    ASSERT_TRUE(WaitFor([&] { return list.ColumnCount() == 2; }));
    const QRect third = list.ItemBounds(2);
    // With two columns the third item opens the second row at the left edge.
    EXPECT_EQ(third.left(), 0);
    list.resize(list.width() + 3, 1000);
    QApplication::processEvents();
    // Three more pixels do not fit a third column, so the layout must stay as it was.
    EXPECT_EQ(list.ItemBounds(2), third) << "same columns: nothing moves";
    list.resize(list.width() + cell, 1000);
    ASSERT_TRUE(WaitFor([&] { return list.ColumnCount() == 3; }));
    // One more cell's width makes room for three columns, and item 2 moves up into the first row.
    EXPECT_EQ(list.ItemBounds(2).top(), list.ItemBounds(0).top());

    // Rows of three: 0-2, 3-5, 6.
    list.SelectItem(2, TSelectMode::Replace);
    // Right at the end of a row goes on to the first item of the next row.
    Key(list, Qt::Key_Right);
    EXPECT_EQ(list.Selection().Current(), 3);
    // Shift+Left twice extends the selection back from 3, across the row break, to 1.
    Key(list, Qt::Key_Left, Qt::ShiftModifier);
    Key(list, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(list.Selection().SelectedIndices(), (std::vector<int> {1, 2, 3}));
    // End jumps to the last item; Right there stays on it and leaves only item 6 selected.
    Key(list, Qt::Key_End);
    Key(list, Qt::Key_Right);
    EXPECT_EQ(list.Selection().SelectedIndices(), std::vector<int> {6});
}

TEST(PictureList, AnEmptyOrUnreadableFolderShowsTheText)
{
    TTestServices services;
    QTemporaryDir dir;
    TThumbnailListview list(nullptr);
    list.resize(200, 200);
    // An empty folder and one that does not exist both give no items, ask the user nothing, and
    // still paint.
    for (const QString& folder : {dir.path(), dir.filePath(QStringLiteral("gibt es nicht"))}) {
        list.LoadFolder(folder);
        EXPECT_EQ(list.ItemCount(), 0);
        EXPECT_TRUE(services.Prompts().Questions.empty());
        EXPECT_FALSE(list.grab().isNull());
    }
    EXPECT_EQ(NoPictureText(), QStringLiteral("Kein Bild im ausgewählten Verzeichnis"));
    // With no items there is nothing to drag, so no mime data is made.
    EXPECT_EQ(list.CreateDragData(), nullptr);
}

TEST(TemplateAndColourLists, DragTheirRecords)
{
    TTestServices services;
    TPageTemplateListview templates(nullptr);
    templates.Fill(AllLayoutTypen, 0, false);
    ASSERT_GT(templates.ItemCount(), 3);
    templates.SelectItem(3, TSelectMode::Replace);
    std::unique_ptr<QMimeData> mime(templates.CreateDragData());
    ASSERT_TRUE(mime);
    // The dropped record must rebuild a template with the selected one's name and frame count.
    const std::unique_ptr<TFBPageTemplate> dropped = PageTemplateFromMime(*mime);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->Name, templates.Templates()[3]->Name);
    EXPECT_EQ(dropped->Frames.Count(), templates.Templates()[3]->Frames.Count());
    templates.resize(300, 300);
    EXPECT_FALSE(templates.grab().isNull());

    TColorListView colors(nullptr);
    const int count = colors.ItemCount();
    ASSERT_GT(count, 1);
    // The last colour item stands for the user's own colour, which the record marks with -1.
    colors.SelectItem(count - 1, TSelectMode::Replace);
    mime.reset(colors.CreateDragData());
    ASSERT_TRUE(mime);
    const auto fill = FillFromMime(*mime);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->Color, -1) << "the user's own colour";
    // Rebuild keeps both the item count and the current item.
    colors.Rebuild();
    EXPECT_EQ(colors.ItemCount(), count);
    EXPECT_EQ(colors.Selection().Current(), count - 1);
    colors.resize(300, 300);
    EXPECT_FALSE(colors.grab().isNull());
}

} // namespace
