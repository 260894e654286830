/*
 * Drives TFilterSliderModel through table-driven cases without any widget: typed edit text, key
 * steps, direct positions, text formatting, the mapping between track pixels and positions, and
 * tick marks. The cases show a linear mode over -100..100 that resets to 0 and is shown as a whole
 * number. They also show an expo mode over 0.1..10 that resets to 1, is shown with two decimals
 * and is laid out on a log10 scale. The separator passed to the constructor is the one the model
 * both parses and prints.
 */
#include "imaging/FilterSliderModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FilterSliderModel, TypedTextSetsThePositionAndIsRewrittenWhenOutOfReach)
{
    // Each case starts from a fresh model, so text that fails to parse leaves the reset value: 0
    // in linear mode and 1 in expo mode.
    struct TCase {
        TSliderMode Mode;
        QChar Separator;
        const char* Typed;
        bool Parsed;
        double Position; // expected afterwards
        const char* Rewrite; // nullptr: the typed text stays
    } const cases[] = {
        {smLinear, u'.', "150", true, 100, "100"},
        {smLinear, u'.', "-250", true, -100, "-100"},
        {smLinear, u'.', "42", true, 42, nullptr},
        {smLinear, u'.', "12.5", true, 12.5, nullptr},
        {smLinear, u'.', "-", false, 0, nullptr},
        {smLinear, u'.', "", false, 0, nullptr},
        {smExpo, u'.', "0.05", true, 0.1, "0.10"},
        {smExpo, u'.', "2.5", true, 2.5, nullptr},
        {smExpo, u'.', "12", true, 10, "10.00"},
        {smExpo, u',', "0,05", true, 0.1, "0,10"},
        {smExpo, u',', "3,25", true, 3.25, nullptr},
        // the edit never lets a '.' through in a comma locale
        {smExpo, u',', "3.25", false, 1, nullptr},
        // a clamp within rounding noise keeps the text
        {smExpo, u'.', "0.0999999999", true, 0.1, nullptr},
        // text that typing on can still bring into the range stays, so
        // "0,5" can be typed digit by digit
        {smExpo, u',', "0", true, 0.1, nullptr},
        {smExpo, u',', "0,", true, 0.1, nullptr},
        {smExpo, u',', "0,0", true, 0.1, nullptr},
        {smExpo, u',', "0,00", true, 0.1, "0,10"},
        {smExpo, u'.', "-1", true, 0.1, "0.10"},
        {smLinear, u'.', "-10", true, -10, nullptr},
        {smLinear, u'.', "100.5", true, 100, "100"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TFilterSliderModel model(c.Mode, c.Separator);
        // EditChanged both parses and clamps. "150" sets 100 and asks for "100" to replace the
        // text, while "0.0999999999" is clamped to 0.1 but keeps its text because the difference
        // is rounding noise. In a comma locale "0", "0," and "0,0" also keep their text while
        // clamped, but "0,00" is rewritten.
        const auto result = model.EditChanged(QString::fromLatin1(c.Typed));
        EXPECT_EQ(result.Parsed, c.Parsed);
        EXPECT_NEAR(model.Position(), c.Position, 1e-12);
        if (c.Rewrite)
            EXPECT_EQ(result.Rewrite, QString::fromLatin1(c.Rewrite));
        else
            EXPECT_TRUE(result.Rewrite.isNull()) << result.Rewrite.toStdString();
    }
}

TEST(FilterSliderModel, KeysStepWithinTheRange)
{
    struct TCase {
        TSliderMode Mode;
        double Start;
        TSliderKey Key;
        double Expected;
    } const cases[] = {
        {smExpo, 3, TSliderKey::Reset, 1},
        {smExpo, 3, TSliderKey::Minimum, 0.1},
        {smExpo, 3, TSliderKey::Maximum, 10},
        {smExpo, 1, TSliderKey::SmallDown, 0.9},
        {smExpo, 1, TSliderKey::BigUp, 2},
        {smExpo, 0.5, TSliderKey::BigDown, 0.1},
        {smLinear, 0, TSliderKey::SmallUp, 1},
        {smLinear, 0, TSliderKey::SmallDown, -1},
        {smLinear, 0, TSliderKey::BigDown, -10},
        {smLinear, 95, TSliderKey::BigUp, 100},
        {smLinear, -40, TSliderKey::Reset, 0},
        {smLinear, 7, TSliderKey::Minimum, -100},
    };
    // Each key is applied once from Start, and a step that would leave the range stops at its end;
    // for example, 95 plus a big linear step of 10 ends at 100, and 0.5 after BigDown in expo mode
    // ends at 0.1.
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Mode << " " << c.Start << " key " << int(c.Key));
        TFilterSliderModel model(c.Mode);
        model.SetPosition(c.Start);
        model.ApplyKey(c.Key);
        EXPECT_NEAR(model.Position(), c.Expected, 1e-12);
    }
    // ApplyKey reports whether the position changed: SmallUp at 100 is clamped back to 100, so it
    // returns false.
    TFilterSliderModel atEnd(smLinear);
    atEnd.SetPosition(100);
    EXPECT_FALSE(atEnd.ApplyKey(TSliderKey::SmallUp)) << "no change is signalled at the end";
}

TEST(FilterSliderModel, PositionsAreClampedAndModeChangesReclamp)
{
    // A new linear model starts at its reset value, 0.
    TFilterSliderModel model(smLinear);
    EXPECT_EQ(model.Position(), 0);
    // SetPosition returns true only when the stored value changes, so setting -30 a second time
    // returns false.
    EXPECT_TRUE(model.SetPosition(-30));
    EXPECT_FALSE(model.SetPosition(-30));
    // Switching to expo reclamps -30 to the lower end, 0.1, and counts as a change.
    EXPECT_TRUE(model.SetMode(smExpo));
    EXPECT_EQ(model.Position(), 0.1);
    // NaN is not clamped but replaced by the reset value, while infinity is clamped to the upper
    // end, 10.
    EXPECT_TRUE(model.SetPosition(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(model.Position(), 1) << "NaN falls back to the reset value";
    EXPECT_TRUE(model.SetPosition(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(model.Position(), 10);
}

TEST(FilterSliderModel, TextsOfBothModes)
{
    struct TCase {
        TSliderMode Mode;
        QChar Separator;
        double Position;
        const char* Text;
    } const cases[] = {
        {smLinear, u'.', 12.5, "12"}, // ties to even
        {smLinear, u'.', 13.5, "14"},
        {smLinear, u',', -7.4, "-7"},
        {smExpo, u'.', 1, "1.00"},
        {smExpo, u',', 0.1, "0,10"},
        {smExpo, u',', 2.345, "2,35"},
        {smExpo, u'.', 10, "10.00"},
    };
    // Linear texts round half to even (12.5 gives 12, 13.5 gives 14); expo texts always carry two
    // decimals with the model's separator.
    for (const TCase& c : cases) {
        TFilterSliderModel model(c.Mode, c.Separator);
        model.SetPosition(c.Position);
        EXPECT_EQ(model.Text(), QString::fromLatin1(c.Text)) << c.Position;
    }
    // AcceptsChar filters keystrokes: digits, the minus sign and the model's own separator pass,
    // while the other separator, letters, the plus sign, space and the exponent letter e are
    // refused.
    const TFilterSliderModel comma(smExpo, u',');
    for (QChar ok : {QChar(u'0'), QChar(u'9'), QChar(u'-'), QChar(u',')})
        EXPECT_TRUE(comma.AcceptsChar(ok)) << int(ok.unicode());
    for (QChar no : {QChar(u'.'), QChar(u'a'), QChar(u'+'), QChar(u' '), QChar(u'e')})
        EXPECT_FALSE(comma.AcceptsChar(no)) << int(no.unicode());
}

TEST(FilterSliderModel, TrackPixelsAndPositionsMapBothWays)
{
    // A track from 6 to 406 (edit at 418).
    const int left = TFilterSliderModel::TrackLeft();
    // With the edit at 418 the track ends at 406, 12 pixels to its left, and TrackLeft gives 6, so
    // the track is 400 pixels wide.
    const int right = TFilterSliderModel::TrackRight(418);
    ASSERT_EQ(right, 406);

    struct TCase {
        TSliderMode Mode;
        double Position;
        int Thumb;
    } const cases[] = {
        {smLinear, -100, 6}, {smLinear, 0, 206}, {smLinear, 100, 406}, {smLinear, 50, 306},
        {smExpo, 0.1, 6},    {smExpo, 1, 206},   {smExpo, 10, 406},
    };
    // ThumbCenter and PositionAt invert each other. Linear mode maps 6 + 400 * (p + 100) / 200, so
    // 50 lands at 306; expo mode maps 6 + 400 * (log10 p + 1) / 2, so 1 lands at 206.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        TFilterSliderModel model(c.Mode);
        model.SetPosition(c.Position);
        EXPECT_EQ(model.ThumbCenter(left, right), c.Thumb);
        EXPECT_NEAR(model.PositionAt(c.Thumb, left, right), c.Position, 1e-9);
    }

    // An odd track width is rounded up to an even one for the mouse.
    TFilterSliderModel linear(smLinear);
    // From 6 to 405 the width of 399 is treated as 400, so pixel 206 is still the middle and reads
    // exactly 0.
    EXPECT_DOUBLE_EQ(linear.PositionAt(6 + 200, 6, 405), 0);
    // Beyond the ends the position leaves the range until it is set.
    EXPECT_LT(linear.PositionAt(0, left, right), -100);
    // Pixel 500 lies past the right end and maps above 100; SetPosition then clamps it to 100 and
    // reports a change.
    EXPECT_TRUE(linear.SetPosition(linear.PositionAt(500, left, right)));
    EXPECT_EQ(linear.Position(), 100);
}

TEST(FilterSliderModel, TickMarks)
{
    const TFilterSliderModel linear(smLinear);
    // Tick X values come from the same mapping as the thumb, so the first, middle and last ticks
    // fall on 6, 206 and 406.
    const auto lt = linear.Ticks(6, 406);
    ASSERT_EQ(lt.size(), 21u);
    EXPECT_EQ(lt.front().X, 6);
    EXPECT_EQ(lt[10].X, 206);
    EXPECT_EQ(lt.back().X, 406);
    int full = 0;
    for (const TSliderTick& t : lt)
        full += t.Full;
    EXPECT_EQ(full, 5);
    EXPECT_TRUE(lt[5].Full);
    EXPECT_FALSE(lt[6].Full);

    const TFilterSliderModel expo(smExpo);
    const auto et = expo.Ticks(6, 406);
    // Expo mode has 11 ticks: 0.1 first, then 1, 2 and upwards to 10 last. The tick for 2 lands at
    // 6 + 400 * 1.30103 / 2 = 266.2, kept as 266.
    ASSERT_EQ(et.size(), 11u);
    EXPECT_EQ(et[0].X, 6);
    EXPECT_EQ(et[1].X, 206);   // 1
    EXPECT_EQ(et[2].X, 266);   // 2: 6 + 400 * (log10 2 + 1) / 2
    EXPECT_EQ(et[10].X, 406);  // 10
    // Ticks must come out in strictly increasing pixel order.
    for (std::size_t i = 1; i < et.size(); ++i)
        EXPECT_GT(et[i].X, et[i - 1].X);
}

} // namespace
