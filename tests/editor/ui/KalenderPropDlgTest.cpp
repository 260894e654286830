// The calendar settings dialog as the user meets it: what it shows of a
// calendar, its four ways out, an unreadable field, the colour buttons'
// "no colour" and the holiday dialog opened from it.

#include "editor/ui/KalenderPropDlg.h"

#include "calendar/Kalender.h"
#include "calendar/KalenderBesondereTage.h"
#include "controls/ui/ColorButton.h"
#include "controls/ui/FontNameCombo.h"
#include "controls/ui/NumberEdit.h"
#include "editor/Multicaster.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "model/ZadoveroDocumentHelper.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture for the calendar dialog tests. ApplyProductSetup must succeed; it yields twelve pages
// whose calendars show months 1 to 12. Modified is reset so only the dialog's changes count. Each
// ElementChanged is stored as a sender and an element in two parallel vectors.
class KalenderPropDlgTest : public testing::Test {
public:
    KalenderPropDlgTest()
    {
        GetUndoManager().Clear();
        EXPECT_TRUE(ApplyProductSetup(Doc, 61, 12, 2025));
        Doc.Modified = false;
        TMulticaster::TReceiver r;
        r.ElementChanged = [this](const void* sender, TFBElement* e, TFBPage*) {
            Senders.push_back(sender);
            Reports.push_back(e);
        };
        Caster.Connect(&Reports, r);
    }
    ~KalenderPropDlgTest() override { GetUndoManager().Clear(); }

    TFBKalenderElement* Calendar(int page)
    {
        // Precondition: the page's first calendar-list entry is a calendar element, as the setup
        // makes it.
        return static_cast<TFBKalenderElement*>(Doc.Pages.Items(page)->Kalenderlist.Items(0));
    }
    TKalenderData& Data(int page) { return Calendar(page)->KalenderData(); }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    std::vector<const void*> Senders;
    std::vector<TFBElement*> Reports;
};

TEST_F(KalenderPropDlgTest, ShowsTheCalendarOnFourTabs)
{
    TKalenderData& d = Data(2);
    d.FontHeight = 33.333f;
    d.MonatJahrFontHeight = 50.5f;
    // FTextAlign 6 is shown as the third horizontal and the second vertical alignment button.
    d.FTextAlign = 6;
    d.Color = RGBColor(1, 0, 0);
    d.ColorZeilen = clNoColor;
    d.MonatJahrFont.Style = TFontStyle::Bold;
    d.MonatJahrFont.Name = QStringLiteral("Kein Font Installiert");
    d.ShowMonatJahrOnBottom = true;
    TKalenderPropDlg dlg(*Calendar(2), &Caster);

    ASSERT_EQ(dlg.pcKalender->count(), 4);
    EXPECT_EQ(dlg.pcKalender->currentIndex(), 0);
    const QStringList tabs = {QStringLiteral("Kalender"), QStringLiteral("Wochentage"),
                              QStringLiteral("Monat und Jahr"), QStringLiteral("Feiertage und Geburtstage")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dlg.pcKalender->tabText(i), tabs[i]);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Kalendereigenschaften"));

    // Numbers appear with a decimal comma in the dialog's default language.
    EXPECT_EQ(dlg.edFontheight()->text(), QStringLiteral("33,333"));
    EXPECT_EQ(dlg.Fonts[ktMonatJahr].Height->text(), QStringLiteral("50,5"));
    EXPECT_TRUE(dlg.Fonts[ktTage].Horizontal[2]->isChecked());
    EXPECT_TRUE(dlg.Fonts[ktTage].Vertical[1]->isChecked());
    // The day font and the month-year font are separate, so only the second shows bold.
    EXPECT_FALSE(dlg.tbBtnFett()->isChecked());
    EXPECT_TRUE(dlg.Fonts[ktMonatJahr].Fett->isChecked());
    // A font that is not installed keeps its name in the combo.
    EXPECT_EQ(dlg.Fonts[ktMonatJahr].Name->FontName(), QStringLiteral("Kein Font Installiert"));
    EXPECT_TRUE(dlg.chMonatJahrUnten->isChecked());
    EXPECT_EQ(dlg.Colors[kfColor]->Color(), RGBColor(1, 0, 0));
    EXPECT_EQ(dlg.Colors[kfColorZeilen]->Color(), clNoColor);
    // Fills offer "no colour", font colours their default black.
    for (int k = 0; k < kfFarbeCount; ++k)
        EXPECT_EQ(dlg.Colors[std::size_t(k)]->DefaultColor(),
                  IsFillColor(TKalenderFarbe(k)) ? clNoColor : clBlack)
            << k;
    for (const auto& row : dlg.Abstaende)
        for (TFloatEdit* edit : row) {
            EXPECT_EQ(edit->Minimum(), -1000);
            EXPECT_EQ(edit->Maximum(), 100);
        }
}

TEST_F(KalenderPropDlgTest, OkAppliesAnUneditedDialogWithoutChangingAField)
{
    TKalenderData& d = Data(4);
    d.WochentagFontHeight = 12.345f;
    d.MonatJahrFont.Style = TFontStyle::Bold;
    d.ColorZellen = RGBColor(1, 0, 0);
    // Saved gives the document's stored bytes, so an equal result means no field changed.
    const QByteArray before = Saved(Doc);
    TKalenderPropDlg dlg(*Calendar(4), &Caster);
    dlg.show();
    dlg.BtnOK->click();
    EXPECT_EQ(dlg.result(), mrOk);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Saved(Doc), before);
    // Even an unedited OK marks the document, pushes one record and reports the calendar once,
    // with the dialog as sender.
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(GetUndoManager().Count(), 1);
    ASSERT_EQ(Reports, std::vector<TFBElement*>({Calendar(4)}));
    EXPECT_EQ(Senders[0], &dlg);
}

TEST_F(KalenderPropDlgTest, ApplyThenCancelKeepsTheChangeAndReportsAbort)
{
    TKalenderPropDlg dlg(*Calendar(0), &Caster);
    dlg.show();
    dlg.Groessen[kgMonatJahrSize]->setText(QStringLiteral("22,5"));
    dlg.Colors[kfColorZeilen]->SetColor(RGBColor(1, 0, 0));
    dlg.Fonts[ktSondertage].Kursiv->click();
    // Apply writes all three edits and keeps the dialog open.
    dlg.BtnUebernehmen->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FLOAT_EQ(Data(0).MonatJahrSize, 22.5f);
    EXPECT_EQ(Data(0).ColorZeilen, RGBColor(1, 0, 0));
    EXPECT_TRUE(Data(0).SondertagFont.Style.testFlag(TFontStyle::Italic));
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(GetUndoManager().Count(), 1);

    dlg.BtnAbbrechen->click();
    // Cancelling after an apply gives mrAbort, and the applied size stays.
    EXPECT_EQ(dlg.result(), mrAbort);
    EXPECT_FLOAT_EQ(Data(0).MonatJahrSize, 22.5f);

    // Without an apply before, cancelling is a plain cancel.
    TKalenderPropDlg other(*Calendar(1), &Caster);
    other.show();
    other.Groessen[kgMonatJahrSize]->setText(QStringLiteral("40"));
    other.reject(); // Esc and the window's close button
    EXPECT_EQ(other.result(), mrCancel);
    // reject without an apply gives mrCancel, and the typed 40 never reaches the data.
    EXPECT_NE(Data(1).MonatJahrSize, 40.0f);
}

TEST_F(KalenderPropDlgTest, AnEmptyFieldIsShownAndNothingChanges)
{
    TKalenderPropDlg dlg(*Calendar(3), &Caster);
    dlg.show();
    const QByteArray before = Saved(Doc);
    dlg.Colors[kfColor]->ChooseDefault(); // no colour
    // The cleared size lives on the Wochentage tab, which each failed attempt brings to the front.
    dlg.Groessen[kgWochentagSize]->clear();
    for (QPushButton* button : {dlg.BtnOK, dlg.BtnOKfuerAlle, dlg.BtnUebernehmen}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Questions is cleared on each pass, so the count of one belongs to the current button
        // alone.
        Svc.Prompts().Questions.clear();
        button->click();
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(Svc.Prompts().Questions.size(), 1u);
        EXPECT_EQ(Svc.Prompts().Questions[0].Text, QStringLiteral("'' ist kein gültiger Gleitkommawert."));
        EXPECT_EQ(dlg.pcKalender->currentWidget(), dlg.tsWochentage);
        // The colour chosen before the bad field is not applied either: nothing is written,
        // recorded, marked or reported.
        EXPECT_EQ(Saved(Doc), before);
        EXPECT_EQ(GetUndoManager().Count(), 0);
        EXPECT_FALSE(Doc.Modified);
        EXPECT_TRUE(Reports.empty());
    }

    // Corrected, the same dialog applies, the no-colour fill included.
    dlg.Groessen[kgWochentagSize]->setText(QStringLiteral("10"));
    // OK for all writes the settings into every one of the twelve calendars with a single undo
    // record and one report each. Each calendar keeps its own month (p + 1).
    dlg.BtnOKfuerAlle->click();
    EXPECT_EQ(dlg.result(), mrOk);
    for (int p = 0; p < 12; ++p) {
        EXPECT_EQ(Data(p).Color, clNoColor) << p;
        EXPECT_FLOAT_EQ(Data(p).WochentagSize, 10) << p;
        EXPECT_EQ(Data(p).Monat(), p + 1) << p;
    }
    EXPECT_EQ(GetUndoManager().Count(), 1);
    EXPECT_EQ(Reports.size(), 12u);
}

TEST_F(KalenderPropDlgTest, HolidaysChangedInsideStayAfterCancel)
{
    std::vector<std::pair<int, int>> opened;
    // The fourth argument replaces the holiday dialog. It records the month and year it was opened
    // for, adds a holiday on day 3 and signals a change through onModified.
    TKalenderPropDlg dlg(*Calendar(7), &Caster, nullptr,
                         [&opened](int month, int year, TKalenderTageListe& feiertage, TKalenderTageListe&,
                                   std::function<void()> onModified) {
                             opened.emplace_back(month, year);
                             feiertage.Add(QStringLiteral("Tag"), QStringLiteral(", "), QDate(year, month, 3));
                             onModified();
                             return int(mrOk);
                         });
    dlg.show();
    dlg.BtnFeiertageGeburtstage->click();
    dlg.BtnAbbrechen->click();
    // Page 7's calendar opens the holiday dialog for August 2025.
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{8, 2025}}));
    EXPECT_EQ(Doc.Feiertage.Count(), 1);
    EXPECT_TRUE(Doc.Modified);
    // The holiday lives in the document, not the calendar, so it survives the cancel. Every
    // calendar is reported and no undo record is left.
    EXPECT_EQ(Reports.size(), 12u);
    EXPECT_EQ(GetUndoManager().Count(), 0);
}

} // namespace
