// The calibration's step machine through all six steps, and the number
// check.
#include "printing/CalibrationSteps.h"

#include <gtest/gtest.h>

namespace {

struct TState {
    int Panel, Bold;
    bool DruckenNormal, DruckenRandlos, Timer, Fertig;
};

// Compares each getter on its own, so a failing step names the exact field that differs from the
// expected state.
void ExpectState(const TCalibrationSteps& s, const TState& want)
{
    EXPECT_EQ(s.Panel(), want.Panel);
    EXPECT_EQ(s.BoldStep(), want.Bold);
    EXPECT_EQ(s.DruckenNormalEnabled(), want.DruckenNormal);
    EXPECT_EQ(s.DruckenRandlosEnabled(), want.DruckenRandlos);
    EXPECT_EQ(s.TimerRunning(), want.Timer);
    EXPECT_EQ(s.FertigEnabled(), want.Fertig);
}

TEST(CalibrationSteps, RunsThroughAllSixSteps)
{
    TCalibrationSteps s;
    // A new machine starts on panel 1 with step 1 bold and nothing enabled or running.
    ExpectState(s, {1, 1, false, false, false, false});
    // Printing before the settings were made does nothing.
    s.FirstPassPrinted();
    ExpectState(s, {1, 1, false, false, false, false});
    s.NormalSettingsDone();
    ExpectState(s, {1, 2, true, false, false, false});
    s.FirstPassPrinted();
    ExpectState(s, {2, 3, true, false, false, false});
    // The second pass is ignored until the borderless settings are done, so nothing changes.
    s.SecondPassPrinted();
    ExpectState(s, {2, 3, true, false, false, false});
    // Finishing the borderless settings makes step 4 bold, enables the DruckenRandlos button and
    // starts the timer.
    s.BorderlessSettingsDone();
    ExpectState(s, {2, 4, true, true, true, false});
    s.TimerElapsed();
    ExpectState(s, {2, 5, true, true, false, false});
    // A second tick after the timer has stopped leaves step 5 as it is.
    s.TimerElapsed();
    ExpectState(s, {2, 5, true, true, false, false});
    s.SecondPassPrinted();
    ExpectState(s, {3, 6, true, true, false, false});
    s.NumberEdited(QStringLiteral("13"));
    ExpectState(s, {3, 6, true, true, false, true});
    EXPECT_EQ(s.Number(), 13);
    // 51 is outside 1 to 50, so the Fertig button turns off again.
    s.NumberEdited(QStringLiteral("51"));
    EXPECT_FALSE(s.FertigEnabled());
}

TEST(CalibrationSteps, PrintingBeforeTheTimerEndsStopsIt)
{
    TCalibrationSteps s;
    s.NormalSettingsDone();
    s.FirstPassPrinted();
    s.BorderlessSettingsDone();
    // Printing while the timer still runs jumps straight to step 6 and stops the timer.
    s.SecondPassPrinted();
    ExpectState(s, {3, 6, true, true, false, false});
    // A late tick does not take the bold caption back to step 5.
    s.TimerElapsed();
    EXPECT_EQ(s.BoldStep(), 6);
}

TEST(CalibrationSteps, NumberIsAnIntegerFromOneToFifty)
{
    const struct {
        const char* Text;
        int Number;
    } cases[] = {{"", 0},   {"0", 0},   {"1", 1},    {"13", 13}, {"50", 50}, {"51", 0},
                 {"x", 0},  {"1.5", 0}, {"1,5", 0},  {"-3", 0},  {"+3", 0},  {" 7 ", 7},
                 {"007", 7}, {"99999999999", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(CalibrationNumber(QString::fromUtf8(c.Text)), c.Number);
    }
}

} // namespace
