// The hand-set fold shift: its label in both number formats, the
// calibration number, and the limits.
#include "printing/FoldShift.h"
#include "printing/ZadoveroPrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Label fills in the distance with the pattern for its direction, using the locale's decimal
// separator.
const QString kLeft = QStringLiteral("%.1f mm nach links");
const QString kRight = QStringLiteral("%.1f mm nach rechts");

struct TLabelCase {
    const char* Name;
    std::function<void(TFoldShift&)> Act;
    float Shift;
    const char* German;
    const char* English;
};

TEST(FoldShift, LabelAndShiftAfterEachAction)
{
    // Labels count from the default shift of -1.2: a higher shift reads as left, a lower one as
    // right. Calibration number 1 gives 0.0, which is 1.2 above and so "1,2 mm nach links"; number
    // 50 gives -4.9, which is "3,7 mm nach rechts".
    const TLabelCase cases[] = {
        {"default", [](TFoldShift&) {}, -1.2f, "0,0 mm", "0.0 mm"},
        {"one step left", [](TFoldShift& f) { f.StepLeft(); }, -1.1f, "0,1 mm nach links",
         "0.1 mm nach links"},
        {"one step right", [](TFoldShift& f) { f.StepRight(); }, -1.3f, "0,1 mm nach rechts",
         "0.1 mm nach rechts"},
        {"number 13", [](TFoldShift& f) { f.SetShift(ShiftForCalibrationNumber(13)); }, -1.2f,
         "0,0 mm", "0.0 mm"},
        {"number 1", [](TFoldShift& f) { f.SetShift(ShiftForCalibrationNumber(1)); }, 0.0f,
         "1,2 mm nach links", "1.2 mm nach links"},
        {"number 50", [](TFoldShift& f) { f.SetShift(ShiftForCalibrationNumber(50)); }, -4.9f,
         "3,7 mm nach rechts", "3.7 mm nach rechts"},
        {"-2.0", [](TFoldShift& f) { f.SetShift(-2.0f); }, -2.0f, "0,8 mm nach rechts",
         "0.8 mm nach rechts"},
        {"ten left, ten right",
         [](TFoldShift& f) {
             // Ten steps each way must land exactly on the default label, so repeated 0.1 steps do
             // not drift.
             for (int i = 0; i < 10; ++i)
                 f.StepLeft();
             for (int i = 0; i < 10; ++i)
                 f.StepRight();
         },
         -1.2f, "0,0 mm", "0.0 mm"},
        {"NaN refused",
         [](TFoldShift& f) { EXPECT_FALSE(f.SetShift(std::numeric_limits<float>::quiet_NaN())); },
         -1.2f, "0,0 mm", "0.0 mm"},
        {"infinity refused",
         [](TFoldShift& f) { EXPECT_FALSE(f.SetShift(std::numeric_limits<float>::infinity())); },
         -1.2f, "0,0 mm", "0.0 mm"},
        {"1e30 held at the limit", [](TFoldShift& f) { EXPECT_TRUE(f.SetShift(1e30f)); },
         kMaxFoldShift, "11,2 mm nach links", "11.2 mm nach links"},
        {"-1e30 held at the limit", [](TFoldShift& f) { f.SetShift(-1e30f); }, -kMaxFoldShift,
         "8,8 mm nach rechts", "8.8 mm nach rechts"},
    };
    for (const TLabelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a new default object, so no action depends on the one before it.
        TFoldShift fold;
        c.Act(fold);
        EXPECT_NEAR(fold.Shift(), c.Shift, 1e-5);
        EXPECT_EQ(fold.Label(kLeft, kRight, QLocale(QLocale::German)), QString::fromUtf8(c.German));
        EXPECT_EQ(fold.Label(kLeft, kRight, QLocale(QLocale::English)), QString::fromUtf8(c.English));
    }
}

TEST(FoldShift, StepsStopAtTheEngineLimits)
{
    TFoldShift fold;
    int steps = 0;
    // The bound of 1000 ends the test if CanStepLeft never turns false. 112 steps of 0.1 from -1.2
    // reach kMaxFoldShift, which the "11,2 mm nach links" label puts at 10.0.
    while (fold.CanStepLeft() && steps < 1000) {
        fold.StepLeft();
        ++steps;
    }
    EXPECT_EQ(steps, 112);
    EXPECT_FLOAT_EQ(fold.Shift(), kMaxFoldShift);
    EXPECT_TRUE(fold.CanStepRight());
    // A step at the limit leaves the shift where it is.
    fold.StepLeft();
    EXPECT_FLOAT_EQ(fold.Shift(), kMaxFoldShift);

    // Starting 0.05 inside the lower limit, one step right stops at exactly -kMaxFoldShift instead
    // of going past it, and after that no step right is offered.
    fold.SetShift(-kMaxFoldShift + 0.05f);
    EXPECT_TRUE(fold.CanStepRight());
    fold.StepRight();
    EXPECT_FLOAT_EQ(fold.Shift(), -kMaxFoldShift);
    EXPECT_FALSE(fold.CanStepRight());
}

} // namespace
