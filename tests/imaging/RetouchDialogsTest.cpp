/*
 * Tests the non-widget side of the retouch dialogs. It covers how slider values become calls of
 * the HKIG, HSL and SWCol filters, the start and identity values, the preview's size and turn, and
 * the rounding of angles to quarter turns. It also checks the progress throttle and the
 * replaceable dialog runner. Filter results are compared byte for byte with direct filter calls on
 * seeded noise, so any change in how values are scaled shows at once.
 */
#include "imaging/RetouchDialogs.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>

namespace {

// Fills a w x h RGB32 image with opaque random colours from a Mersenne Twister seeded with seed,
// so a seed gives the same picture on every run.
QImage Noise(int w, int h, unsigned seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    return img;
}

TEST(RetouchDialogs, SliderValuesBecomeTheFilterParameters)
{
    struct TCase {
        const char* Name;
        TRetouchDialog Dialog;
        // Values are slider positions and Direct is the filter call they must match. HKIG divides
        // its first three values by 100 and passes the fourth as is. HSL maps 50 to 0.25 and the
        // other two by 1/100. SWCol maps -100..100 onto 0..1, so -80 gives 0.1, -40 gives 0.3 and
        // -100 gives 0.
        std::vector<double> Values;
        std::function<void(QImage&)> Direct;
    } const cases[] = {
        {"HKIG", TRetouchDialog::HKIG, {10, -20, 30, 2},
         [](QImage& p) { FilterHKIG(p, {}, 0.1f, -0.2f, 0.3f, 2.0f); }},
        {"HSL", TRetouchDialog::HSL, {50, -30, 20},
         [](QImage& p) { FilterHSL(p, {}, 0.25f, -0.3f, 0.2f); }},
        {"SWCol default tint", TRetouchDialog::SWCol, InitialFilterValues(TRetouchDialog::SWCol),
         [](QImage& p) { FilterSWCol(p, {}, 0.1f, 0.3f); }},
        {"SWCol black and white", TRetouchDialog::SWCol, {-80, -100},
         [](QImage& p) { FilterSWCol(p, {}, 0.1f, 0.0f); }},
        {"SWCol extremes", TRetouchDialog::SWCol, {100, 100},
         [](QImage& p) { FilterSWCol(p, {}, 1.0f, 1.0f); }},
    };
    const QImage source = Noise(37, 23, 7);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage viaDialog = source.copy();
        ApplyFilterDialog(c.Dialog, viaDialog, c.Values);
        QImage direct = source.copy();
        c.Direct(direct);
        EXPECT_EQ(viaDialog, direct);
        // Each case must also change the noise, so a dialog path that did nothing could not pass
        // by matching a direct call that also did nothing.
        EXPECT_NE(viaDialog, source);
    }
}

TEST(RetouchDialogs, InitialValuesAndIdentity)
{
    EXPECT_EQ(InitialFilterValues(TRetouchDialog::HKIG), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(InitialFilterValues(TRetouchDialog::HSL), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(InitialFilterValues(TRetouchDialog::SWCol), (std::vector<double>{-80, -40}));
    // The red-eye dialog has no sliders, and HKIG's fourth slider works in smExpo mode.
    EXPECT_TRUE(FilterDialogSliders(TRetouchDialog::RoteAugen).empty());
    EXPECT_EQ(FilterDialogSliders(TRetouchDialog::HKIG)[3].Mode, smExpo);

    // An identity leaves every pixel as it was: HKIG at 0, 0, 0, 1 and HSL at 0, 0, 0.
    EXPECT_TRUE(IsIdentityFilter(TRetouchDialog::HKIG, {0, 0, 0, 1}));
    EXPECT_FALSE(IsIdentityFilter(TRetouchDialog::HKIG, {0, 0, 0, 1.1}));
    EXPECT_TRUE(IsIdentityFilter(TRetouchDialog::HSL, {0, 0, 0}));
    EXPECT_FALSE(IsIdentityFilter(TRetouchDialog::HSL, {0, 1, 0}));
    // The tint always changes the picture.
    EXPECT_FALSE(IsIdentityFilter(TRetouchDialog::SWCol, InitialFilterValues(TRetouchDialog::SWCol)));

    // HKIG's identity really is one.
    const QImage source = Noise(16, 16, 3);
    // A copy, because ApplyFilterDialog changes the image in place and source must stay intact for
    // the comparison.
    QImage p = source.copy();
    ApplyFilterDialog(TRetouchDialog::HKIG, p, InitialFilterValues(TRetouchDialog::HKIG));
    EXPECT_EQ(p, source);
}

TEST(RetouchDialogs, PreviewFit)
{
    // The fit is the largest size inside Box with the picture's aspect, rounded to the nearest
    // pixel. No side falls below 1, and an empty picture or box gives an empty size; for example,
    // 1 x 10000 would be 0.0225 wide and becomes 1.
    struct TCase {
        QSize Picture, Box, Fit;
    } const cases[] = {
        {{2272, 1704}, {300, 225}, {300, 225}},
        {{1704, 2272}, {300, 225}, {169, 225}}, // 225 * 1704 / 2272 = 168.75
        {{100, 50}, {300, 225}, {300, 150}},    // small pictures grow
        {{3000, 1000}, {300, 225}, {300, 100}},
        {{1, 10000}, {300, 225}, {1, 225}},     // never a zero side
        {{10000, 1}, {300, 225}, {300, 1}},
        {{0, 10}, {300, 225}, {}},
        {{10, 10}, {0, 225}, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FitPreviewSize(c.Picture, c.Box), c.Fit) << c.Picture.width() << "x" << c.Picture.height();
}

TEST(RetouchDialogs, PreviewIsTurnedAsTheScreenShowsThePicture)
{
    // Red top left, green top right, blue bottom left, yellow bottom right.
    QImage pic(200, 100, QImage::Format_RGB32);
    {
        QPainter p(&pic);
        p.fillRect(0, 0, 100, 50, Qt::red);
        p.fillRect(100, 0, 100, 50, Qt::green);
        p.fillRect(0, 50, 100, 50, Qt::blue);
        p.fillRect(100, 50, 100, 50, Qt::yellow);
    }
    struct TCase {
        int Angle;
        QSize Size;
        QColor TopLeft, TopRight, BottomLeft;
    } const cases[] = {
        {0, {300, 150}, Qt::red, Qt::green, Qt::blue},
        {90, {113, 225}, Qt::blue, Qt::red, Qt::yellow},   // a quarter turn clockwise
        {180, {300, 150}, Qt::yellow, Qt::blue, Qt::green},
        {270, {113, 225}, Qt::green, Qt::yellow, Qt::red},
        {45, {300, 150}, Qt::red, Qt::green, Qt::blue},    // no quarter turn: as is
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Angle);
        // The preview is turned clockwise by the angle. At 90 the bottom-left blue comes to the
        // top left, and the 200 x 100 picture fits the 300 x 225 box as 113 x 225 (225 / 2 =
        // 112.5, rounded up).
        const QImage preview = MakeFilterPreview(pic, c.Angle, QSize(300, 225));
        ASSERT_EQ(preview.size(), c.Size);
        EXPECT_EQ(preview.format(), pic.format());
        const int w = preview.width(), h = preview.height();
        EXPECT_EQ(preview.pixelColor(w / 4, h / 4), c.TopLeft);
        EXPECT_EQ(preview.pixelColor(w * 3 / 4, h / 4), c.TopRight);
        EXPECT_EQ(preview.pixelColor(w / 4, h * 3 / 4), c.BottomLeft);
    }
    // A null picture gives a null preview.
    EXPECT_TRUE(MakeFilterPreview(QImage(), 0, QSize(300, 225)).isNull());
}

TEST(RetouchDialogs, QuarterTurns)
{
    // QuarterTurnAngle rounds to the nearest multiple of 90, halves going up, and wraps into
    // 0..270. For example, -90 gives 270, 450 gives 90, 44 gives 0, and 315 goes to 360 and so to
    // 0.
    const std::pair<int, int> cases[] = {{0, 0},     {90, 90},   {-90, 270}, {450, 90},
                                         {-270, 90}, {89, 90},   {44, 0},    {359, 0},
                                         {180, 180}, {-180, 180}, {315, 0}};
    for (const auto& [angle, quarter] : cases)
        EXPECT_EQ(QuarterTurnAngle(angle), quarter) << angle;
}

TEST(RetouchDialogs, ProgressIsShownWhenThePercentageMovesAtMostOncePerInterval)
{
    // An interval of 0 lets every percentage through. An interval of an hour, over a filter this
    // short, lets only the final 100 through.
    struct TCase {
        int IntervalMs;
        std::vector<int> Expected; // empty: every percentage once
    } const cases[] = {
        {0, {}},
        {3600000, {100}}, // a short filter: only the end
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.IntervalMs);
        std::vector<int> shown;
        TProgressThrottle throttle([&](int p) { shown.push_back(p); }, c.IntervalMs);
        QImage pic = Noise(50, 400, 1);
        // The throttle is passed through std::ref, so the filter reports into this very object,
        // whose callback fills shown.
        ApplyFilterDialog(TRetouchDialog::SWCol, pic, {0, 0}, std::ref(throttle));
        if (!c.Expected.empty()) {
            EXPECT_EQ(shown, c.Expected);
            continue;
        }
        // With no throttling there are 101 reports, 0 through 100, each once and in order.
        ASSERT_EQ(shown.size(), 101u);
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], int(i));
    }
}

TEST(RetouchDialogs, RunnerIsReplacedAndCancelsWhenMissing)
{
    // Takes out the installed runner by installing an empty one, and keeps it to put back at the
    // end so later tests find it in place.
    TRetouchDialogRunner saved = SetRetouchDialogRunner({});
    QImage pic = Noise(4, 4, 2);
    // With no runner, RunRetouchDialog reports the dialog as cancelled.
    EXPECT_FALSE(RunRetouchDialog(TRetouchDialog::HSL, pic, 0));
    int calls = 0;
    // This runner returns true only for HSL at angle 90, so the true below shows that the dialog
    // kind and the angle reach it unchanged.
    SetRetouchDialogRunner([&](TRetouchDialog d, QImage&, int angle) {
        ++calls;
        return d == TRetouchDialog::HSL && angle == 90;
    });
    EXPECT_TRUE(RunRetouchDialog(TRetouchDialog::HSL, pic, 90));
    EXPECT_EQ(calls, 1);
    SetRetouchDialogRunner(std::move(saved));
}

} // namespace
