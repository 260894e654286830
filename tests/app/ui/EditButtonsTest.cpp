// The tool bar's editing buttons act on the spread view and follow its
// selection.

#include "app/ui/Mainform.h"
#include "editor/ui/ZadoveroMainview.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <QToolButton>

#include <gtest/gtest.h>

TEST(EditButtons, TextOrientationAndRemoveWorkOnTheShownView)
{
    TTestServices env;
    TMaster master;
    TFBDocument& doc = master.Document();
    ApplyProductSetup(doc, 31, 10, 0);
    master.RefreshAfterProjectChange();
    master.UpdateTools();
    TFBMainView& view = *master.MainView();
    view.ShowView(1);
    TFBPage* left = doc.LeftPage(1);
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(master.BtnEntfernen->isEnabled());

    master.BtnTextEinfuegen->click();
    ASSERT_EQ(left->Elementlist.Count(), 1);
    EXPECT_EQ(view.Selection(), left->Elementlist.Items(0));
    EXPECT_TRUE(master.BtnEntfernen->isEnabled());
    EXPECT_TRUE(doc.Modified);

    const std::uint8_t turned = doc.GetSpreadOrientation(1);
    master.BtnBlattausrichtung->click();
    EXPECT_NE(doc.GetSpreadOrientation(1), turned);

    master.BtnEntfernen->click();
    EXPECT_EQ(left->Elementlist.Count(), 0);
    EXPECT_EQ(view.Selection(), nullptr);
    EXPECT_FALSE(master.BtnEntfernen->isEnabled());

    // Undo brings the text back; the turn is not a step of its own.
    master.BtnRueckgaengigClick();
    EXPECT_EQ(left->Elementlist.Count(), 1);
    EXPECT_EQ(GetUndoManager().Count(), 1);
}
