// The panels' logic: showing a frame writes nothing back, the zoom
// slider's undo record survives only a real change, turns and filters
// leave one record or none, the colour area reads and sets its colour, and
// the splitter grip's place.

#include "editor/ElementPanels.h"

#include "editor/Multicaster.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "model/ZadoveroColor.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Fixture shared by the picture-panel tests: a three-page document, a multicaster whose receiver
// collects every ElementChanged report, and a panel logic that sends as &Sender. Members are built
// in declaration order, so Caster and Sender exist before Panel is constructed with their
// addresses.
class ElementPanelsTest : public testing::Test {
public:
    ElementPanelsTest()
    {
        // Three pages are added so tests can put frames on pages 1 and 2 and tell a partner on
        // another page from the frame itself.
        for (int i = 0; i < 3; ++i)
            AddPage(Doc);
        // The receiver fails the test if a report comes from any sender other than the panel's
        // token, then keeps the element so tests can compare the exact list and order of reports.
        TMulticaster::TReceiver r;
        r.ElementChanged = [this](const void* sender, TFBElement* e, TFBPage*) {
            EXPECT_EQ(sender, &Sender);
            Reports.push_back(e);
        };
        Caster.Connect(&Reports, r);
        // Tests start from a panel that shows no frame.
        Panel.SetElement(nullptr);
    }

    TFBPage* Page(int i) { return Doc.Pages.Items(i); }
    // Every test reads the same undo manager through GetUndoManager, so counts here include
    // whatever this test pushed onto it.
    TUndoManager& Undo() { return GetUndoManager(); }

    // A 40 × 30 mm frame with a 400 × 300 picture (254 dpi): left half
    // red, right half blue, so a turn shows.
    TFBPictureElement* FilledFrame(TFBPage* page, int pw = 400, int ph = 300)
    {
        // A 40 mm wide frame with a 400 px picture is 10 px per mm, so 254 px per inch (25.4 mm
        // per inch) at zoom 1.
        auto* frame = AddElement<TFBPictureElement>(page, 60, 60, 40, 30);
        // The counter gives each picture its own file (p1.png, p2.png, ...), so two frames in one
        // test never overwrite each other's image.
        const QString path = Svc.TempPath(QStringLiteral("p%1.png").arg(++Files));
        QImage img(pw, ph, QImage::Format_RGB32);
        img.fill(QColor(200, 20, 20));
        // For the default 400 px width, columns 200 to 399 turn blue and columns 0 to 199 stay
        // red.
        for (int y = 0; y < ph; ++y)
            for (int x = pw / 2; x < pw; ++x)
                img.setPixelColor(x, y, QColor(20, 20, 200));
        // PNG is lossless, so the red channel reads back as exactly 200 after a turn.
        img.save(path, "PNG");
        frame->LoadPicture(path);
        return frame;
    }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    std::vector<TFBElement*> Reports;
    int Sender = 0;
    TPicturePanelLogic Panel{&Caster, &Sender};
    int Files = 0;
};

// Cells are 16 px apart in the strip: below 100 dpi gives offset 0, 100 to 199 gives 16, 200 and
// above gives 32, and zero or negative dpi gives 48, the grey cell used when no resolution is
// known.
TEST(TrafficLight, CellsFollowTheResolutionBands)
{
    const struct {
        int Dpi;
        int Cell;
    } cases[] = {{0, 48}, {-1, 48}, {1, 0}, {99, 0}, {100, 16}, {199, 16}, {200, 32}, {5000, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(TrafficLightCell(c.Dpi), c.Cell) << c.Dpi << " dpi";
}

TEST(TrafficLight, StripLightsOneLampPerCellAndLeavesTheGreyOneHollow)
{
    // The strip is four 16 × 32 cells, each with three lamps sampled at x = cell·16+8 and y = 6,
    // 16 and 26. A lit lamp is full strength and the others half strength, while magenta marks
    // pixels meant to show through.
    const QImage strip = TrafficLightStrip();
    ASSERT_EQ(strip.size(), QSize(64, 32));
    const QRgb red = qRgb(255, 0, 0), yellow = qRgb(255, 255, 0), green = qRgb(0, 255, 0);
    const QRgb lamps[4][3] = {{red, qRgb(128, 128, 0), qRgb(0, 128, 0)},
                              {qRgb(128, 0, 0), yellow, qRgb(0, 128, 0)},
                              {qRgb(128, 0, 0), qRgb(128, 128, 0), green},
                              {qRgb(255, 0, 255), qRgb(255, 0, 255), qRgb(255, 0, 255)}};
    for (int cell = 0; cell < 4; ++cell) {
        for (int lamp = 0; lamp < 3; ++lamp)
            EXPECT_EQ(strip.pixel(cell * 16 + 8, 6 + lamp * 10), lamps[cell][lamp]) << cell << "/" << lamp;
        EXPECT_EQ(strip.pixel(cell * 16, 0), qRgb(255, 0, 255)) << "the corner shows through";
        // The sample at (4, 28) of each cell is the housing: grey for the last cell, blue-grey for
        // the other three.
        EXPECT_EQ(strip.pixel(cell * 16 + 4, 28), cell == 3 ? qRgb(128, 128, 128) : qRgb(100, 100, 184));
    }
    // Taken from offset 48 as a single image, the magenta pixels become fully transparent, so the
    // middle lamp and the corner have alpha 0 while the grey housing stays.
    const QImage hollow = TrafficLightImage(48);
    EXPECT_EQ(qAlpha(hollow.pixel(8, 16)), 0);
    EXPECT_EQ(qAlpha(hollow.pixel(0, 0)), 0);
    EXPECT_EQ(hollow.pixel(4, 28), qRgb(128, 128, 128));
}

// A 10 px margin is cut from each end, and the rest is capped at 100 px and centred. Width 110
// gives x = 10 and length 90. Width 300 gives (300−100)/2 = 100. Height 301 gives 100.5, which is
// cut to 100. Width 24 leaves 4 px, which gives an empty rect, while 25 still gives 5 px.
TEST(SplitterGrip, CentredStripOfAtMostAHundredPixels)
{
    const struct {
        Qt::Orientation Splitter;
        QSize Client;
        QRect Grip;
    } cases[] = {
        // Areas stacked: the grip runs along the width.
        {Qt::Vertical, {110, 6}, QRect(10, 0, 90, 5)},
        {Qt::Vertical, {300, 6}, QRect(100, 0, 100, 5)},
        {Qt::Vertical, {120, 6}, QRect(10, 0, 100, 5)},
        {Qt::Vertical, {25, 6}, QRect(10, 0, 5, 5)},
        {Qt::Vertical, {24, 6}, QRect()},
        {Qt::Vertical, {0, 0}, QRect()},
        // Areas side by side: along the height.
        {Qt::Horizontal, {6, 110}, QRect(0, 10, 5, 90)},
        {Qt::Horizontal, {6, 301}, QRect(0, 100, 5, 100)},
        {Qt::Horizontal, {6, 24}, QRect()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitterGripRect(c.Splitter, c.Client), c.Grip) << c.Client.width() << "x" << c.Client.height();
}

// Zoom 1.234 shows as slider 123 and 254/1.234 ≈ 205.8, shown as 206 dpi, which is in the ≥200
// band at offset 32. Showing leaves the zoom unrounded, the document unmodified, the undo stack
// empty and nothing reported.
TEST_F(ElementPanelsTest, ShowingAFrameWritesNothingMovingTheSliderDoes)
{
    TFBPictureElement* frame = FilledFrame(Page(1));
    frame->SetZoom(1.234f);
    // The flag is cleared after setup so the checks only see what the panel writes.
    Doc.Modified = false;

    Panel.SetElement(frame);
    EXPECT_EQ(Panel.SliderValue(), 123);
    EXPECT_TRUE(Panel.ControlsEnabled());
    // 254 dpi at zoom 1; the zoom crops the picture.
    EXPECT_EQ(Panel.DpiText(), QStringLiteral("206 dpi"));
    EXPECT_EQ(Panel.TrafficCell(), 32);
    EXPECT_FLOAT_EQ(frame->Zoom(), 1.234f);
    EXPECT_FALSE(Doc.Modified);
    EXPECT_TRUE(Reports.empty());
    EXPECT_EQ(Undo().Count(), 0);

    // A slider move without a press sets zoom 1.5, marks the document and reports the frame, but
    // pushes no undo record.
    Panel.ZoomTo(150);
    EXPECT_FLOAT_EQ(frame->Zoom(), 1.5f);
    EXPECT_EQ(Reports, std::vector<TFBElement*>{frame});
    EXPECT_TRUE(Doc.Modified);

    // Halves go to the even neighbour.
    frame->SetZoom(1.125f);
    // The slider value is read from the frame's current zoom without calling SetElement again:
    // 1.125 gives 112.5, which goes to 112.
    EXPECT_EQ(Panel.SliderValue(), 112);
}

TEST_F(ElementPanelsTest, AnEmptyFrameAfterAFullOneShowsNothingStale)
{
    Panel.SetElement(FilledFrame(Page(1)));
    ASSERT_FALSE(Panel.DpiText().isEmpty());
    // This frame never loads a picture, so the panel must clear the dpi text left from the
    // previous frame and show the grey cell 48.
    Panel.SetElement(AddElement<TFBPictureElement>(Page(1), 20, 20, 10, 10));
    EXPECT_FALSE(Panel.ControlsEnabled());
    EXPECT_TRUE(Panel.DpiText().isEmpty());
    EXPECT_EQ(Panel.TrafficCell(), 48);

    // With no frame there is no cell at all, and the slider rests at 100.
    Panel.SetElement(nullptr);
    EXPECT_FALSE(Panel.ControlsEnabled());
    EXPECT_EQ(Panel.TrafficCell(), std::nullopt);
    EXPECT_EQ(Panel.SliderValue(), 100);
}

// The press pushes a record at once. The release drops it only if it is still on top and the
// frame's zoom is unchanged.
TEST_F(ElementPanelsTest, TheSliderPressRecordSurvivesOnlyARealChange)
{
    TFBPictureElement* frame = FilledFrame(Page(1));
    TFBPictureElement* other = FilledFrame(Page(2));
    frame->SetZoom(1.234f);
    Panel.SetElement(frame);
    // An unrelated record is pushed first so the checks can tell the panel's own record from what
    // was already on the stack.
    Undo().AddBildZoomPan(*other, false);
    TUndoItem* const earlier = Undo().Top();

    // A click that changes nothing leaves the stack as it was.
    Panel.SliderPressed();
    // Two records: the earlier one plus the one the press just pushed.
    EXPECT_EQ(Undo().Count(), 2);
    Panel.SliderReleased();
    EXPECT_EQ(Undo().Count(), 1);
    EXPECT_EQ(Undo().Top(), earlier);

    // Away and back to the same position: the zoom was rounded to 1.23,
    // a change the user can undo.
    Panel.SliderPressed();
    Panel.ZoomTo(150);
    // Moving back to 123 sets zoom 1.23, which differs from the stored 1.234, so the record is
    // kept and undoing restores the exact 1.234.
    Panel.ZoomTo(123);
    Panel.SliderReleased();
    ASSERT_EQ(Undo().Count(), 2);
    Undo().Undo(Doc);
    EXPECT_FLOAT_EQ(frame->Zoom(), 1.234f);
    EXPECT_EQ(Undo().Top(), earlier);

    // Another record pushed while the button was down is not the panel's
    // to drop.
    Panel.SliderPressed();
    // This pushes a record on top of the panel's press record, so at release the panel's record is
    // no longer on top and stays.
    Undo().AddBildZoomPan(*other, false);
    TUndoItem* const later = Undo().Top();
    Panel.SliderReleased();
    EXPECT_EQ(Undo().Count(), 3);
    EXPECT_EQ(Undo().Top(), later);

    // A frame forgotten between press and release drops nothing.
    Panel.SliderPressed();
    Panel.SetElement(nullptr);
    Panel.SliderReleased();
    // The press record from this round stays as well: 3 + 1 = 4.
    EXPECT_EQ(Undo().Count(), 4);
}

TEST_F(ElementPanelsTest, TurnsLeaveOneRecordThatUndoes)
{
    // Both directions run in one test, and the stack and the reports are reset at the start of
    // each pass.
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        Undo().Clear();
        Reports.clear();
        TFBPictureElement* frame = FilledFrame(Page(1));
        // A partner showing the same picture hears of the turn too.
        TFBPictureElement* partner = AddElement<TFBPictureElement>(Page(2), 60, 60, 40, 30);
        TFBPictureLink* link = Doc.AddPictureLink();
        link->Add(frame);
        link->Add(partner);
        frame->Sync();
        Panel.SetElement(frame);
        const QImage before = frame->GetPicture();

        Panel.Turn(left);
        EXPECT_EQ(Undo().Count(), 1);
        EXPECT_NE(dynamic_cast<TUndoBildDrehen*>(Undo().Top()), nullptr);
        const QImage turned = frame->GetPicture();
        // A quarter turn swaps the sides: 400 × 300 becomes 300 × 400.
        ASSERT_EQ(turned.size(), before.size().transposed());
        // Red was on the left: a left turn brings it to the bottom.
        const QPoint redCorner = left ? QPoint(0, turned.height() - 1) : QPoint(0, 0);
        EXPECT_EQ(turned.pixelColor(redCorner).red(), 200);
        EXPECT_EQ(Reports, (std::vector<TFBElement*>{frame, partner}));

        Undo().Undo(Doc);
        EXPECT_EQ(frame->GetPicture().size(), before.size());
    }
}

// Each runner case mimics a filter dialog. The panel's result mirrors Accept, and only an accepted
// run leaves a record: the earlier one plus the filter's, which gives a count of 2 and one report.
TEST_F(ElementPanelsTest, FiltersKeepOnlyAcceptedRecords)
{
    TFBPictureElement* frame = FilledFrame(Page(1));
    Panel.SetElement(frame);
    Undo().AddBildZoomPan(*frame, false);
    TUndoItem* const earlier = Undo().Top();

    struct TCase {
        const char* Name;
        bool PushesRecord; // as the real dialogs do
        bool DropsOwnOnCancel;
        bool Accept;
        int Count;
        int Reports;
    } cases[] = {
        {"accepted", true, true, true, 2, 1},
        {"cancelled by a dialog that cleans up", true, true, false, 1, 0},
        {"cancelled, record left behind", true, false, false, 1, 0},
        {"cancelled without a record", false, false, false, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the single earlier record.
        while (Undo().Count() > 1)
            Undo().DropLast();
        Reports.clear();
        std::vector<TPictureFilter> ran;
        const TFilterRunner runner = [&](TFBPictureElement& f, TPictureFilter filter) {
            ran.push_back(filter);
            if (c.PushesRecord)
                Undo().AddBildFilter(f);
            if (!c.Accept && c.PushesRecord && c.DropsOwnOnCancel)
                Undo().DropLast();
            return c.Accept;
        };
        EXPECT_EQ(Panel.Filter(TPictureFilter::HSL, runner), c.Accept);
        EXPECT_EQ(ran, std::vector<TPictureFilter>{TPictureFilter::HSL});
        // In every cancelled case the count is back to 1, so the panel removes a record the dialog
        // left behind but never drops the earlier one when the dialog pushed nothing.
        EXPECT_EQ(Undo().Count(), c.Count);
        EXPECT_EQ(int(Reports.size()), c.Reports);
        if (!c.Accept) {
            EXPECT_EQ(Undo().Top(), earlier);
        }
    }

    // A dialog that fails takes its record with it.
    const TFilterRunner failing = [&](TFBPictureElement& f, TPictureFilter) -> bool {
        Undo().AddBildFilter(f);
        throw std::runtime_error("no memory");
    };
    EXPECT_THROW(Panel.Filter(TPictureFilter::HKIG, failing), std::runtime_error);
    EXPECT_EQ(Undo().Top(), earlier);
}

// The selection query is asked before each command. While it returns null, the slider, the turn
// and the filter do nothing, and the zoom stays at the new frame's 1.0.
TEST_F(ElementPanelsTest, CommandsActOnlyOnTheSelectedFrame)
{
    TFBPictureElement* frame = FilledFrame(Page(1));
    const TFBElement* selected = nullptr;
    Panel.SetSelectionQuery([&selected] { return selected; });
    Panel.SetElement(frame);
    int runs = 0;
    // The comma operator counts the run and then returns true, without pushing a record.
    const TFilterRunner runner = [&runs](TFBPictureElement&, TPictureFilter) { return ++runs, true; };

    const auto tryAll = [&] {
        Panel.SliderPressed();
        Panel.ZoomTo(200);
        Panel.SliderReleased();
        Panel.Turn(true);
        Panel.Filter(TPictureFilter::SWCol, runner);
    };
    tryAll();
    EXPECT_FLOAT_EQ(frame->Zoom(), 1.0f);
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Reports.empty());

    selected = frame;
    tryAll();
    EXPECT_FLOAT_EQ(frame->Zoom(), 2.0f);
    // This runner pushes no record, so only the slider press and the turn leave one each.
    EXPECT_EQ(Undo().Count(), 2) << "the zoom and the turn";
    EXPECT_EQ(runs, 1);
}

// The ask callback records the colour it is offered, returns false while Answer is empty, and
// otherwise writes Answer into the colour and returns true.
class ColorAreaPanelTest : public ElementPanelsTest {
public:
    ColorAreaPanelTest()
    {
        Area.SetAsk([this](TColor& color) {
            Asked.push_back(color);
            if (!Answer)
                return false;
            color = *Answer;
            return true;
        });
    }
    TColorAreaPanelLogic Area{&Caster, &Sender};
    std::optional<TColor> Answer;
    std::vector<TColor> Asked;
};

// A solid-colour frame shows its colour and its three components as decimal text.
TEST_F(ColorAreaPanelTest, ShowsAndChangesTheColourWithOneRecord)
{
    auto* frame = AddElement<TFBPictureElement>(Page(1), 60, 60, 40, 30);
    frame->SetSolidColor(RGBColor(10, 20, 30));
    Doc.Modified = false;

    Area.SetElement(frame);
    EXPECT_EQ(Area.Color(), RGBColor(10, 20, 30));
    EXPECT_EQ(Area.ComponentText(0), QStringLiteral("10"));
    EXPECT_EQ(Area.ComponentText(1), QStringLiteral("20"));
    EXPECT_EQ(Area.ComponentText(2), QStringLiteral("30"));

    // Cancelled: nothing recorded, nothing reported.
    EXPECT_FALSE(Area.ChangeColor());
    // A cancelled ask is still offered the current colour, 10, 20, 30.
    EXPECT_EQ(Asked, std::vector<TColor>{RGBColor(10, 20, 30)});
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_FALSE(Doc.Modified);
    EXPECT_TRUE(Reports.empty());

    Answer = RGBColor(200, 100, 50);
    EXPECT_TRUE(Area.ChangeColor());
    EXPECT_EQ(Undo().Count(), 1);
    EXPECT_NE(dynamic_cast<TUndoFarbeEinfuegen*>(Undo().Top()), nullptr);
    EXPECT_EQ(Area.ComponentText(0), QStringLiteral("200"));
    // The mask keeps the low 24 bits of the converted pixel so that only the colour channels are
    // compared.
    EXPECT_EQ(FromQColor(frame->GetPicture().pixelColor(0, 0)) & 0xFFFFFF, RGBColor(200, 100, 50));
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(Reports, std::vector<TFBElement*>{frame});

    Undo().Undo(Doc);
    // After the undo the panel is pointed at the frame again before the colour is checked.
    Area.SetElement(frame);
    EXPECT_EQ(Area.Color(), RGBColor(10, 20, 30));

    // Left on a frame that is no longer selected, the button does nothing.
    const TFBElement* selected = nullptr;
    Area.SetSelectionQuery([&selected] { return selected; });
    Asked.clear();
    // With no frame selected the ask is never called, so no record is pushed and the count stays
    // 0.
    EXPECT_FALSE(Area.ChangeColor());
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(Undo().Count(), 0);
}

// A file that is not a picture gives no colour and empty component texts. The ask then starts from
// clWhite, and it returns false because Answer is unset.
TEST_F(ColorAreaPanelTest, AnUnreadablePictureShowsNoColour)
{
    auto* shown = AddElement<TFBPictureElement>(Page(1), 60, 60, 40, 30);
    shown->SetSolidColor(RGBColor(10, 20, 30));
    Area.SetElement(shown);
    ASSERT_TRUE(Area.Color());

    const QString junk = Svc.TempPath(QStringLiteral("junk.jpg"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    auto* broken = AddElement<TFBPictureElement>(Page(1), 20, 20, 10, 10);
    broken->LoadPicture(junk);
    broken->CanZoomAndTrack = false;
    Area.SetElement(broken);
    EXPECT_EQ(Area.Color(), std::nullopt);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(Area.ComponentText(c).isEmpty());

    // Its new colour question starts at white.
    EXPECT_FALSE(Area.ChangeColor());
    EXPECT_EQ(Asked, std::vector<TColor>{clWhite});
}

} // namespace
