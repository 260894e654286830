// The print dialog: printers, range, sheets, hint layout and cancel.
#include "../PrintFakes.h"
#include "ScriptedPrintDialogs.h"

#include "printing/PrintTargets.h"
#include "printing/PrinterSupport.h"
#include "printing/ui/Druckvorschau.h"
#include "printing/ui/VQDruckDlg.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// The name under which the PDF target appears, as the last entry of the printer list.
const QString kPdf = QString::fromLatin1(TPrintTargets::PdfName);

// Turns 0/1 literals into a page or sheet pattern; any nonzero value counts as true.
std::vector<bool> Bits(std::initializer_list<int> bits)
{
    std::vector<bool> out;
    for (int b : bits)
        out.push_back(b != 0);
    return out;
}

class PrintDialogTest : public ::testing::Test {
protected:
    PrintDialogTest()
    {
        auto backend = std::make_unique<TFakeBackend>();
        // Taken before the move: the fake stays owned through Support, so tests can edit its
        // destination list after the dialog has listed it.
        Backend = backend.get();
        Support = std::make_unique<TPrinterSupport>(std::make_unique<TPrintTargets>(std::move(backend)));
        // "Office" sits at index 1 of the dialog's list (Foto/2, Office, PDF), so tests switch
        // away with index 0 and back with index 1.
        Support->SelectPrinter(QStringLiteral("Office"));
    }

    // A book of `pages` pages, or single pages; the hint as the engine
    // would build it.
    TPrintDialogRequest Request(bool book, int pages, const QString& hint = QStringLiteral("Papier: A4"))
    {
        // The fixture's Doc persists for the whole test. Repeated requests reshape the same
        // document.
        if (book) {
            MakeA5Book(Doc);
        } else {
            Doc.DocType = 0;
            Doc.PrintSetting = 9;
        }
        // Only adds pages. A document already longer than `pages` keeps its extra pages, while the
        // range and the selection cover just `pages`.
        while (Doc.Pages.Count() < pages)
            AddPage(Doc);
        // One entry per page, all unchecked. The dialog reads and writes the selection through
        // SelectedPages.
        Pages.assign(std::size_t(pages), false);
        TPrintDialogRequest r;
        r.FirstPage = 1;
        r.LastPage = pages;
        r.SelectedPages = &Pages;
        r.Hint = hint;
        r.SettingsKey = PrintSettingKey(Doc.PrintSetting);
        r.Document = &Doc;
        // Books get the fold position button and the sheet selection. Single pages get the from-to
        // range instead.
        r.ShowFoldPosition = book;
        r.SheetSelection = book;
        return r;
    }

    std::unique_ptr<TVQDruckDlg> Dialog(const TPrintDialogRequest& request)
    {
        // SetRequest must come before Prepare, which lays the dialog out from the request. The
        // dialog keeps references to Support and Dialogs, both fixture members that outlive it.
        auto dlg = std::make_unique<TVQDruckDlg>(nullptr, *Support, Dialogs);
        dlg->SetRequest(request);
        dlg->Prepare();
        return dlg;
    }

    // The preview's boxes as 0/1.
    static std::vector<bool> Boxes(const TDruckvorschau& preview)
    {
        std::vector<bool> out;
        // One entry per preview checkbox, in the order of Checks.
        for (const QCheckBox* box : preview.Checks)
            out.push_back(box->isChecked());
        return out;
    }

    TTestServices Svc;
    // Non-owning.
    TFakeBackend* Backend = nullptr;
    std::unique_ptr<TPrinterSupport> Support;
    // Passed to every dialog, so the test decides the outcome of the preview and of the setup run
    // through Exec.
    TScriptedDialogs Dialogs;
    TFBDocument Doc;
    std::vector<bool> Pages;
};

TEST_F(PrintDialogTest, ListsThePrintersWithTheCurrentOneAndItsDetails)
{
    auto dlg = Dialog(Request(false, 3));
    // The two fake printers plus the PDF target, which comes last.
    ASSERT_EQ(dlg->cbDrucker->count(), 3);
    EXPECT_EQ(dlg->cbDrucker->itemText(0), QStringLiteral("Foto/2"));
    EXPECT_EQ(dlg->cbDrucker->itemText(2), kPdf);
    EXPECT_EQ(dlg->cbDrucker->currentText(), QStringLiteral("Office"));
    EXPECT_EQ(dlg->lblTyp->text(), QStringLiteral("Laser 5"));
    EXPECT_EQ(dlg->lblOrt->text(), QStringLiteral("B\u00fcro"));

    // Choosing another printer shows its details and brings its stored
    // fold shift.
    StoreShift(PrintSettingKey(Doc.PrintSetting), QStringLiteral("Foto/2"), 0.4f);
    dlg->SelectPrinterAt(0);
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Foto/2"));
    EXPECT_EQ(dlg->lblTyp->text(), QStringLiteral("Fotodrucker 2000"));
    EXPECT_EQ(dlg->lblOrt->text(), QStringLiteral("Flur"));
    EXPECT_EQ(dlg->lblKommentar->text(), QStringLiteral("Der gute"));
    EXPECT_FLOAT_EQ(dlg->Shift(), 0.4f);

    // A printer gone since the list was made: an error, and the list shows
    // what is there, with the printer still selected.
    Backend->Dests.erase(Backend->Dests.begin() + 1);
    dlg->SelectPrinterAt(1);
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Foto/2"));
    ASSERT_FALSE(Svc.Prompts().Questions.empty());
    EXPECT_EQ(Svc.Prompts().Questions.back().Type, TMsgDlgType::Error);
    EXPECT_EQ(dlg->cbDrucker->count(), 2);
    EXPECT_EQ(dlg->cbDrucker->currentText(), QStringLiteral("Foto/2"));

    // Without a printing system only the PDF entry, selected.
    TPrinterSupport alone(std::make_unique<TPrintTargets>(nullptr));
    TVQDruckDlg lonely(nullptr, alone, Dialogs);
    ASSERT_EQ(lonely.cbDrucker->count(), 1);
    EXPECT_EQ(lonely.cbDrucker->currentText(), kPdf);
}

TEST_F(PrintDialogTest, RangeModeDecidesWhichRangeControlsShow)
{
    // A fresh dialog for single pages, then one for a book built on the same fixture document.
    for (const bool book : {false, true}) {
        auto dlg = Dialog(Request(book, 10));
        // isVisibleTo is relative to the dialog, which is never shown, so plain isVisible would be
        // false for every widget.
        for (QWidget* w : std::initializer_list<QWidget*>{dlg->rbSeiten, dlg->edVon, dlg->edBis})
            EXPECT_EQ(w->isVisibleTo(dlg.get()), !book) << w->objectName().toStdString();
        for (QWidget* w : std::initializer_list<QWidget*>{dlg->rbSeitenauswahl, dlg->lblSeitenauswahl,
                                                          dlg->BtnSeitenauswahl})
            EXPECT_EQ(w->isVisibleTo(dlg.get()), book) << w->objectName().toStdString();
        EXPECT_EQ(dlg->rbSeiten->isEnabled(), !book);
        // The sheet choice sits where the from-to range would.
        EXPECT_EQ(dlg->rbSeitenauswahl->y(), dlg->rbSeiten->y());
        EXPECT_TRUE(dlg->rbAlle->isChecked());
        EXPECT_EQ(dlg->edAnzahl->value(), 1);
        EXPECT_EQ(dlg->edAnzahl->minimum(), 1);
        EXPECT_EQ(dlg->edAnzahl->maximum(), 1000);
    }
}

TEST_F(PrintDialogTest, TypingChoosesTheRangeAndOkRefusesWhatCannotPrint)
{
    // Typed from/to text, which field OK must refuse (if any), and the range stored on acceptance.
    // For example, "0"-"99" is clamped to pages 1-10, an empty start takes the end ("" to "4"
    // gives 4-4), and 5 after 3 faults edBis.
    const struct {
        const char* from;
        const char* to;
        int bad; // 0 none, 1 edVon, 2 edBis
        int first, last;
    } cases[] = {
        {"", "", 1, 0, 0},
        {"5", "3", 2, 0, 0},
        {"", "4", 0, 4, 4},
        {"3", "", 0, 3, 3},
        {"0", "99", 0, 1, 10},
        {"2", "7", 0, 2, 7},
    };
    // Each case gets a fresh request and dialog. Type sends key events, so the dialog's own
    // editing handling must switch to rbSeiten.
    for (const auto& c : cases) {
        const std::string label = std::string(c.from) + "-" + c.to;
        TPrintDialogRequest request = Request(false, 10);
        auto dlg = Dialog(request);
        Type(dlg->edVon, QString::fromLatin1(c.from));
        Type(dlg->edBis, QString::fromLatin1(c.to));
        EXPECT_TRUE(dlg->rbSeiten->isChecked()) << label;
        // Snapshot, so that each refused OK is shown to cost exactly one beep.
        const int beeps = Svc.Prompts().Beeps;
        dlg->BtnOK->click();
        if (c.bad) {
            QLineEdit* field = c.bad == 1 ? dlg->edVon : dlg->edBis;
            // A refused OK leaves the dialog open, puts focus in the faulty field and beeps once.
            EXPECT_NE(dlg->result(), QDialog::Accepted) << label;
            EXPECT_EQ(dlg->focusWidget(), field) << label;
            EXPECT_EQ(Svc.Prompts().Beeps, beeps + 1) << label;
            continue;
        }
        ASSERT_EQ(dlg->result(), QDialog::Accepted) << label;
        // Store copies the dialog's choice into the request. RangeMode 1 is the from-to range
        // here.
        dlg->Store(request);
        EXPECT_EQ(request.RangeMode, 1) << label;
        EXPECT_EQ(request.From, c.first) << label;
        EXPECT_EQ(request.To, c.last) << label;
    }
}

TEST_F(PrintDialogTest, EmptyHintHidesItsGroupAndShortensTheDialog)
{
    // The same four-page book, with a two-line hint and without one.
    auto with = Dialog(Request(true, 4, QStringLiteral("Papier: A4\nRandlosdruck")));
    auto without = Dialog(Request(true, 4, QString()));
    EXPECT_TRUE(with->gbInfo->isVisibleTo(with.get()));
    EXPECT_EQ(with->meInfo->toPlainText(), QStringLiteral("Papier: A4\nRandlosdruck"));
    EXPECT_TRUE(with->meInfo->font().bold());
    EXPECT_EQ(with->meInfo->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_FALSE(without->gbInfo->isVisibleTo(without.get()));
    // Full size of the dialog when the hint group is shown.
    EXPECT_EQ(with->height(), 422);
    EXPECT_EQ(with->width(), 509);
    // How far the range group sits below the hint group. Without a hint, the groups and buttons
    // below move up by this much and the dialog shrinks by it. For example, 80 pixels would give a
    // height of 342.
    const int distance = with->gbBereich->y() - with->gbInfo->y();
    EXPECT_EQ(without->height(), 422 - distance);
    // Pointers to members let one comparison run over several widgets of both dialogs.
    for (auto member : {&TVQDruckDlg::gbBereich, &TVQDruckDlg::gbAnzahl})
        EXPECT_EQ((without.get()->*member)->y(), (with.get()->*member)->y() - distance);
    for (auto member : {&TVQDruckDlg::BtnDruckposition, &TVQDruckDlg::BtnOK, &TVQDruckDlg::BtnAbbrechen})
        EXPECT_EQ((without.get()->*member)->y(), (with.get()->*member)->y() - distance);

    // The red frame shows exactly with its button, two pixels around it.
    for (TVQDruckDlg* dlg : {with.get(), without.get()}) {
        EXPECT_TRUE(dlg->shpDruckposition->isVisibleTo(dlg));
        // The whole rectangle is compared, so the frame must follow the button wherever the hint
        // group moved it.
        EXPECT_EQ(dlg->shpDruckposition->geometry(), dlg->BtnDruckposition->geometry().adjusted(-4, -4, 4, 4));
    }
    // Single pages have no fold position, so neither the button nor its frame is shown.
    auto single = Dialog(Request(false, 4));
    EXPECT_FALSE(single->BtnDruckposition->isVisibleTo(single.get()));
    EXPECT_FALSE(single->shpDruckposition->isVisibleTo(single.get()));
}

TEST_F(PrintDialogTest, CancelAfterAPrinterChangeRestoresTheFirstPrinterAndItsRecord)
{
    // Foto/2 gets a non-default record (600 dpi, glossy media), so the cancel has something
    // distinct to restore.
    ASSERT_TRUE(Support->SelectPrinter(QStringLiteral("Foto/2")));
    TDeviceSettings own = Support->DeviceSettings();
    own.Dpi = 600;
    own.SetOption(QStringLiteral("media-type"), QStringLiteral("photographic-glossy"));
    Support->SetDeviceSettings(own);

    auto dlg = Dialog(Request(false, 2));
    // Index 1 switches to "Office" while the dialog is open.
    dlg->SelectPrinterAt(1);
    ASSERT_EQ(Support->PrinterName(), QStringLiteral("Office"));
    // Cancel must restore both the printer and its device settings record as they were at opening.
    dlg->BtnAbbrechen->click();
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Foto/2"));
    EXPECT_EQ(Support->DeviceSettings(), own);

    // OK keeps the printer chosen.
    auto again = Dialog(Request(false, 2));
    again->SelectPrinterAt(1);
    again->BtnOK->click();
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Office"));
}

TEST_F(PrintDialogTest, ChosenSheetsBecomeWholeSpreadsAndTheLabel)
{
    TPrintDialogRequest request = Request(true, 10);
    // Pages 3 and 8 of ten pages are selected, which gives five sheets of two pages each. Page 3
    // lies on sheet 2 (pages 3-4) and page 8 on sheet 4 (pages 7-8), so the preview shows boxes 2
    // and 4 checked. After OK the selection becomes the whole sheets: pages 3, 4, 7 and 8.
    Pages = Bits({0, 0, 1, 0, 0, 0, 0, 1, 0, 0}); // pages 3 and 8
    auto dlg = Dialog(request);
    std::vector<bool> shown;
    // Records the boxes on entry, then re-enters the button handler while the preview runs, to
    // prove that no second preview opens.
    Dialogs.Script = [&](QDialog& d) {
        auto& preview = dynamic_cast<TDruckvorschau&>(d);
        shown = Boxes(preview);
        // Asked again while it runs: not a second preview.
        dlg->BtnSeitenauswahlClick();
        preview.BtnOK->click();
        return preview.result();
    };
    dlg->BtnSeitenauswahl->click();
    // A count of one shows that the nested click opened nothing.
    EXPECT_EQ(Dialogs.Execs, 1);
    EXPECT_EQ(shown, Bits({0, 1, 0, 1, 0}));
    EXPECT_EQ(Pages, Bits({0, 0, 1, 1, 0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(dlg->lblSeitenauswahl->text(), QStringLiteral("2,4"));
    EXPECT_TRUE(dlg->rbSeitenauswahl->isChecked());
    dlg->BtnOK->click();
    dlg->Store(request);
    // RangeMode 2 is the sheet selection.
    EXPECT_EQ(request.RangeMode, 2);

    // Every sheet unchecked: no label and "Alle".
    Dialogs.Script = [&](QDialog& d) {
        auto& preview = dynamic_cast<TDruckvorschau&>(d);
        for (QCheckBox* box : preview.Checks)
            box->setChecked(false);
        preview.BtnOK->click();
        return preview.result();
    };
    // Clicking the radio button opens the preview as the button does.
    dlg->rbSeitenauswahl->click();
    EXPECT_EQ(Dialogs.Execs, 2);
    EXPECT_EQ(dlg->lblSeitenauswahl->text(), QString());
    EXPECT_TRUE(dlg->rbAlle->isChecked());
    // Confirming with no sheet clears every page, not just the label.
    EXPECT_EQ(Pages, std::vector<bool>(10, false));
}

TEST_F(PrintDialogTest, CancelInThePreviewKeepsThePagesAndTheChoice)
{
    TPrintDialogRequest request = Request(true, 6);
    auto dlg = Dialog(request);
    // Checks sheet 2 of three, which covers pages 3-4.
    Dialogs.Script = [](QDialog& d) {
        auto& preview = dynamic_cast<TDruckvorschau&>(d);
        preview.Checks[1]->setChecked(true);
        preview.BtnOK->click();
        return preview.result();
    };
    dlg->BtnSeitenauswahl->click();
    ASSERT_EQ(Pages, Bits({0, 0, 1, 1, 0, 0}));
    // Checks sheet 1 but cancels, so nothing of this run may reach the pages or the label.
    Dialogs.Script = [](QDialog& d) {
        auto& preview = dynamic_cast<TDruckvorschau&>(d);
        preview.Checks[0]->setChecked(true);
        preview.BtnAbbrechen->click();
        return preview.result();
    };
    dlg->rbSeitenauswahl->click();
    EXPECT_EQ(Pages, Bits({0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(dlg->lblSeitenauswahl->text(), QStringLiteral("2"));
    EXPECT_TRUE(dlg->rbSeitenauswahl->isChecked());

    // Cancelled from "Alle": the radio button the click checked lets go.
    auto fresh = Dialog(Request(true, 6));
    // With no script, Exec cancels the preview without touching it.
    Dialogs.Script = nullptr;
    // The click checks rbSeitenauswahl before the preview opens, so a cancel must hand the check
    // back to rbAlle.
    fresh->rbSeitenauswahl->click();
    EXPECT_TRUE(fresh->rbAlle->isChecked());
}

TEST_F(PrintDialogTest, PrinterSetupShowsThePrinterGroupAlone)
{
    int shownHeight = 0;
    // Runs inside Exec, so it sees the setup dialog as shown: only the printer group, at a reduced
    // height.
    Dialogs.Script = [&](QDialog& d) {
        auto& dlg = dynamic_cast<TVQDruckDlg&>(d);
        EXPECT_FALSE(dlg.gbInfo->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.gbBereich->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.gbAnzahl->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.BtnDruckposition->isVisibleTo(&dlg));
        shownHeight = dlg.height();
        dlg.SelectPrinterAt(0);
        dlg.BtnOK->click();
        return dlg.result();
    };
    // True after OK. Printer setup never asks for a PDF file name.
    EXPECT_TRUE(RunPrinterSetup(nullptr, &Dialogs, Support.get()));
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Foto/2"));
    EXPECT_EQ(Dialogs.PdfAsked, 0);
    EXPECT_GT(shownHeight, 0);
    EXPECT_LT(shownHeight, 314);

    // Switches to "Office", then cancels. The result is false and the printer chosen by the first
    // run stays.
    Dialogs.Script = [](QDialog& d) {
        auto& dlg = dynamic_cast<TVQDruckDlg&>(d);
        dlg.SelectPrinterAt(1);
        dlg.BtnAbbrechen->click();
        return dlg.result();
    };
    EXPECT_FALSE(RunPrinterSetup(nullptr, &Dialogs, Support.get()));
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Foto/2"));
}

} // namespace
