// The calendar panel: the start year and month of the document's
// calendars, its limits, the modified flag after each button, the month
// names after a language switch, and the dialogs it opens.

#include "editor/ui/SFormKalender.h"

#include "calendar/Kalender.h"
#include "calendar/KalenderBesondereTage.h"
#include "editor/Multicaster.h"
#include "i18n/Localizer.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Each test builds a document with calendar pages through ApplyProductSetup, with a start in 2025.
// It clears the undo manager and Modified flag, then drives a TSFormKalender panel through clicks
// and direct signal emits. The checks cover the year label, the month combo, button enablement,
// the Modified flag and undo counts. Dialogs never open for real: SetDialogRunner and
// SetHolidayRunner take lambdas, and SetSelectionQuery tells the panel which element is currently
// selected, which every button checks before acting.
class SFormKalenderTest : public testing::Test {
public:
    SFormKalenderTest()
    {
        GetUndoManager().Clear();
        // A failed setup is reported, but construction still goes on.
        EXPECT_TRUE(ApplyProductSetup(Doc, 61, 12, 2025));
        // Reset so tests see only the panel's writes.
        Doc.Modified = false;
    }
    ~SFormKalenderTest() override { GetUndoManager().Clear(); }

    TFBKalenderElement* Calendar(int page)
    {
        // The first calendar on the given page; the cast presumes that entry is a calendar
        // element.
        return static_cast<TFBKalenderElement*>(Doc.Pages.Items(page)->Kalenderlist.Items(0));
    }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    QWidget Page;
};

TEST_F(SFormKalenderTest, ShowsTheStartAndMovesIt)
{
    TSFormKalender panel(&Caster, &Page);
    EXPECT_FALSE(panel.BtnBearbeiten->isEnabled());
    EXPECT_FALSE(panel.BtnPlus->isEnabled());
    EXPECT_TRUE(panel.lblJahr->text().isEmpty());

    panel.SetElement(Calendar(5));
    EXPECT_EQ(panel.lblJahr->text(), QStringLiteral("2025"));
    EXPECT_TRUE(panel.lblJahr->font().bold());
    EXPECT_EQ(panel.cbMonat->count(), 12);
    EXPECT_EQ(panel.cbMonat->currentIndex(), 0);
    // Month names start in language 0.
    EXPECT_EQ(panel.cbMonat->itemText(2), QStringLiteral("März"));

    // Each button marks the document, so quitting asks to save.
    panel.BtnPlus->click();
    EXPECT_EQ(panel.lblJahr->text(), QStringLiteral("2026"));
    EXPECT_TRUE(Doc.Modified);
    Doc.Modified = false;
    panel.BtnMinus->click();
    EXPECT_EQ(panel.lblJahr->text(), QStringLiteral("2025"));
    EXPECT_TRUE(Doc.Modified);
    Doc.Modified = false;
    panel.cbMonat->setCurrentIndex(10);
    // setCurrentIndex does not emit activated, which Qt sends only for user picks, so the test
    // emits it.
    emit panel.cbMonat->activated(10);
    // Index 10 moves the start to month 11; page 2, two months on, rolls into January 2026.
    EXPECT_EQ(Calendar(0)->KalenderData().Monat(), 11);
    EXPECT_EQ(Calendar(2)->KalenderData().Monat(), 1);
    EXPECT_EQ(Calendar(2)->KalenderData().Jahr(), 2026);
    EXPECT_TRUE(Doc.Modified);
    // One record each for plus, minus and the month pick.
    EXPECT_EQ(GetUndoManager().Count(), 3);

    // The buttons follow the selected calendar's own year.
    Doc.SetCalendarStart(2100, 1);
    panel.ElementChanged(nullptr, Calendar(0));
    // A start in 2100 disables Plus, and one in 1900 disables Minus.
    EXPECT_FALSE(panel.BtnPlus->isEnabled());
    EXPECT_TRUE(panel.BtnMinus->isEnabled());
    Doc.SetCalendarStart(1900, 1);
    panel.ElementChanged(nullptr, Calendar(0));
    EXPECT_TRUE(panel.BtnPlus->isEnabled());
    EXPECT_FALSE(panel.BtnMinus->isEnabled());

    // Cleared before a structure change: nothing left to act on.
    panel.SetElement(nullptr);
    EXPECT_FALSE(panel.cbMonat->isEnabled());
    EXPECT_EQ(panel.cbMonat->currentIndex(), -1);
}

TEST_F(SFormKalenderTest, MonthNamesFollowTheLanguage)
{
    TSFormKalender panel(&Caster, &Page);
    panel.SetElement(Calendar(0));
    Doc.SetCalendarStart(2025, 5);
    // Even a notice without an element re-reads the start, putting month 5 at index 4.
    panel.ElementChanged(nullptr, nullptr);
    // Switching language refills the names but keeps the selected index.
    Localizer().SwitchLanguage(1);
    EXPECT_EQ(panel.cbMonat->itemText(0), QStringLiteral("January"));
    EXPECT_EQ(panel.cbMonat->currentIndex(), 4);
    EXPECT_EQ(panel.BtnBearbeiten->text(), QStringLiteral("Edit calendar settings"));
    // Restored so later tests see language 0 again.
    Localizer().SwitchLanguage(0);
    EXPECT_EQ(panel.cbMonat->itemText(4), QStringLiteral("Mai"));
}

TEST_F(SFormKalenderTest, DialogsOpenForTheSelectedCalendarOnly)
{
    TSFormKalender panel(&Caster, &Page);
    std::vector<TFBKalenderElement*> edited;
    panel.SetDialogRunner([&edited](TFBKalenderElement& c) {
        edited.push_back(&c);
        return int(mrCancel);
    });
    int holidays = 0;
    // Adds one entry and reports it through onModified, which is what marks the document here,
    // since the calendar dialog returns mrCancel.
    panel.SetHolidayRunner([&holidays](int, int, TKalenderTageListe& f, TKalenderTageListe&,
                                       std::function<void()> onModified) {
        ++holidays;
        f.Add(QStringLiteral("X"), QStringLiteral(", "), QDate(2025, 3, 3));
        onModified();
        return int(mrOk);
    });
    const TFBElement* selected = Calendar(3);
    // Captured by reference, so setting selected later changes what the panel sees.
    panel.SetSelectionQuery([&selected] { return selected; });
    panel.SetElement(Calendar(3));
    panel.BtnBearbeiten->click();
    panel.BtnFeiertageGeburtstage->click();
    EXPECT_EQ(edited, std::vector<TFBKalenderElement*>({Calendar(3)}));
    EXPECT_EQ(holidays, 1);
    EXPECT_TRUE(Doc.Modified);

    // A panel left on a calendar the user moved away from does nothing.
    selected = nullptr;
    Doc.Modified = false;
    for (QPushButton* b : {panel.BtnBearbeiten, panel.BtnFeiertageGeburtstage, panel.BtnPlus})
        b->click();
    EXPECT_EQ(edited.size(), 1u);
    EXPECT_EQ(holidays, 1);
    EXPECT_FALSE(Doc.Modified);
    // Zero also shows that the earlier holiday edit marked the document without adding an undo
    // record.
    EXPECT_EQ(GetUndoManager().Count(), 0);
}

} // namespace
