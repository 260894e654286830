// The print command from the main window's point of view: dialog, copies,
// the PDF file, the progress window and its cancel button.
#include "../PrintFakes.h"
#include "ScriptedPrintDialogs.h"

#include "printing/PrintTargets.h"
#include "printing/PrinterSupport.h"
#include "printing/ui/DlgDruckAbbrechen.h"
#include "printing/ui/VQDruckDlg.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// The item data of the PDF target in the printer combo box.
const QString kPdf = QString::fromLatin1(TPrintTargets::PdfName);

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    // An unreadable file gives an empty array, so a comparison fails instead of the test stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PrintCommandTest : public ::testing::Test {
protected:
    PrintCommandTest()
    {
        auto backend = std::make_unique<TFakeBackend>();
        Backend = backend.get();
        // TPrintTargets adds the PDF target to the fake's printers, so the dialog lists both. The
        // raw pointer keeps access to what the fake receives.
        Support = std::make_unique<TPrinterSupport>(std::make_unique<TPrintTargets>(std::move(backend)));
        Doc.DocType = 0;
        Doc.PrintSetting = 9;
        Doc.PicturesHaveShadows = false;
        // Three pages, each with one coloured frame, give the ranges and copy counts below
        // something to print.
        for (int i = 0; i < 3; ++i)
            ColourFrame(AddPage(Doc), 50, 50, 40, 40, QColor(220, 30, 30));
    }

    // The dialog answered with OK after choosing the printer (by its
    // listed name), the range and the copies.
    void Answer(const QString& printer, int copies, const QString& from = QString(),
                const QString& to = QString())
    {
        // OpenedWith records the printer the dialog opened with, before the script changes it. An
        // empty printer keeps that choice, and the range is typed only when from is given.
        Dialogs.Script = [=, this](QDialog& d) {
            auto& dlg = dynamic_cast<TVQDruckDlg&>(d);
            OpenedWith = dlg.cbDrucker->currentData().toString();
            if (!printer.isEmpty())
                dlg.SelectPrinterAt(dlg.cbDrucker->findData(printer));
            if (!from.isEmpty()) {
                Type(dlg.edVon, from);
                Type(dlg.edBis, to);
            }
            dlg.edAnzahl->setValue(copies);
            dlg.BtnOK->click();
            return dlg.result();
        };
    }

    // Writes the bytes to a temporary file and returns its path, for tests that need an existing
    // target.
    QString Existing(const QString& name, const QByteArray& bytes)
    {
        const QString file = Svc.TempPath(name);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return file;
    }

    TTestServices Svc;
    // Several tests end by checking that Tmp is empty, so the job must leave no temporary files
    // behind.
    TJobTempDir Tmp;
    TFakeBackend* Backend = nullptr;
    std::unique_ptr<TPrinterSupport> Support;
    TScriptedDialogs Dialogs;
    TFBDocument Doc;
    QString OpenedWith;
};

// Pages 2 to 3 printed twice give 4 pages in one file. The suggested name swaps the document's
// extension for .pdf, an answer without an extension gets .pdf added, and nothing reaches the
// backend.
TEST_F(PrintCommandTest, TwoCopiesIntoAPdfFilePrintTheRangeTwiceInOneFile)
{
    Doc.FileName = QStringLiteral("/fotos/urlaub.tpb");
    const QString album = Svc.TempPath(QStringLiteral("album"));
    Dialogs.PdfAnswer = album;
    Answer(kPdf, 2, QStringLiteral("2"), QStringLiteral("3"));
    ASSERT_EQ(RunPrintCommand(nullptr, Doc, &Dialogs, Support.get()), TPrintResult::Printed);
    EXPECT_EQ(Dialogs.PdfAsked, 1);
    EXPECT_EQ(Dialogs.PdfFilter, QStringLiteral("PDF-Dateien (*.pdf)"));
    EXPECT_EQ(Dialogs.PdfSuggestion, QStringLiteral("/fotos/urlaub.pdf"));
    const QByteArray pdf = ReadAll(album + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(PdfPageCount(pdf), 4);
    EXPECT_TRUE(Backend->Submitted.empty());
    EXPECT_TRUE(Tmp.Empty());
}

TEST_F(PrintCommandTest, APrinterThatMakesCopiesGetsOneJobAskingForThem)
{
    // With a printer that makes up to 99 copies, 2 copies go as one three-page job with Copies 2,
    // not as repeated pages in the PDF.
    Backend->Caps.MaxCopies = 99;
    Answer(QStringLiteral("Office"), 2);
    ASSERT_EQ(RunPrintCommand(nullptr, Doc, &Dialogs, Support.get()), TPrintResult::Printed);
    ASSERT_EQ(Backend->Submitted.size(), 1u);
    EXPECT_EQ(Backend->Submitted[0].Ticket.Copies, 2);
    EXPECT_EQ(PdfPageCount(Backend->Submitted[0].Pdf), 3);
    EXPECT_EQ(Dialogs.PdfAsked, 0);
}

TEST_F(PrintCommandTest, CancelledFileDialogKeepsThePrintDialogOpen)
{
    int refused = 0;
    // PdfAnswer is left unset, so the file dialog is cancelled and OK does not accept. refused
    // becomes 1, and Abbrechen then closes the dialog so the command reports DialogCancelled.
    Dialogs.Script = [&](QDialog& d) {
        auto& dlg = dynamic_cast<TVQDruckDlg&>(d);
        dlg.SelectPrinterAt(dlg.cbDrucker->findData(kPdf));
        dlg.BtnOK->click();
        refused += dlg.result() != QDialog::Accepted;
        dlg.BtnAbbrechen->click();
        return dlg.result();
    };
    EXPECT_EQ(RunPrintCommand(nullptr, Doc, &Dialogs, Support.get()), TPrintResult::DialogCancelled);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(Dialogs.PdfAsked, 1);
    EXPECT_TRUE(Tmp.Empty());
}

TEST_F(PrintCommandTest, AbbrechenStopsTheJobLeavesTheFileAndFreesTheWindow)
{
    const QString target = Existing(QStringLiteral("album.pdf"), "%PDF-1.4 old");
    Dialogs.PdfAnswer = target;
    Answer(kPdf, 1);
    QWidget owner;
    owner.show();
    bool disabledMeanwhile = false;
    // Both flags start opposite to the expected result, so the checks fail if the watcher never
    // reaches the second page.
    bool closedMeanwhile = true;
    int windows = 0;
    // A zero-interval timer fires whenever the event loop runs during printing, which lets the
    // test act while the progress window is up.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<TDlgDruckAbbrechen*>(w);
            if (!progress || !progress->isVisible())
                continue;
            ++windows;
            // Acting on the second of three pages leaves pages still to print; the Cancelled check
            // keeps later ticks from clicking again.
            if (progress->lText->text() == QStringLiteral("Drucke Seite 2 von 3") && !progress->Cancelled) {
                disabledMeanwhile = !owner.isEnabled();
                // Closing the owner must be refused while it waits for the job.
                closedMeanwhile = owner.close();
                progress->cmdAbbrechen->click();
            }
        }
    });
    watch.start();
    EXPECT_EQ(RunPrintCommand(&owner, Doc, &Dialogs, Support.get()), TPrintResult::Cancelled);
    watch.stop();
    EXPECT_GT(windows, 0);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_FALSE(closedMeanwhile);
    // The cancelled job must not overwrite the existing file.
    EXPECT_EQ(ReadAll(target), QByteArray("%PDF-1.4 old"));
    EXPECT_TRUE(Tmp.Empty());
    EXPECT_TRUE(owner.isEnabled());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TDlgDruckAbbrechen*>(w), nullptr);
    // The window closes again once the job has gone.
    EXPECT_TRUE(owner.close());
}

TEST_F(PrintCommandTest, AFailingPrinterSubmitsNothingAndShowsTheError)
{
    // Submission fails with this text, which must reach the user as an error prompt. Nothing is
    // submitted, and the owner is enabled again.
    Backend->SubmitError = QStringLiteral("Papierstau");
    Answer(QStringLiteral("Office"), 1);
    QWidget owner;
    EXPECT_EQ(RunPrintCommand(&owner, Doc, &Dialogs, Support.get()), TPrintResult::Failed);
    EXPECT_TRUE(Backend->Submitted.empty());
    ASSERT_FALSE(Svc.Prompts().Questions.empty());
    EXPECT_EQ(Svc.Prompts().Questions.back().Text, QStringLiteral("Papierstau"));
    EXPECT_EQ(Svc.Prompts().Questions.back().Type, TMsgDlgType::Error);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(Tmp.Empty());
}

TEST_F(PrintCommandTest, PrinterSetupChoosesWherePrintsWithoutStoredSettingsStart)
{
    // Choosing Foto/2 in the printer setup decides where the dialog opens only while no printer is
    // stored from an earlier print.
    const auto setUpFoto = [this] {
        Dialogs.Script = [](QDialog& d) {
            auto& dlg = dynamic_cast<TVQDruckDlg&>(d);
            dlg.SelectPrinterAt(dlg.cbDrucker->findData(QStringLiteral("Foto/2")));
            dlg.BtnOK->click();
            return dlg.result();
        };
        return RunPrinterSetup(nullptr, &Dialogs, Support.get());
    };
    ASSERT_TRUE(setUpFoto());
    Answer(QStringLiteral("Office"), 1);
    ASSERT_EQ(RunPrintCommand(nullptr, Doc, &Dialogs, Support.get()), TPrintResult::Printed);
    EXPECT_EQ(OpenedWith, QStringLiteral("Foto/2"));

    // This product now has Office stored: the set-up no longer decides.
    ASSERT_TRUE(setUpFoto());
    // An empty printer keeps whatever the dialog opened with, as recorded in OpenedWith.
    Answer(QString(), 1);
    ASSERT_EQ(RunPrintCommand(nullptr, Doc, &Dialogs, Support.get()), TPrintResult::Printed);
    EXPECT_EQ(OpenedWith, QStringLiteral("Office"));
}

} // namespace
