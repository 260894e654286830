// The print dialog and command against the private print server.
#include "../PrintFakes.h"
#include "../ui/ScriptedPrintDialogs.h"
#include "PrintServerFixture.h"

#include "printing/CupsBackend.h"
#include "printing/PrintTargets.h"
#include "printing/PrinterSupport.h"
#include "printing/ui/Druckvorschau.h"
#include "printing/ui/VQDruckDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

using namespace printtest;

namespace {

std::unique_ptr<TPrinterSupport> ServerSupport()
{
    // TPrintTargets wraps the CUPS backend, so the dialog offers the server's queues together with
    // the PDF target, as the first test checks.
    return std::make_unique<TPrinterSupport>(std::make_unique<TPrintTargets>(std::make_unique<TCupsBackend>()));
}

TEST_F(PrintServerTest, DialogListsTheQueueWithMakeModelAndLocation)
{
    auto support = ServerSupport();
    TScriptedDialogs dialogs;
    TVQDruckDlg dlg(nullptr, *support, dialogs);
    // The combo box item data holds the queue name; findData returns -1 when the queue is not
    // listed.
    const int queue = dlg.cbDrucker->findData(kQueue);
    ASSERT_GE(queue, 0);
    EXPECT_GE(dlg.cbDrucker->findData(QString::fromLatin1(TPrintTargets::PdfName)), 0);
    // The server's default is the one selected.
    EXPECT_EQ(dlg.cbDrucker->currentIndex(), queue);
    EXPECT_FALSE(dlg.lblTyp->text().isEmpty());
    // The type label must show the make and model of the printer that the support has selected.
    EXPECT_EQ(dlg.lblTyp->text(), support->Printer().MakeAndModel);
    EXPECT_EQ(dlg.lblOrt->text(), QStringLiteral("Pr\u00fcfstand"));
    EXPECT_EQ(dlg.lblKommentar->text(), QStringLiteral("Fotodrucker zum Testen"));
}

TEST_F(PrintServerTest, TwoChosenSheetsArriveAsATwoPageDocument)
{
    auto support = ServerSupport();
    TFBDocument doc;
    MakeA5Book(doc);
    for (int i = 0; i < 6; ++i)
        ColourFrame(AddPage(doc), 74.25f, 105, 100, 100, QColor(30, 30, 220));
    const int before = int(Received().size());

    TScriptedDialogs dialogs;
    // The script answers each dialog as it opens. In the preview it ticks the first and third
    // sheets. In the print dialog it picks the queue and opens the sheet selection, which brings
    // up the preview before the label is read.
    dialogs.Script = [](QDialog& d) {
        if (auto* preview = dynamic_cast<TDruckvorschau*>(&d)) {
            preview->Checks[0]->setChecked(true);
            preview->Checks[2]->setChecked(true);
            preview->BtnOK->click();
            return preview->result();
        }
        // Any dialog other than the preview must be the print dialog; otherwise the reference
        // dynamic_cast throws std::bad_cast.
        auto& dlg = dynamic_cast<TVQDruckDlg&>(d);
        dlg.SelectPrinterAt(dlg.cbDrucker->findData(kQueue));
        dlg.BtnSeitenauswahl->click();
        EXPECT_EQ(dlg.lblSeitenauswahl->text(), QStringLiteral("1,3"));
        dlg.BtnOK->click();
        return dlg.result();
    };
    // On failure, the number of prompts shown hints whether a message interrupted the command.
    ASSERT_EQ(RunPrintCommand(nullptr, doc, &dialogs, support.get()), TPrintResult::Printed)
        << Svc.Prompts().Questions.size();
    const QStringList documents = WaitForDocuments(before + 1);
    ASSERT_EQ(documents.size(), before + 1);
    QFile arrived(QDir(Spool).filePath(documents.last()));
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    // Two ticked sheets must arrive as a PDF of exactly two pages.
    EXPECT_EQ(PdfPageCount(arrived.readAll()), 2);
}

} // namespace
