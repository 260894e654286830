/*
 * Tests the holiday-and-birthday dialog: a three-column grid (date, holidays, birthdays) with one
 * row per day of the opened year, filled from two day lists. The lists change only when OK is
 * clicked. The fixture owns both lists and counts calls of the change callback, and its helpers
 * reach a cell by the date's row, which is dayOfYear() - 1. Further tests cover calculating
 * holidays for a chosen region, the warning for a year without an Easter rule, remembering the
 * region and check box between dialogs, switching the interface language, and how the columns
 * share the grid's width.
 */
#include "calendar/KalenderBesondereTage.h"
#include "calendar/ui/DlgFeiertagGeburtstag.h"
#include "support/TestSupport.h"

#include "storage/DataFile.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Separator passed to every Add call; the joined cell text in TwoStoredEntriesOfOneDateSurviveOk
// uses the same ", ".
const QString kSep = QStringLiteral(", ");

class DlgFeiertagGeburtstagTest : public ::testing::Test {
protected:
    // Supplies the recorded prompts (Env.Prompts().Questions) and the localizer the dialog uses.
    TTestServices Env;
    TKalenderTageListe Feiertage;
    TKalenderTageListe Geburtstage;
    // Number of times the dialog called its change callback; the tests expect 0 when nothing
    // changed and 1 after any accepted change, however many cells changed.
    int Modified = 0;

    // The dialog gets both fixture lists, and the tests read OK's results back from those same
    // lists; the callback only bumps Modified.
    std::unique_ptr<TDlgFeiertagGeburtstag> Open(int month, int year)
    {
        return std::make_unique<TDlgFeiertagGeburtstag>(nullptr, month, year, Feiertage, Geburtstage,
                                                        [this] { ++Modified; });
    }
    // Row = dayOfYear - 1, so 1 January is row 0 and 29 February 2024 (day 60) is row 59.
    static QString Cell(TDlgFeiertagGeburtstag& dlg, const QDate& date, int column)
    {
        return dlg.sg->item(date.dayOfYear() - 1, column)->text();
    }
    // Sets the item text directly, as if an edit had already been committed; no editor is opened.
    static void Type(TDlgFeiertagGeburtstag& dlg, const QDate& date, int column, const QString& text)
    {
        dlg.sg->item(date.dayOfYear() - 1, column)->setText(text);
    }
    static QString TextOf(const TKalenderTageListe& list, const QDate& date)
    {
        QString text;
        return list.TextOfDate(date, text) ? text : QStringLiteral("<none>");
    }
};

} // namespace

// rowCount() excludes the header, so 366 days give 367 and 365 days give 366; 1900 is not a leap
// year (a century not divisible by 400), 2000 is.
TEST_F(DlgFeiertagGeburtstagTest, OneRowPerDayOfTheYear)
{
    const struct {
        int Year;
        int Rows; // header included
    } cases[] = {{2024, 367}, {2023, 366}, {2000, 367}, {1900, 366}};
    for (const auto& c : cases) {
        auto dlg = Open(1, c.Year);
        EXPECT_EQ(dlg->sg->rowCount() + 1, c.Rows) << c.Year;
        EXPECT_EQ(dlg->sg->columnCount(), 3);
        EXPECT_EQ(dlg->sg->item(0, 0)->text(), QStringLiteral("01.01.%1").arg(c.Year));
        EXPECT_EQ(dlg->sg->item(dlg->sg->rowCount() - 1, 0)->text(), QStringLiteral("31.12.%1").arg(c.Year));
    }
    // 31 January days + 29 = row 59, the leap day of 2024.
    auto dlg = Open(3, 2024);
    EXPECT_EQ(dlg->sg->item(59, 0)->text(), QStringLiteral("29.02.2024"));
    EXPECT_EQ(dlg->sg->horizontalHeaderItem(0)->text(), QStringLiteral("Datum"));
    EXPECT_EQ(dlg->sg->horizontalHeaderItem(1)->text(), QStringLiteral("Feiertage"));
    EXPECT_EQ(dlg->sg->horizontalHeaderItem(2)->text(), QStringLiteral("Geburtstage"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Feiertage und Geburtstage"));
}

TEST_F(DlgFeiertagGeburtstagTest, CursorStartsAtTheMonthAndDatesAreNotEditable)
{
    auto dlg = Open(3, 2024);
    // January and February 2024 fill rows 0..59 (31 + 29 days), so 1 March is row 60.
    EXPECT_EQ(dlg->sg->currentRow(), 60); // 1 March of a leap year
    EXPECT_EQ(dlg->sg->currentColumn(), 1);
    EXPECT_FALSE(dlg->sg->item(60, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(dlg->sg->item(60, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(dlg->sg->item(60, 2)->flags() & Qt::ItemIsEditable);
    // Asking for the date column still leaves column 1 current: the date column never becomes the
    // current column.
    dlg->sg->setCurrentCell(10, 0);
    EXPECT_EQ(dlg->sg->currentColumn(), 1);
    EXPECT_EQ(dlg->sg->currentRow(), 10);
}

TEST_F(DlgFeiertagGeburtstagTest, ShowsTheEntriesOfItsYearOnly)
{
    Feiertage.Add(QStringLiteral("Neujahr"), kSep, QDate(2024, 1, 1));
    // The 2025 Neujahr must not appear in the 2024 grid.
    Feiertage.Add(QStringLiteral("Neujahr"), kSep, QDate(2025, 1, 1));
    Geburtstage.Add(QStringLiteral("Anna, Bernd"), kSep, QDate(2024, 12, 31));
    auto dlg = Open(1, 2024);
    EXPECT_EQ(Cell(*dlg, QDate(2024, 1, 1), 1), QStringLiteral("Neujahr"));
    EXPECT_EQ(Cell(*dlg, QDate(2024, 12, 31), 2), QStringLiteral("Anna, Bernd"));
    EXPECT_EQ(Cell(*dlg, QDate(2024, 12, 31), 1), QString());
    // Counts non-empty holiday and birthday cells over all rows; exactly the two 2024 entries may
    // show.
    int filled = 0;
    for (int row = 0; row < dlg->sg->rowCount(); ++row)
        filled += !dlg->sg->item(row, 1)->text().isEmpty() + !dlg->sg->item(row, 2)->text().isEmpty();
    EXPECT_EQ(filled, 2);
}

// Replaced, deleted and new cells are written back, a whitespace-only cell stores nothing, and the
// 2023 holiday outside the grid stays.
TEST_F(DlgFeiertagGeburtstagTest, OkStoresTheCellsOfTheYearAsTyped)
{
    Feiertage.Add(QStringLiteral("Alt"), kSep, QDate(2024, 5, 1));
    Feiertage.Add(QStringLiteral("Anderes Jahr"), kSep, QDate(2023, 5, 1));
    Geburtstage.Add(QStringLiteral("Clara"), kSep, QDate(2024, 8, 8));
    auto dlg = Open(5, 2024);
    Type(*dlg, QDate(2024, 5, 1), 1, QStringLiteral("Neu"));
    Type(*dlg, QDate(2024, 8, 8), 2, QString());                        // deleted
    Type(*dlg, QDate(2024, 2, 29), 2, QStringLiteral("Anna; Bernd"));   // two names, one cell
    Type(*dlg, QDate(2024, 3, 3), 2, QStringLiteral("   "));            // nothing to store
    dlg->BtnOK->click();

    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Several cells changed, yet the callback ran once.
    EXPECT_EQ(Modified, 1);
    EXPECT_EQ(TextOf(Feiertage, QDate(2024, 5, 1)), QStringLiteral("Neu"));
    EXPECT_EQ(TextOf(Feiertage, QDate(2023, 5, 1)), QStringLiteral("Anderes Jahr"));
    // Neu for 2024 plus the untouched 2023 entry.
    EXPECT_EQ(Feiertage.Count(), 2);
    // Clara is gone, Anna; Bernd was added and the "   " cell was not stored.
    ASSERT_EQ(Geburtstage.Count(), 1);
    EXPECT_EQ(TextOf(Geburtstage, QDate(2024, 2, 29)), QStringLiteral("Anna; Bernd"));
}

TEST_F(DlgFeiertagGeburtstagTest, OkWithoutChangesLeavesTheDocumentUnmodified)
{
    Feiertage.Add(QStringLiteral("Neujahr"), kSep, QDate(2024, 1, 1));
    auto dlg = Open(1, 2024);
    dlg->BtnOK->click();
    // No cell was changed, so OK does not call the callback.
    EXPECT_EQ(Modified, 0);
    EXPECT_EQ(TextOf(Feiertage, QDate(2024, 1, 1)), QStringLiteral("Neujahr"));
}

TEST_F(DlgFeiertagGeburtstagTest, TwoStoredEntriesOfOneDateSurviveOk)
{
    // Lists read from a file are taken as stored, which may put two entries
    // on one date; the cell shows both and OK keeps both texts.
    QByteArray bytes;
    {
        // Writes a file section "G" holding an entry count of 2 and two items, G/Item0 and
        // G/Item1, with the same date but different texts.
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadWrite);
        TMemoryDataFile f(stream);
        f.WriteInteger(QStringLiteral("G"), QStringLiteral("Anzahl"), 2);
        for (int i = 0; i < 2; ++i) {
            const QString item = QStringLiteral("G/Item%1").arg(i);
            f.WriteDateTime(item, QStringLiteral("Datum"), QDateTime(QDate(2024, 4, 4), QTime(0, 0)));
            f.WriteString(item, QStringLiteral("Text"), i ? QStringLiteral("Bernd") : QStringLiteral("Anna"));
        }
    }
    {
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        TMemoryDataFile f(stream);
        // Reading back keeps both items, as the count check below shows.
        Geburtstage.ReadFromFile(f, QStringLiteral("G"));
    }
    ASSERT_EQ(Geburtstage.Count(), 2);
    auto dlg = Open(4, 2024);
    // The cell joins both texts of the date with ", ".
    EXPECT_EQ(Cell(*dlg, QDate(2024, 4, 4), 2), QStringLiteral("Anna, Bernd"));
    dlg->BtnOK->click();
    // After OK the two entries have become one entry whose text is the joined cell.
    ASSERT_EQ(Geburtstage.Count(), 1);
    EXPECT_EQ(TextOf(Geburtstage, QDate(2024, 4, 4)), QStringLiteral("Anna, Bernd"));
}

TEST_F(DlgFeiertagGeburtstagTest, CalculatedHolidaysReplaceOnlyTheirYearAndOnlyOnOk)
{
    Feiertage.Add(QStringLiteral("Silvester 2024"), kSep, QDate(2024, 12, 31));
    Feiertage.Add(QStringLiteral("Eigener Feiertag"), kSep, QDate(2025, 2, 14));
    Geburtstage.Add(QStringLiteral("Anna"), kSep, QDate(2025, 4, 20));

    // First pass cancels, second accepts; Modified is shared by both passes, so the second still
    // expects exactly 1.
    for (bool ok : {false, true}) {
        auto dlg = Open(4, 2025);
        ASSERT_FALSE(dlg->BtnFeiertageBerechnen->isHidden());
        // The list the program has always filled in stays one choice.
        ASSERT_TRUE(dlg->SelectRegion(QStringLiteral("DE-ALL")));
        // Clears earlier prompts so that only the calculation's own message is counted.
        Env.Prompts().Questions.clear();
        dlg->BtnFeiertageBerechnen->click();
        ASSERT_EQ(Env.Prompts().Questions.size(), 1u);
        EXPECT_EQ(Env.Prompts().Questions[0].Text,
                  QStringLiteral("Die Feiertage für Deutschland (bundesweit, alle Tage) wurden eingetragen."));
        EXPECT_EQ(Env.Prompts().Questions[0].Type, TMsgDlgType::Information);
        // The column shows the calculation, the list is not touched yet.
        EXPECT_EQ(Cell(*dlg, QDate(2025, 4, 20), 1), QStringLiteral("Ostersonntag"));
        // The own 2025 holiday vanishes from the column: the calculation replaces the whole
        // holiday column of the year.
        EXPECT_EQ(Cell(*dlg, QDate(2025, 2, 14), 1), QString());
        EXPECT_EQ(Cell(*dlg, QDate(2025, 4, 20), 2), QStringLiteral("Anna"));
        // Until OK the list still holds only its two entries.
        EXPECT_EQ(Feiertage.Count(), 2);
        if (!ok) {
            dlg->BtnAbbrechen->click();
            EXPECT_EQ(dlg->result(), QDialog::Rejected);
            EXPECT_EQ(Feiertage.Count(), 2);
            EXPECT_EQ(Modified, 0);
            continue;
        }
        // The user removes one holiday that does not apply to his state.
        Type(*dlg, QDate(2025, 1, 6), 1, QString());
        dlg->BtnOK->click();
        EXPECT_EQ(Modified, 1);
        // The other-year Silvester 2024 plus 21 entries of 2025 that remain after 6 January was
        // cleared.
        EXPECT_EQ(Feiertage.Count(), 1 + 21);
        EXPECT_EQ(TextOf(Feiertage, QDate(2024, 12, 31)), QStringLiteral("Silvester 2024"));
        // The own 2025 holiday is gone because OK stores the holiday column exactly as shown.
        EXPECT_EQ(TextOf(Feiertage, QDate(2025, 2, 14)), QStringLiteral("<none>"));
        EXPECT_EQ(TextOf(Feiertage, QDate(2025, 1, 6)), QStringLiteral("<none>"));
        EXPECT_EQ(TextOf(Feiertage, QDate(2025, 11, 19)), QStringLiteral("Buß- und Bettag"));
        // The birthday list is unaffected by the calculation.
        EXPECT_EQ(TextOf(Geburtstage, QDate(2025, 4, 20)), QStringLiteral("Anna"));
    }
}

TEST_F(DlgFeiertagGeburtstagTest, EnglishInterfaceCalculatesTheChosenRegion)
{
    TLocalizer& loc = Env.Services().Localizer();
    loc.SetEnabledLanguages(0x21F);
    // Language 1 yields the English texts checked below.
    loc.SwitchLanguage(1);
    auto dlg = Open(1, 2025);
    EXPECT_FALSE(dlg->BtnFeiertageBerechnen->isHidden());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Holidays and birthdays"));
    EXPECT_EQ(dlg->BtnAbbrechen->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dlg->sg->horizontalHeaderItem(1)->text(), QStringLiteral("Holidays"));
    EXPECT_EQ(dlg->CbBesondereTage->text(), QStringLiteral("Include notable days"));

    ASSERT_TRUE(dlg->SelectRegion(QStringLiteral("AT-7")));
    EXPECT_EQ(dlg->CbLand->currentText(), QStringLiteral("Austria"));
    EXPECT_EQ(dlg->CbRegion->currentText(), QStringLiteral("Tyrol"));
    EXPECT_EQ(dlg->CbRegion->itemText(0), QStringLiteral("(whole country)"));
    // The first entry is the whole country, followed by nine parts.
    EXPECT_EQ(dlg->CbRegion->count(), 1 + 9);
    dlg->BtnFeiertageBerechnen->click();
    ASSERT_EQ(Env.Prompts().Questions.size(), 1u);
    EXPECT_EQ(Env.Prompts().Questions[0].Text, QStringLiteral("The holidays of Austria – Tyrol have been entered."));
    EXPECT_EQ(Cell(*dlg, QDate(2025, 1, 6), 1), QStringLiteral("Epiphany"));
    EXPECT_EQ(Cell(*dlg, QDate(2025, 10, 26), 1), QStringLiteral("Austrian National Day"));
    EXPECT_EQ(Cell(*dlg, QDate(2025, 12, 24), 1), QString()); // notable, not asked for

    // Switching the language renames the regions and keeps the choice.
    loc.SwitchLanguage(0);
    // The region code stays as chosen while the visible names are translated.
    EXPECT_EQ(dlg->SelectedRegion(), QStringLiteral("AT-7"));
    EXPECT_EQ(dlg->CbLand->currentText(), QStringLiteral("Österreich"));
    EXPECT_EQ(dlg->CbRegion->itemText(0), QStringLiteral("(ganzes Land)"));
    // The grid headers are retranslated too.
    EXPECT_EQ(dlg->sg->horizontalHeaderItem(2)->text(), QStringLiteral("Geburtstage"));
}

TEST_F(DlgFeiertagGeburtstagTest, ChoiceIsRememberedAndNotableDaysComeWithTheCheckBox)
{
    const QLocale saved;
    // The C locale names no country, so the dialog's default cannot come from the system locale;
    // it is restored right after construction, which is where the default is picked.
    QLocale::setDefault(QLocale::c());
    {
        auto dlg = Open(3, 2025);
        QLocale::setDefault(saved);
        // Nothing chosen before: the country of the interface language, as
        // the C locale names no country.
        EXPECT_EQ(dlg->SelectedRegion(), QStringLiteral("DE"));
        EXPECT_FALSE(dlg->CbBesondereTage->isChecked());
        ASSERT_TRUE(dlg->SelectRegion(QStringLiteral("IT")));
        // A country without parts leaves the region box disabled.
        EXPECT_FALSE(dlg->CbRegion->isEnabled()); // a country without parts
        ASSERT_TRUE(dlg->SelectRegion(QStringLiteral("AT-7")));
        // An unknown code returns false and keeps the previous choice.
        EXPECT_FALSE(dlg->SelectRegion(QStringLiteral("XX")));
        EXPECT_EQ(dlg->SelectedRegion(), QStringLiteral("AT-7"));
        dlg->BtnFeiertageBerechnen->click();
        // 19 March stays empty while notable days are not asked for.
        EXPECT_EQ(Cell(*dlg, QDate(2025, 3, 19), 1), QString());
        dlg->CbBesondereTage->setChecked(true);
        dlg->BtnFeiertageBerechnen->click();
        EXPECT_EQ(Cell(*dlg, QDate(2025, 3, 19), 1), QStringLiteral("Josefstag"));
        EXPECT_EQ(Cell(*dlg, QDate(2025, 12, 24), 1), QStringLiteral("Heiligabend"));
        // Cancel, yet the region and check box are still remembered by the next dialog, while the
        // list stays empty.
        dlg->BtnAbbrechen->click();
    }
    auto again = Open(3, 2026);
    EXPECT_EQ(again->SelectedRegion(), QStringLiteral("AT-7"));
    EXPECT_TRUE(again->CbBesondereTage->isChecked());
    EXPECT_EQ(Feiertage.Count(), 0);
}

TEST_F(DlgFeiertagGeburtstagTest, YearWithoutEasterRuleComputesNothing)
{
    // An entry of its own in a year the calculation rejects.
    Feiertage.Add(QStringLiteral("Eigener"), kSep, QDate(1500, 1, 1));
    auto dlg = Open(1, 1500);
    dlg->BtnFeiertageBerechnen->click();
    ASSERT_EQ(Env.Prompts().Questions.size(), 1u);
    EXPECT_EQ(Env.Prompts().Questions[0].Text,
              QStringLiteral("Für das Jahr 1500 können keine Feiertage berechnet werden."));
    EXPECT_EQ(Env.Prompts().Questions[0].Type, TMsgDlgType::Warning);
    // After the warning the holiday column keeps its old text.
    EXPECT_EQ(Cell(*dlg, QDate(1500, 1, 1), 1), QStringLiteral("Eigener"));
}

TEST_F(DlgFeiertagGeburtstagTest, OkTakesTheTextOfAnOpenEditor)
{
    auto dlg = Open(6, 2024);
    // The dialog must be shown so that editItem can open an in-place editor.
    dlg->show();
    QTableWidgetItem* cell = dlg->sg->item(QDate(2024, 6, 1).dayOfYear() - 1, 2);
    dlg->sg->setCurrentItem(cell);
    dlg->sg->editItem(cell);
    // The only QLineEdit child of the grid is the open editor; its text has not been committed
    // when OK is clicked.
    auto* editor = dlg->sg->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Clara"));
    dlg->BtnOK->click();
    EXPECT_EQ(TextOf(Geburtstage, QDate(2024, 6, 1)), QStringLiteral("Clara"));
}

TEST_F(DlgFeiertagGeburtstagTest, HolidayAndBirthdayColumnsShareTheGridWhenShownAndResized)
{
    auto dlg = Open(1, 2025);
    // 0 stands for the first show, 900 for a later resize; both must share the width the same way.
    for (int width : {0, 900}) {
        if (width)
            dlg->resize(width, 600);
        else
            dlg->show();
        // Lets the pending show and resize events run before the widths are read.
        QApplication::processEvents();
        // Width left after the date column, split with integer division: a rest of 801 gives 400
        // to each column.
        const int rest = dlg->sg->viewport()->width() - dlg->sg->columnWidth(0);
        EXPECT_EQ(dlg->sg->columnWidth(1), rest / 2) << width;
        EXPECT_EQ(dlg->sg->columnWidth(2), rest / 2) << width;
        // Guards against both columns collapsing to a tiny width.
        EXPECT_GT(dlg->sg->columnWidth(1), 100) << width;
    }
}
