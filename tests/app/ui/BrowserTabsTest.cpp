// The left tabs of the main window: the Layouts tab follows the document
// and the shown spread, the folder trees remember where they were.

#include "app/ui/Mainform.h"
#include "base/VQRegistry.h"
#include "browser/ui/FolderBrowser.h"
#include "browser/ui/PageTemplateListview.h"
#include "browser/ui/ShellTreeViewEx.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Checks that once a calendar product has every layout family, the Layouts list holds just the
// templates FillLayoutList picks for the style of the shown page, and that tab 1 of the left
// control shows only while that list has entries.
TEST(BrowserTabs, CalendarTemplatesFollowTheStyleOfTheShownPage)
{
    TTestServices env;
    TMaster master;
    TFBDocument& doc = master.Document();
    ASSERT_TRUE(ApplyProductSetup(doc, 61, 12, 2027));
    ASSERT_TRUE(doc.IsKalender());
    // Every family, so that styles have templates to choose from.
    doc.Layouttypen = AllLayoutTypen;
    master.RefreshAfterProjectChange();
    const int all = master.LayoutList->ItemCount();
    // Tab 1 of PageControlLeft is the Layouts tab, so its visibility is expected to match whether
    // the unfiltered list has any entry.
    EXPECT_EQ(master.PageControlLeft->isTabVisible(1), all > 0);

    // A book's first spread has no left page: the right page decides.
    doc.ScreenMode = 1;
    ASSERT_EQ(doc.LeftPage(0), nullptr);
    const int style = 3;
    doc.RightPage(0)->CustomLayoutStil = std::uint8_t(style);
    TFBPageTemplateList expected;
    FillLayoutList(expected, doc.Layouttypen, style, true);
    // If the style-filtered list were as long as the unfiltered one, the checks below could pass
    // without the page's style ever being read.
    ASSERT_NE(int(expected.size()), all) << "the page's style has to make a difference";
    master.RefreshLayoutList();
    ASSERT_EQ(master.LayoutList->ItemCount(), int(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(master.LayoutList->Templates()[i]->Name, expected[i]->Name);
    EXPECT_EQ(master.PageControlLeft->isTabVisible(1), !expected.empty());
}

TEST(BrowserTabs, TheLayoutsTabHidesWhenNoTemplateFits)
{
    TTestServices env;
    TMaster master;
    // With no layout family chosen no template can fit, so the list is empty and the Layouts tab
    // hides.
    master.Document().Layouttypen = 0;
    master.RefreshLayoutList();
    EXPECT_EQ(master.LayoutList->ItemCount(), 0);
    EXPECT_FALSE(master.PageControlLeft->isTabVisible(1));
}

// The folder browsers start from the stored base folders and write their current folders back when
// the window takes its close event.
TEST(BrowserTabs, FoldersAreStoredAtClose)
{
    TTestServices env;
    QTemporaryDir pictures, clipart;
    TVQRegIniFile& reg = env.Services().Registry();
    reg.WriteString(QString(), QStringLiteral("BaseDir"), pictures.path());
    // The clipart value stored here differs from the temporary folder, so the check after the
    // window is gone passes only if closing wrote the new start folder.
    reg.WriteString(QString(), QStringLiteral("ClipartBaseDir"), QStringLiteral("xyxy"));
    {
        TMaster master;
        EXPECT_EQ(master.PictureBrowser->SelectedFolder(), pictures.path());
        master.ClipartBrowser->Tree()->SetStartFolder(clipart.path());
        // Modified is cleared so that no unsaved changes are pending when the close event is sent.
        master.Document().Modified = false;
        QCloseEvent close;
        QApplication::sendEvent(&master, &close);
        EXPECT_TRUE(close.isAccepted());
    }
    // The window was destroyed at the end of the block, so these reads see what it left in the
    // registry.
    EXPECT_EQ(reg.ReadString(QString(), QStringLiteral("BaseDir"), {}), pictures.path());
    EXPECT_EQ(reg.ReadString(QString(), QStringLiteral("ClipartBaseDir"), {}), clipart.path());
}

} // namespace
