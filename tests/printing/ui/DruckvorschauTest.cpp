// The sheet preview: one cell and check box per sheet, clicks, keys and OK.
#include "../PrintFakes.h"

#include "printing/PrintRange.h"
#include "printing/ui/Druckvorschau.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Each test builds a preview over Doc and Sheets, which holds one bit per sheet. The preview shows
// the bits as check boxes and writes them back on OK.
class PreviewTest : public ::testing::Test {
protected:
    // A nine-page book: five sheets, the last with an empty half.
    PreviewTest()
    {
        MakeA5Book(Doc);
        for (int i = 0; i < 9; ++i)
            ColourFrame(AddPage(Doc), 74, 105, 100, 100, QColor(220, 30, 30));
        Sheets = {false, true, false, false, true};
    }

    void Click(TDruckvorschau& preview, int x)
    {
        // Cells are 200 pixels wide, so x = 2 * 200 + 50 lands in the third cell. Only a press is
        // sent, and the tests expect it to select and toggle.
        const QPointF at(x, 40);
        QMouseEvent press(QEvent::MouseButtonPress, at, preview.pb->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview.pb, &press);
    }

    static bool Key(QWidget* target, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        // Returns whether the target accepted the key; the tests check focus and the current sheet
        // instead.
        return event.isAccepted();
    }

    TTestServices Svc;
    TFBDocument Doc;
    std::vector<bool> Sheets;
};

TEST_F(PreviewTest, OneCellAndCheckBoxPerSheet)
{
    TDruckvorschau preview(nullptr, Doc, Sheets);
    ASSERT_EQ(preview.SheetCount(), 5);
    // Five cells of 200 pixels make the strip 1000 wide, wider than the 628-pixel dialog, so the
    // row scrolls.
    EXPECT_EQ(preview.size(), QSize(628, 268));
    EXPECT_EQ(preview.pb->width(), 5 * 200);
    // No sheet is current until one is clicked or its box gets focus.
    EXPECT_EQ(preview.Current(), -1);
    for (int k = 0; k < 5; ++k) {
        const QCheckBox* box = preview.Checks[std::size_t(k)];
        EXPECT_EQ(box->isChecked(), Sheets[std::size_t(k)]) << k;
        EXPECT_EQ(box->text(), QStringLiteral("Drucken"));
        EXPECT_TRUE(box->focusPolicy() & Qt::TabFocus);
        // Centred in its cell's band at the bottom.
        const TPreviewCell cell = PreviewCell(k, preview.pb->height());
        // Each box must sit within one pixel of its band's horizontal centre and end on the band's
        // bottom edge.
        EXPECT_NEAR(box->geometry().center().x(), cell.CheckBand.center().x(), 1) << k;
        EXPECT_EQ(box->geometry().bottom(), cell.CheckBand.bottom()) << k;
        // The box must be wider than its text so that "Drucken" is not cut.
        EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->text())) << k;
    }
}

TEST_F(PreviewTest, ClickMakesTheSheetCurrentShowsItWholeAndToggles)
{
    TDruckvorschau preview(nullptr, Doc, Sheets);
    // The dialog is shown so the scroll area has a real viewport width to scroll against.
    preview.show();
    QScrollBar* bar = preview.sb->horizontalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    // A click makes the sheet current and flips its box: the third sheet starts unticked and ends
    // ticked.
    Click(preview, 2 * 200 + 50);
    EXPECT_EQ(preview.Current(), 2);
    EXPECT_TRUE(preview.Checks[2]->isChecked());
    // The third cell ends at 600 and fits without scrolling.
    EXPECT_EQ(bar->value(), 0);

    // The last sheet starts ticked and is unticked. Its cell ends at 1000, so the view scrolls to
    // 1000 minus the viewport width to show its right edge.
    Click(preview, 4 * 200 + 10);
    EXPECT_EQ(preview.Current(), 4);
    EXPECT_FALSE(preview.Checks[4]->isChecked());
    EXPECT_EQ(bar->value(), 5 * 200 - preview.sb->viewport()->width());

    // A second click on the current sheet toggles it again.
    Click(preview, 4 * 200 + 150);
    EXPECT_TRUE(preview.Checks[4]->isChecked());
    // A sheet left of the view: scrolled so that its left edge shows.
    Click(preview, 1 * 200 + 10);
    EXPECT_EQ(preview.Current(), 1);
    EXPECT_EQ(bar->value(), 200);
}

TEST_F(PreviewTest, ArrowsWalkTheRowAndStopAtItsEnds)
{
    TDruckvorschau preview(nullptr, Doc, Sheets);
    preview.show();
    // The window is made active so that setFocus moves the focus; focusing a box makes its sheet
    // current.
    QApplication::setActiveWindow(&preview);
    QCheckBox* first = preview.Checks.front();
    QCheckBox* last = preview.Checks.back();
    first->setFocus();
    EXPECT_EQ(preview.Current(), 0);
    // Left and Up step back, and Right and Down step forward. At either end the key changes
    // neither the current sheet nor the focus.
    for (int key : {Qt::Key_Left, Qt::Key_Up}) {
        Key(first, key);
        EXPECT_EQ(preview.Current(), 0) << key;
        EXPECT_EQ(preview.focusWidget(), first) << key;
    }
    Key(first, Qt::Key_Right);
    EXPECT_EQ(preview.Current(), 1);
    EXPECT_EQ(preview.focusWidget(), preview.Checks[1]);
    Key(preview.Checks[1], Qt::Key_Up);
    EXPECT_EQ(preview.Current(), 0);

    last->setFocus();
    EXPECT_EQ(preview.Current(), 4);
    for (int key : {Qt::Key_Right, Qt::Key_Down}) {
        Key(last, key);
        EXPECT_EQ(preview.Current(), 4) << key;
        EXPECT_EQ(preview.focusWidget(), last) << key;
    }
}

TEST_F(PreviewTest, OkWritesTheBoxesCancelLeavesTheBits)
{
    {
        TDruckvorschau preview(nullptr, Doc, Sheets);
        preview.Checks[0]->setChecked(true);
        preview.BtnAbbrechen->click();
    }
    EXPECT_EQ(Sheets, (std::vector<bool>{false, true, false, false, true}));
    // Too short a bit set is made to fit the sheets.
    Sheets = {true};
    // A one-bit vector is padded with false to five sheets. After the fourth box is ticked, OK
    // writes all five bits.
    TDruckvorschau preview(nullptr, Doc, Sheets);
    preview.Checks[3]->setChecked(true);
    preview.BtnOK->click();
    EXPECT_EQ(Sheets, (std::vector<bool>{true, false, false, true, false}));
}

} // namespace
