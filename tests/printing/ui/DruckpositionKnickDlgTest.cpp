// The fold-position dialog: the arrow buttons, the label, OK and Cancel,
// and the calibration's number turned into a shift.
#include "printing/ui/DruckpositionKnickDlg.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// German is the default locale while each test runs, so labels use a decimal comma. The destructor
// sets the C locale back, also after a test has changed it, so later tests are unaffected.
class DruckpositionKnickDlgTest : public ::testing::Test {
protected:
    DruckpositionKnickDlgTest() { QLocale::setDefault(QLocale(QLocale::German)); }
    ~DruckpositionKnickDlgTest() override { QLocale::setDefault(QLocale::c()); }
    TTestServices Svc;
};

TEST_F(DruckpositionKnickDlgTest, ArrowsMoveTheEdgeAndOkKeepsIt)
{
    TDruckpositionKnickDlg dlg(nullptr);
    // The label measures from -1.2: -1.1 reads "0,1 mm nach links" and -1.3 reads "0,1 mm nach
    // rechts", while Shift() keeps the raw value. Left adds 0.1 and right takes 0.1 away, so the
    // clicks go -1.2, -1.1, -1.2, -1.3.
    dlg.SetShift(-1.2f);
    EXPECT_EQ(dlg.lblVerschiebung->text(), QStringLiteral("0,0 mm"));
    dlg.BtnNachLinks->click();
    EXPECT_EQ(dlg.lblVerschiebung->text(), QStringLiteral("0,1 mm nach links"));
    dlg.BtnNachRechts->click();
    dlg.BtnNachRechts->click();
    EXPECT_EQ(dlg.lblVerschiebung->text(), QStringLiteral("0,1 mm nach rechts"));
    EXPECT_NEAR(dlg.Shift(), -1.3f, 1e-5);

    // With the screenshot variable set, the dialog is shown and saved as an image in that
    // directory.
    if (const char* dir = std::getenv("LUMARBO_SCREENSHOTS")) {
        dlg.show();
        dlg.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/fold-position-dialog.png"));
    }

    dlg.BtnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_NEAR(dlg.Shift(), -1.3f, 1e-5);
}

TEST_F(DruckpositionKnickDlgTest, ButtonsStopAtTheLimitsAndBadValuesAreRefused)
{
    TDruckpositionKnickDlg dlg(nullptr);
    // 9.95 plus 0.1 is capped at the upper limit of 10.0, which then disables the left button.
    dlg.SetShift(9.95f);
    EXPECT_TRUE(dlg.BtnNachLinks->isEnabled());
    dlg.BtnNachLinks->click();
    EXPECT_FLOAT_EQ(dlg.Shift(), 10.0f);
    EXPECT_FALSE(dlg.BtnNachLinks->isEnabled());
    EXPECT_TRUE(dlg.BtnNachRechts->isEnabled());

    // A NaN is refused and the last value kept. -1e30 is clamped to -10, and the label reads 8,8
    // mm because -10 lies 8.8 below -1.2.
    dlg.SetShift(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(dlg.Shift(), 10.0f);
    dlg.SetShift(-1e30f);
    EXPECT_FLOAT_EQ(dlg.Shift(), -10.0f);
    EXPECT_FALSE(dlg.BtnNachRechts->isEnabled());
    EXPECT_EQ(dlg.lblVerschiebung->text(), QStringLiteral("8,8 mm nach rechts"));
}

TEST_F(DruckpositionKnickDlgTest, CalibrationNumberSetsTheShiftCancelKeepsIt)
{
    struct TCase {
        std::optional<int> Number;
        float Shift;
        const char* Label;
    } cases[] = {
        {13, -1.2f, "0,0 mm"},
        {1, 0.0f, "1,2 mm nach links"},
        {std::nullopt, -1.5f, "0,3 mm nach rechts"},
    };
    for (const TCase& c : cases) {
        TDruckpositionKnickDlg dlg(nullptr);
        dlg.SetShift(-1.5f);
        int runs = 0;
        // Calibrate must run exactly once with the dialog as owner. Number 13 sets -1.2, number 1
        // sets 0.0, and no number leaves -1.5.
        dlg.Calibrate = [&](QWidget* owner) {
            EXPECT_EQ(owner, &dlg);
            ++runs;
            return c.Number;
        };
        dlg.BtnJustage->click();
        EXPECT_EQ(runs, 1);
        EXPECT_NEAR(dlg.Shift(), c.Shift, 1e-5);
        EXPECT_EQ(dlg.lblVerschiebung->text(), QString::fromUtf8(c.Label));
    }
}

TEST_F(DruckpositionKnickDlgTest, EnglishUsesItsOwnDecimalPoint)
{
    // The fixture's destructor resets the locale changed here.
    QLocale::setDefault(QLocale(QLocale::English));
    TDruckpositionKnickDlg dlg(nullptr);
    dlg.SetShift(-1.1f);
    EXPECT_EQ(dlg.lblVerschiebung->text(), QStringLiteral("0.1 mm nach links"));
}

} // namespace
