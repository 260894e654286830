// The calendar panel in the main window: it gets the selected calendar,
// hears the changes of others and lets go of the calendar before an undo
// step replaces the document's elements.

#include "app/ui/Mainform.h"
#include "calendar/Kalender.h"
#include "editor/Multicaster.h"
#include "editor/ui/SFormKalender.h"
#include "editor/ui/ZadoveroMainview.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

TEST(CalendarPanelWiring, FollowsTheSelectionAndTheUndoSteps)
{
    TTestServices env;
    GetUndoManager().Clear();
    TMaster master;
    ASSERT_TRUE(ApplyProductSetup(master.Document(), 61, 12, 2025));
    master.RefreshAfterProjectChange();
    auto* panel = master.findChild<TSFormKalender*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), master.pagecontrolBottom->widget(4));

    TFBPage* page = master.Document().Pages.Items(0);
    auto* calendar = static_cast<TFBKalenderElement*>(page->Kalenderlist.Items(0));
    master.MainView()->Select(calendar);
    EXPECT_EQ(master.pagecontrolBottom->currentWidget()->objectName(), QStringLiteral("tsKalender"));
    EXPECT_EQ(panel->Logic().Element(), calendar);
    EXPECT_EQ(panel->lblJahr->text(), QStringLiteral("2025"));

    panel->BtnPlus->click();
    EXPECT_EQ(panel->lblJahr->text(), QStringLiteral("2026"));
    EXPECT_TRUE(master.Document().Modified);
    // The page is named after the month it shows now.
    panel->cbMonat->setCurrentIndex(10);
    emit panel->cbMonat->activated(10);
    EXPECT_EQ(master.lblSeitenzahl->text(), QStringLiteral("November"));
    master.BtnRueckgaengigClick();
    master.MainView()->Select(calendar);

    // Undo frees nothing here, but the panel is cleared first and the
    // selection brings the calendar back.
    master.BtnRueckgaengigClick();
    EXPECT_EQ(calendar->KalenderData().Jahr(), 2025);
    master.MainView()->Select(calendar);
    EXPECT_EQ(panel->lblJahr->text(), QStringLiteral("2025"));

    // Another sender's change shows.
    master.Document().SetCalendarStart(2030, 4);
    master.Multicaster().ElementChanged(master.MainView(), calendar, page);
    EXPECT_EQ(panel->lblJahr->text(), QStringLiteral("2030"));

    master.MainView()->Select(nullptr);
    EXPECT_EQ(panel->Logic().Element(), nullptr);
    GetUndoManager().Clear();
}

} // namespace
