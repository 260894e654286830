// The calendar settings dialog's commands and the calendar panel on a
// 12-page A4 calendar of 2025: undo steps, notices, the modified flag and
// the calendar start of the whole document.

#include "editor/KalenderPanel.h"

#include "calendar/Kalender.h"
#include "calendar/KalenderBesondereTage.h"
#include "editor/Multicaster.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Passed to ApplyProductSetup together with 12 pages and year 2025 to build the calendar each test
// starts from.
constexpr int kA4Calendar = 61;

// Each test gets a fresh 12-page calendar document whose ElementChanged reports are collected. The
// shared undo manager is cleared before setup and on teardown.
class KalenderPanelTest : public testing::Test {
public:
    KalenderPanelTest()
    {
        // Records from earlier tests would otherwise count in this test's undo checks.
        GetUndoManager().Clear();
        EXPECT_TRUE(ApplyProductSetup(Doc, kA4Calendar, 12, 2025));
        // Cleared after setup so that only the commands under test set it.
        Doc.Modified = false;
        TMulticaster::TReceiver r;
        r.ElementChanged = [this](const void* sender, TFBElement* e, TFBPage*) {
            EXPECT_EQ(sender, &Sender);
            Reports.push_back(e);
        };
        Caster.Connect(&Reports, r);
    }
    // No record made against this document stays in the shared manager for later tests.
    ~KalenderPanelTest() override { GetUndoManager().Clear(); }

    TFBKalenderElement* Calendar(int page)
    {
        // The static_cast relies on the setup putting a calendar element first in each page's
        // Kalenderlist.
        return static_cast<TFBKalenderElement*>(Doc.Pages.Items(page)->Kalenderlist.Items(0));
    }
    TKalenderData& Data(int page) { return Calendar(page)->KalenderData(); }
    TUndoManager& Undo() { return GetUndoManager(); }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    int Sender = 0;
    std::vector<TFBElement*> Reports;
};

// With the German locale "62,5" parses as 62.5. Apply changes only page 3's calendar, and a single
// undo restores the old height and the clNoColor colour.
TEST_F(KalenderPanelTest, ApplyRecordsOneStepForTheCalendarAndReportsIt)
{
    const float height = Data(3).FontHeight;
    ASSERT_NE(height, 62.5f);
    TKalenderPropCommands dlg(*Calendar(3), QLocale(QLocale::German), &Caster, &Sender);
    dlg.Model().Fonts[ktTage].Height = QStringLiteral("62,5");
    dlg.Model().Colors[kfColor] = RGBColor(1, 0, 0);
    dlg.Apply();
    EXPECT_FLOAT_EQ(Data(3).FontHeight, 62.5f);
    EXPECT_EQ(Data(3).Color, RGBColor(1, 0, 0));
    EXPECT_FLOAT_EQ(Data(4).FontHeight, height);
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(Reports, std::vector<TFBElement*>({Calendar(3)}));
    ASSERT_EQ(Undo().Count(), 1);

    Undo().Undo(Doc);
    EXPECT_FLOAT_EQ(Data(3).FontHeight, height);
    EXPECT_EQ(Data(3).Color, clNoColor);
}

// An empty size field makes both Apply and ApplyToAll throw before anything is written. The saved
// bytes, the undo count, the modified flag and the reports all stay as they were.
TEST_F(KalenderPanelTest, AnUnreadableFieldChangesNeitherRecordNorUndoNorModified)
{
    TKalenderPropCommands dlg(*Calendar(0), QLocale(QLocale::German), &Caster, &Sender);
    const QByteArray before = Saved(Doc);
    dlg.Model().ShowSondertage = true;
    dlg.Model().Groessen[kgWochentagSize] = QString();
    EXPECT_THROW(dlg.Apply(), EKalenderFieldError);
    EXPECT_THROW(dlg.ApplyToAll(), EKalenderFieldError);
    EXPECT_EQ(Saved(Doc), before);
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_FALSE(Doc.Modified);
    EXPECT_TRUE(Reports.empty());

    // "Übernehmen" with readable fields, then a second one that fails: the
    // first one's state stays and is still one undo step away.
    dlg.Model().Groessen[kgWochentagSize] = QStringLiteral("12");
    dlg.Apply();
    const QByteArray applied = Saved(Doc);
    Doc.Modified = false;
    // "-" cannot be read as a number, so this Apply fails and leaves the first Apply's state and
    // its single undo step in place.
    dlg.Model().Abstaende[kaCellPadding][ksLeft] = QStringLiteral("-");
    EXPECT_THROW(dlg.Apply(), EKalenderFieldError);
    EXPECT_EQ(Saved(Doc), applied);
    EXPECT_EQ(Undo().Count(), 1);
    EXPECT_FALSE(Doc.Modified);
    Undo().Undo(Doc);
    EXPECT_EQ(Saved(Doc), before);
}

// ApplyToAll copies the style to all 12 calendars but keeps each page's own month (p+1) and year.
// It gives 12 reports and one undo step that restores the saved bytes.
TEST_F(KalenderPanelTest, OkForAllKeepsEachMonthAndYearAndUndoesInOneStep)
{
    const QByteArray before = Saved(Doc);
    TKalenderPropCommands dlg(*Calendar(5), QLocale(QLocale::English), &Caster, &Sender);
    dlg.Model().Colors[kfColorZellen] = 0x00C0FF;
    dlg.Model().Fonts[ktMonatJahr].Name = QStringLiteral("DejaVu Serif");
    dlg.ApplyToAll();
    for (int p = 0; p < 12; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Data(p).ColorZellen, TColor(0x00C0FF));
        EXPECT_EQ(Data(p).MonatJahrFont.Name, QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(Data(p).Monat(), p + 1);
        EXPECT_EQ(Data(p).Jahr(), 2025);
    }
    EXPECT_EQ(Reports.size(), 12u);
    EXPECT_TRUE(Doc.Modified);
    ASSERT_EQ(Undo().Count(), 1);
    Undo().Undo(Doc);
    EXPECT_EQ(Saved(Doc), before);
}

TEST_F(KalenderPanelTest, FirstMonthNovemberMovesTheWholeCalendar)
{
    TKalenderPanelLogic panel(&Caster, &Sender);
    panel.SetElement(Calendar(4));
    EXPECT_EQ(panel.StartYear(), 2025);
    EXPECT_EQ(panel.StartMonth(), 1);

    // Starting at November shifts every page: page 2 wraps to January 2026, and page 11 is 11
    // months after November 2025, which is October 2026.
    panel.SetStartMonth(11);
    EXPECT_EQ(Data(0).Monat(), 11);
    EXPECT_EQ(Data(0).Jahr(), 2025);
    EXPECT_EQ(Data(1).Monat(), 12);
    EXPECT_EQ(Data(2).Monat(), 1);
    EXPECT_EQ(Data(2).Jahr(), 2026);
    EXPECT_EQ(Data(11).Monat(), 10);
    EXPECT_EQ(Data(11).Jahr(), 2026);
    EXPECT_EQ(panel.StartMonth(), 11);
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(Reports.size(), 12u);
    ASSERT_EQ(Undo().Count(), 1);

    // The same month again is no change.
    panel.SetStartMonth(11);
    EXPECT_EQ(Undo().Count(), 1);

    Undo().Undo(Doc);
    for (int p = 0; p < 12; ++p) {
        EXPECT_EQ(Data(p).Monat(), p + 1) << p;
        EXPECT_EQ(Data(p).Jahr(), 2025) << p;
    }
}

// Without an element both buttons are off. With one, plus is off at 2100 and minus is off at 1900.
// SetCalendarStart pushes no step and sends no report, which the counts below depend on.
TEST_F(KalenderPanelTest, YearButtonsStopAt1900And2100)
{
    struct Case {
        int Year;
        bool Plus, Minus;
    };
    const Case cases[] = {{2100, false, true}, {1900, true, false}, {2099, true, true}, {1901, true, true}};
    TKalenderPanelLogic panel(&Caster, &Sender);
    EXPECT_FALSE(panel.CanPlus());
    EXPECT_FALSE(panel.CanMinus());
    panel.SetElement(Calendar(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Year);
        Doc.SetCalendarStart(c.Year, 1);
        EXPECT_EQ(panel.CanPlus(), c.Plus);
        EXPECT_EQ(panel.CanMinus(), c.Minus);
    }

    // Each click is one step, marks the document and reports the calendars.
    Doc.SetCalendarStart(2025, 3);
    panel.Plus();
    EXPECT_EQ(panel.StartYear(), 2026);
    EXPECT_EQ(panel.StartMonth(), 3);
    EXPECT_TRUE(Doc.Modified);
    Doc.Modified = false;
    panel.Minus();
    panel.Minus();
    // Start March 2024 puts page 11 at March + 11 months, which is February 2025. Three clicks
    // give three steps and 3 × 12 = 36 reports.
    EXPECT_EQ(panel.StartYear(), 2024);
    EXPECT_EQ(Data(11).Jahr(), 2025);
    EXPECT_EQ(Data(11).Monat(), 2);
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(Undo().Count(), 3);
    EXPECT_EQ(Reports.size(), 36u);
}

TEST_F(KalenderPanelTest, HolidayDialogMarksTheDocumentOnlyWhenAListChanged)
{
    std::vector<std::pair<int, int>> opened;
    const auto runner = [&opened](bool change) -> THolidayRunner {
        return [&opened, change](int month, int year, TKalenderTageListe& feiertage, TKalenderTageListe&,
                                 std::function<void()> onModified) {
            opened.emplace_back(month, year);
            if (change) {
                feiertage.Add(QStringLiteral("Neujahr"), QStringLiteral(", "), QDate(year, 1, 1));
                onModified();
            }
            return change ? 1 : 2;
        };
    };
    TKalenderPanelLogic panel(&Caster, &Sender);
    // Page 6 holds July, so the dialog opens on month 7. Only a run that calls onModified marks
    // the document and reports all 12 calendars.
    panel.SetElement(Calendar(6));
    EXPECT_FALSE(panel.EditHolidays(runner(false)));
    EXPECT_FALSE(Doc.Modified);
    EXPECT_TRUE(Reports.empty());
    EXPECT_TRUE(panel.EditHolidays(runner(true)));
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(Reports.size(), 12u);
    EXPECT_EQ(Doc.Feiertage.Count(), 1);

    // From the settings dialog the same, for that calendar's month.
    Doc.Modified = false;
    // The settings dialog opens on its own calendar's month, which is October for page 9. Neither
    // path pushes an undo step.
    TKalenderPropCommands dlg(*Calendar(9), QLocale(), &Caster, &Sender);
    EXPECT_TRUE(dlg.EditHolidays(runner(true)));
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{7, 2025}, {7, 2025}, {10, 2025}}));
    EXPECT_EQ(Undo().Count(), 0);
}

} // namespace
