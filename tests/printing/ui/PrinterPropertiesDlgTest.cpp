// The printer properties dialog over a recording printing system.
#include "../PrintFakes.h"

#include "printing/PrinterSupport.h"
#include "printing/ui/PrinterPropertiesDlg.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Fixture: a printer support over the fake backend with "Foto/2" selected, so each test starts
// from that printer's device settings.
class PrinterPropertiesDlgTest : public ::testing::Test {
protected:
    PrinterPropertiesDlgTest() : Support(std::make_unique<TFakeBackend>())
    {
        Support.SelectPrinter(QStringLiteral("Foto/2"));
    }
    // Declared before Support, so by member order it is constructed before the printer support and
    // destroyed after it.
    TTestServices Svc;
    TPrinterSupport Support;
};

TEST_F(PrinterPropertiesDlgTest, OkTakesTheChoicesCancelKeepsTheSettings)
{
    TDeviceSettings start = Support.DeviceSettings();
    start.SetOption(QStringLiteral("print-quality"), QStringLiteral("high"));
    Support.SetDeviceSettings(start);
    {
        // The dialog lives in its own block, so it is destroyed before the stored settings are
        // read after the block.
        TPrinterPropertiesDlg dlg(nullptr, Support);
        // What the settings hold is shown.
        EXPECT_EQ(dlg.cbQualitaet->currentData().toString(), QStringLiteral("high"));
        EXPECT_EQ(dlg.cbAufloesung->currentData().toInt(), 300);
        EXPECT_FALSE(dlg.cbBeidseitig->isEnabled());
        EXPECT_FALSE(dlg.cbPapierzufuhr->isEnabled());
        dlg.cbPapier->setCurrentIndex(1); // A4 borderless
        dlg.cbPapierart->setCurrentIndex(dlg.cbPapierart->findData(QStringLiteral("photographic-glossy")));
        dlg.chkFarbe->setChecked(false);
        // Cancelling must leave the stored settings equal to the starting record. The OK click
        // that follows on the same dialog then writes what the controls still hold.
        dlg.reject();
        EXPECT_EQ(Support.DeviceSettings(), start);
        dlg.BtnOKClick();
    }
    const TDeviceSettings& s = Support.DeviceSettings();
    EXPECT_TRUE(s.Borderless);
    EXPECT_EQ(s.Media, QStringLiteral("iso_a4_210x297mm"));
    EXPECT_EQ(s.Option(QStringLiteral("media-type")), QStringLiteral("photographic-glossy"));
    // The quality set before the dialog opened is shown by the dialog, and OK keeps it.
    EXPECT_EQ(s.Option(QStringLiteral("print-quality")), QStringLiteral("high"));
    EXPECT_FALSE(s.Color);
}

TEST_F(PrinterPropertiesDlgTest, NoPrinterIsAnError)
{
    // A support on which no printer was ever selected.
    TPrinterSupport none(std::make_unique<TFakeBackend>());
    EXPECT_THROW(none.ShowPrinterProperties(nullptr), Exception);
}

} // namespace
