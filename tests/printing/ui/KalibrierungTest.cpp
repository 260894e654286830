// The calibration dialog over a recording printing system, and the fold
// dialog's "Automatische Druckerjustage" leaving the printer as it was.
#include "../PrintFakes.h"

#include "printing/PrinterSupport.h"
#include "printing/ZadoveroPrinter.h"
#include "printing/ui/DruckpositionKnickDlg.h"
#include "printing/ui/Kalibrierung.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

class KalibrierungTest : public ::testing::Test {
protected:
    KalibrierungTest()
    {
        // The raw pointer to the fake is kept before ownership moves into Support, so tests can
        // read what it received and change its destinations.
        auto backend = std::make_unique<TFakeBackend>();
        Backend = backend.get();
        Support = std::make_unique<TPrinterSupport>(std::move(backend));
        Support->SelectPrinter(QStringLiteral("Foto/2"));
        // The properties dialog is replaced. Each call records the device settings at that moment
        // and reports success, so the tests see what each pass set up.
        Support->SetPropertiesDialog([this](TPrinterSupport& s, QWidget*) {
            Properties.push_back(s.DeviceSettings());
            return true;
        });
    }
    QByteArray Stream() const
    {
        // Serialises the device settings into memory so that two states can be compared byte for
        // byte.
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        Support->SaveDeviceSettings(b);
        return b.data();
    }
    static int Bold(const TKalibrierung& dlg)
    {
        // Gives the 1-based number of the only bold step label, 0 if none is bold, and -1 if two
        // or more are. After a second bold label, bold becomes -1 and stays -1.
        int bold = 0;
        for (int i = 0; i < 6; ++i)
            if (dlg.lblSchritt[i]->font().bold())
                bold = bold ? -1 : i + 1;
        return bold;
    }

    TTestServices Svc;
    TFakeBackend* Backend = nullptr;
    std::unique_ptr<TPrinterSupport> Support;
    std::vector<TDeviceSettings> Properties;
};

TEST_F(KalibrierungTest, RunsThroughAllSixSteps)
{
    // The steps advance strictly in order, and each print button stays disabled until its settings
    // pass has run.
    TKalibrierung dlg(nullptr, *Support);
    EXPECT_EQ(dlg.Panels->currentIndex(), 0);
    EXPECT_EQ(Bold(dlg), 1);
    EXPECT_FALSE(dlg.BtnDruckenNormal->isEnabled());
    EXPECT_FALSE(dlg.Timer1->isActive());
    EXPECT_EQ(dlg.Timer1->interval(), 2000);

    // The normal pass opens the properties with one copy, the paper width checked here and no
    // borderless printing, then moves to step 2.
    dlg.BtnDruckerEinstellungNormal->click();
    ASSERT_EQ(Properties.size(), 1u);
    EXPECT_EQ(Properties[0].Copies, 1);
    EXPECT_EQ(Properties[0].PaperWidth, 21000);
    EXPECT_FALSE(Properties[0].Borderless);
    EXPECT_EQ(Bold(dlg), 2);
    EXPECT_TRUE(dlg.BtnDruckenNormal->isEnabled());

    // Printing goes to the selected Foto/2 and switches to the second panel.
    dlg.BtnDruckenNormal->click();
    ASSERT_EQ(Backend->Submitted.size(), 1u);
    EXPECT_EQ(Backend->Submitted[0].Destination, QStringLiteral("Foto/2"));
    EXPECT_EQ(dlg.Panels->currentIndex(), 1);
    EXPECT_EQ(Bold(dlg), 3);
    EXPECT_FALSE(dlg.BtnDruckenRandlos->isEnabled());
    if (const char* dir = std::getenv("LUMARBO_SCREENSHOTS")) {
        dlg.show();
        dlg.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/calibration-panel-2.png"));
    }

    dlg.BtnDruckerEinstellungRandlos->click();
    ASSERT_EQ(Properties.size(), 2u);
    EXPECT_TRUE(Properties[1].Borderless);
    EXPECT_EQ(Properties[1].PaperWidth, 21000);
    EXPECT_EQ(Bold(dlg), 4);
    EXPECT_TRUE(dlg.BtnDruckenRandlos->isEnabled());
    // Timer1 starts after the borderless settings. Timer1Timer is called directly rather than
    // waiting 2000 ms; it stops the timer and moves to step 5.
    EXPECT_TRUE(dlg.Timer1->isActive());
    dlg.Timer1Timer();
    EXPECT_FALSE(dlg.Timer1->isActive());
    EXPECT_EQ(Bold(dlg), 5);

    // The dialog is shown and activated so focus can land on the number field after the last pass.
    dlg.show();
    dlg.activateWindow();
    dlg.BtnDruckenRandlos->click();
    ASSERT_EQ(Backend->Submitted.size(), 2u);
    EXPECT_EQ(dlg.Panels->currentIndex(), 2);
    EXPECT_EQ(Bold(dlg), 6);
    EXPECT_FALSE(dlg.BtnFertig->isEnabled());
    EXPECT_EQ(dlg.focusWidget(), dlg.edKalibrierung);

    // Only whole numbers from 1 to 50 enable Fertig; empty text, 0, 51, letters and decimals all
    // disable it.
    const struct {
        const char* Text;
        bool Enabled;
    } cases[] = {{"", false}, {"0", false}, {"1", true},  {"13", true},
                 {"50", true}, {"51", false}, {"x", false}, {"1.5", false}};
    for (const auto& c : cases) {
        dlg.edKalibrierung->setText(QString::fromUtf8(c.Text));
        EXPECT_EQ(dlg.BtnFertig->isEnabled(), c.Enabled) << c.Text;
    }
    dlg.edKalibrierung->setText(QStringLiteral("13"));
    dlg.BtnFertig->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.CalibrationNumber(), 13);
}

TEST_F(KalibrierungTest, FailedPassSubmitsNothingAndKeepsThePanel)
{
    TKalibrierung dlg(nullptr, *Support);
    dlg.BtnDruckerEinstellungNormal->click();
    // A failing submission records nothing, keeps panel 0 and step 2, and shows the backend's
    // message through the prompter. Clearing the error lets the same button run the pass again.
    Backend->SubmitError = QStringLiteral("Papierstau");
    dlg.BtnDruckenNormal->click();
    EXPECT_TRUE(Backend->Submitted.empty());
    EXPECT_EQ(dlg.Panels->currentIndex(), 0);
    EXPECT_EQ(Bold(dlg), 2);
    ASSERT_FALSE(Svc.Prompts().Questions.empty());
    EXPECT_TRUE(Svc.Prompts().Questions.back().Text.contains(QStringLiteral("Papierstau")));
    // The same pass works once the printer takes it again.
    Backend->SubmitError.clear();
    dlg.BtnDruckenNormal->click();
    EXPECT_EQ(Backend->Submitted.size(), 1u);
    EXPECT_EQ(dlg.Panels->currentIndex(), 1);
}

TEST_F(KalibrierungTest, JustageRestoresThePrinterHoweverItEnds)
{
    Support->SelectPrinter(QStringLiteral("Office"));
    Support->SetPaperByCode(11); // A5
    // The state before the adjustment is Office with its paper set, saved as bytes to compare
    // after each case.
    const QByteArray before = Stream();
    const struct {
        const char* Name;
        std::function<std::optional<int>()> Ends;
        float Shift;
    } cases[] = {
        {"OK", [] { return std::optional<int>(13); }, -1.2f},
        {"cancel", [] { return std::optional<int>(); }, -2.0f},
        {"failed pass", []() -> std::optional<int> { throw Exception(QStringLiteral("Papierstau")); },
         -2.0f},
    };
    // Only a returned number moves the shift: 13 gives -1.2, while cancel and the thrown error
    // keep -2.0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDruckpositionKnickDlg dlg(nullptr);
        dlg.Support = Support.get();
        dlg.SetShift(-2.0f);
        // The calibration changes the printer and its settings. Whether it returns a number,
        // returns none or throws, the click must end with Office selected and the same saved
        // bytes.
        dlg.Calibrate = [&](QWidget*) {
            // The calibration changes printer and paper.
            Support->SelectPrinter(QStringLiteral("Foto/2"));
            Support->SetBorderless(true);
            Support->SetPaperByCode(9);
            Support->SetCopies(1);
            return c.Ends();
        };
        // The thrown exception must not leave the click, since the checks below run after it.
        dlg.BtnJustage->click();
        EXPECT_EQ(Support->PrinterName(), QStringLiteral("Office"));
        EXPECT_EQ(Stream(), before);
        EXPECT_NEAR(dlg.Shift(), c.Shift, 1e-5);
    }
}

TEST_F(KalibrierungTest, PrinterGoneMeanwhileGivesTheDefaultWithAWarning)
{
    TDruckpositionKnickDlg dlg(nullptr);
    dlg.Support = Support.get();
    dlg.Calibrate = [this](QWidget*) {
        // The printer selected before the calibration, Foto/2, can then no longer be restored. The
        // click ends on Office with one warning naming Foto/2, and number 1 still sets the shift
        // to 0.0.
        Backend->Dests.erase(Backend->Dests.begin()); // "Foto/2"
        return std::optional<int>(1);
    };
    dlg.BtnJustage->click();
    EXPECT_EQ(Support->PrinterName(), QStringLiteral("Office"));
    ASSERT_EQ(Svc.Prompts().Questions.size(), 1u);
    EXPECT_TRUE(Svc.Prompts().Questions[0].Text.contains(QStringLiteral("Foto/2")));
    EXPECT_NEAR(dlg.Shift(), 0.0f, 1e-5);
}

TEST_F(KalibrierungTest, NumberThirteenStoredPerPrinter)
{
    TDruckpositionKnickDlg dlg(nullptr);
    dlg.Support = Support.get();
    dlg.Calibrate = [](QWidget*) { return std::optional<int>(13); };
    dlg.BtnJustage->click();
    // Shifts are kept per printer name under this key. Names with a slash, a backslash or
    // non-ASCII letters must not collide.
    const QString key = PrintSettingKey(2);
    StoreShift(key, QStringLiteral("Foto/2"), dlg.Shift());
    StoreShift(key, QStringLiteral("B\u00fcro\\Laser"), 0.5f);
    EXPECT_NEAR(StoredShift(key, QStringLiteral("Foto/2")), -1.2f, 1e-5);
    EXPECT_NEAR(StoredShift(key, QStringLiteral("B\u00fcro\\Laser")), 0.5f, 1e-5);
}

} // namespace
