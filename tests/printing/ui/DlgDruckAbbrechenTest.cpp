// The print progress window and its cancel button.
#include "printing/ui/DlgDruckAbbrechen.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The first ShowPrintProgress creates the window and disables the owner. Later calls only change
// the text of that same window.
TEST(PrintProgress, ShowsTheTextDisablesTheOwnerAndReportsCancel)
{
    TTestServices svc;
    QWidget owner;
    TPrintUi ui(&owner);
    EXPECT_FALSE(ui.PrintCancelled());

    ui.ShowPrintProgress(QStringLiteral("Drucke Seite 1 von 6"));
    TDlgDruckAbbrechen* window = ui.ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->lText->text(), QStringLiteral("Drucke Seite 1 von 6"));
    ui.ShowPrintProgress(QStringLiteral("Drucke Seite 2 von 6"));
    EXPECT_EQ(ui.ProgressWindow(), window);
    EXPECT_FALSE(ui.PrintCancelled());

    // Cancel sets the flag. ClosePrintProgress then removes the window, enables the owner again
    // and clears the flag for the next job.
    window->cmdAbbrechen->click();
    EXPECT_TRUE(ui.PrintCancelled());
    ui.ClosePrintProgress();
    EXPECT_EQ(ui.ProgressWindow(), nullptr);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(ui.PrintCancelled());

    // Escape counts as cancel, and a new job starts uncancelled.
    ui.ShowPrintProgress(QStringLiteral("Drucken wird vorbereitet"));
    EXPECT_FALSE(ui.PrintCancelled());
    // reject() is the slot that Escape triggers on a QDialog, and it must set the same flag as the
    // button.
    ui.ProgressWindow()->reject();
    EXPECT_TRUE(ui.PrintCancelled());
}

// Both message kinds go to the prompter of TTestServices, which records them in call order with
// their type and text.
TEST(PrintProgress, MessagesGoThroughThePrompter)
{
    TTestServices svc;
    TPrintUi ui(nullptr);
    ui.ShowInformation(QStringLiteral("Es sind keine Elemente zum Drucken vorhanden."));
    ui.ShowError(QStringLiteral("Papierstau"));
    ASSERT_EQ(svc.Prompts().Questions.size(), 2u);
    EXPECT_EQ(svc.Prompts().Questions[0].Type, TMsgDlgType::Information);
    EXPECT_EQ(svc.Prompts().Questions[1].Type, TMsgDlgType::Error);
    EXPECT_EQ(svc.Prompts().Questions[1].Text, QStringLiteral("Papierstau"));
}

} // namespace
