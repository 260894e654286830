// Page drawing: pages and elements are rendered into bitmaps and sampled
// away from edges.
#include "calendar/Kalender.h"
#include "graphics/BitmapDrawContext.h"
#include "graphics/ShadowBitmap.h"
#include "model/BildManager.h"
#include "model/ZadoveroDocument.h"
#include "render/DocDrawer.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>

namespace {

// Page size in millimetres. Render and At convert with Scale pixels per millimetre, so at Scale 4
// the page is 400 x 320 pixels.
constexpr float kPageW = 100;
constexpr float kPageH = 80;

// One-colour bitmap. The default RGB32 is opaque; callers pass ARGB32 when they need transparency.
QImage Solid(int w, int h, QColor color, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(w, h, format);
    img.fill(color);
    return img;
}

// Fixture: a document with one page size and helpers that place elements, render through a bitmap
// context and sample pixels by millimetre.
class DocDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The calendar texts are registered with the test localizer before any calendar is drawn.
        RegisterKalenderTexts(Svc.Services().Localizer());
        // Every test starts with ScreenMode 0, a 100 x 80 mm page and picture shadows off. Tests
        // that need otherwise change these afterwards.
        Doc.ScreenMode = 0;
        Doc.PageWidth = kPageW;
        Doc.PageHeight = kPageH;
        Doc.PicturesHaveShadows = false;
    }

    // Doc.Pages owns the page. The returned pointer stays valid as long as the document.
    TFBPage* AddPage() { return Doc.Pages.Add(std::make_unique<TFBPage>(&Doc)); }

    // Places an element by centre, size and angle, and hands it to the page list for its kind,
    // chosen at compile time by base class. Pictures go to Piclist, calendars to Kalenderlist, and
    // any other type to Elementlist. The page owns the element; the raw pointer is returned for
    // setup.
    template <class T>
    T* Add(TFBPage* page, float cx, float cy, float w, float h, float angle = 0)
    {
        auto el = std::make_unique<T>(page);
        el->CenterX = cx;
        el->CenterY = cy;
        el->Width = w;
        el->Height = h;
        el->Angle = angle;
        T* raw = el.get();
        if constexpr (std::is_base_of_v<TFBPictureElement, T>)
            page->Piclist.Add(std::move(el));
        else if constexpr (std::is_base_of_v<TFBKalenderElement, T>)
            page->Kalenderlist.Add(std::move(el));
        else
            page->Elementlist.Add(std::move(el));
        return raw;
    }

    TFBPictureElement* Picture(TFBPage* page, float cx, float cy, float w, float h, QColor color,
                               float angle = 0)
    {
        TFBPictureElement* f = Add<TFBPictureElement>(page, cx, cy, w, h, angle);
        // A 40 x 30 bitmap is registered with the picture manager, and the element refers to it by
        // index.
        f->SetRefIndex(Doc.Bildmanager().AddBitmap(Solid(40, 30, color)));
        return f;
    }

    // The page (or spread) at Scale pixels per millimetre, shifted by the
    // margin so that shadows beyond the page edge can be seen.
    QImage Render(const std::function<void(TDrawContext&)>& draw, float w = kPageW,
                  float h = kPageH, float margin = 0)
    {
        // The canvas covers the page plus a margin on every side. For example, 100 mm with a 5 mm
        // margin at Scale 4 gives 440 pixels.
        QImage img(int((w + 2 * margin) * Scale), int((h + 2 * margin) * Scale),
                   QImage::Format_RGB32);
        img.fill(Qt::white);
        TBitmapDrawContext ctx(&img);
        ctx.Transformation().ScaleUniform(Scale);
        // Given in millimetres after the scale, so a 5 mm margin at Scale 4 moves the drawing 20
        // pixels right and down, as At assumes.
        ctx.Transformation().Translate(margin, margin);
        draw(ctx);
        // Both stacks must be back at zero after drawing: every clip and mapping pushed by the
        // drawer must have been popped.
        EXPECT_EQ(ctx.ClipDepth(), 0);
        EXPECT_EQ(ctx.Transformation().StackDepth(), 0);
        return img;
    }

    QImage RenderPage(TFBPage* page, bool printing, int quality)
    {
        return Render([&](TDrawContext& ctx) {
            // The drawer is shared across tests, so whatever it keeps between draws carries over
            // from earlier renders.
            GetDocumentDrawer().DrawPage(*page, ctx, printing, quality);
        }, Doc.PageWidth, Doc.PageHeight);
    }

    QColor At(const QImage& img, float x, float y, float margin = 0) const
    {
        // Millimetres to pixel by truncation. For example, x = 50 at Scale 4 gives column 200.
        return img.pixelColor(int((x + margin) * Scale), int((y + margin) * Scale));
    }

    // Tests change it before rendering to change the resolution. At reads it too, so both must use
    // the same value.
    float Scale = 4;
    TTestServices Svc;
    TFBDocument Doc;
};

TEST_F(DocDrawerTest, PageColourIsPaintedOnlyWhenNotPrinting)
{
    TFBPage* page = AddPage();
    page->Seitenfarbe = RGBColor(10, 200, 30);
    // While editing the page colour fills the page; the printed page stays white.
    EXPECT_EQ(At(RenderPage(page, false, 0), 50, 40), QColor(10, 200, 30));
    EXPECT_EQ(At(RenderPage(page, true, 0), 50, 40), QColor(Qt::white));
}

TEST_F(DocDrawerTest, ZOrderIsPicturesCalendarsTextsCliparts)
{
    TFBPage* page = AddPage();
    // Picture everywhere; the calendar covers its middle band; the text
    // sits on the calendar; the clip-art covers the text's right half.
    Picture(page, 50, 40, 90, 70, Qt::red);
    TFBKalenderElement* cal = Add<TFBKalenderElement>(page, 50, 40, 80, 40);
    cal->KalenderData().Color = clBlue;
    TFBTextElement* text = Add<TFBTextElement>(page, 50, 40, 60, 20);
    text->SetRTF(QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
        "\\f0\\fs96\\cf1 MMMMMMMMMMMM\\par MMMMMMMMMMMM}"));
    TFBClipartElement* clip = Add<TFBClipartElement>(page, 70, 40, 20, 20);
    // ARGB32, so the clip-art goes through the drawing path for images with alpha.
    clip->SetRefIndex(Doc.Bildmanager().AddBitmap(Solid(10, 10, Qt::green, QImage::Format_ARGB32)));

    const QImage img = RenderPage(page, false, 0);
    // (10, 10) lies inside the picture only; the other samples fall where two or more layers
    // overlap.
    EXPECT_EQ(At(img, 10, 10), QColor(Qt::red));   // picture only
    EXPECT_EQ(At(img, 15, 40), QColor(Qt::blue));  // calendar over picture
    EXPECT_EQ(At(img, 70, 40), QColor(Qt::green)); // clip-art over text
    // The text is visible on the calendar: some pixel of its left half is
    // neither calendar blue nor picture red.
    bool textSeen = false;
    // Steps of 0.25 mm are one pixel at Scale 4. The scan stays left of the clip-art (x < 60) and
    // stops at the first pixel that is neither blue nor red.
    for (float x = 22; x < 58 && !textSeen; x += 0.25f)
        for (float y = 32; y < 48 && !textSeen; y += 0.25f)
            textSeen = At(img, x, y) != QColor(Qt::blue) && At(img, x, y) != QColor(Qt::red);
    EXPECT_TRUE(textSeen);
}

TEST_F(DocDrawerTest, PictureShadowExceptForAFrameCoveringThePage)
{
    struct Case {
        const char* Name;
        float Cx, Cy, W, H;
        bool Shadow;
    } cases[] = {
        {"full page", kPageW / 2, kPageH / 2, kPageW, kPageH, false},
        {"smaller frame", 50, 40, 60, 40, true},
    };
    // Picture shadows are switched on for the whole document.
    Doc.PicturesHaveShadows = true;
    TFBPage* page = AddPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFBPictureElement* f = Picture(page, c.Cx, c.Cy, c.W, c.H, Qt::red);
        // The element alone, without the page clip, so that a shadow beyond
        // the page edge would show.
        const float margin = 5;
        // Only the element's own Draw is called, with no page around it. A shadow drawn outside
        // the page rectangle would therefore land in the margin.
        const QImage img = Render([&](TDrawContext& ctx) { f->Draw(ctx, false); }, kPageW, kPageH,
                                  margin);
        // Samples 0.75 mm beyond the frame's bottom right corner: (80.75, 60.75) for the smaller
        // frame and (100.75, 80.75) for the full page, which lies inside the 5 mm margin. Any
        // lightness below 255 counts as shadow.
        const QColor below = At(img, c.Cx + c.W / 2 + 0.75f, c.Cy + c.H / 2 + 0.75f, margin);
        EXPECT_EQ(below.lightness() < 255, c.Shadow) << below.name().toStdString();
        EXPECT_EQ(At(img, c.Cx, c.Cy, margin), QColor(Qt::red));
        // Removed, so the next case draws only its own frame.
        page->Piclist.Remove(f);
    }
}

TEST_F(DocDrawerTest, EmptyFrameOutlinedInEditingOnly)
{
    TFBPage* page = AddPage();
    // No bitmap is assigned, so the frame is empty.
    Add<TFBPictureElement>(page, 50, 40, 40, 30);
    for (bool printing : {false, true}) {
        SCOPED_TRACE(printing);
        const QImage img = RenderPage(page, printing, 1);
        // The left edge at x = 30 mm: one pixel wide, look at the columns
        // around it.
        int silver = 0;
        // At Scale 4 the edge is column 120, so columns 118-122 on row 160 are checked for the
        // outline's silver.
        for (int px = int(30 * Scale) - 2; px <= int(30 * Scale) + 2; ++px)
            silver += img.pixelColor(px, int(40 * Scale)) == QColor(192, 192, 192);
        EXPECT_EQ(silver > 0, !printing);
    }
}

// The bounding box of the pixels that are not white.
QRect InkBox(const QImage& img)
{
    // Sentinels: if no pixel has ink, r stays -1 and an empty rectangle comes back.
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    // The corners are inclusive, so the width is r - l + 1.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

TEST_F(DocDrawerTest, HeartHasFixedSizeAndTurnsAboutTheFrameCentre)
{
    struct Case {
        float W, H, Angle;
        int BoxW, BoxH;
    } cases[] = {
        {50, 50, 0, 184, 186},
        {300, 20, 0, 184, 186},
        {120, 80, 90, 186, 184},
    };
    // One pixel per millimetre on a 300 x 300 canvas. The expected box sizes are then in
    // millimetres as well.
    Scale = 1;
    TFBPage* page = AddPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " @" << c.Angle);
        TFBPictureElement* f = Add<TFBPictureElement>(page, 150, 150, c.W, c.H, c.Angle);
        // RegionTyp 2 selects the outline these tests call the heart. The 50 x 50 and 300 x 20
        // frames expect the same 184 x 186 box, so the outline ignores the frame's size; at 90
        // degrees width and height swap.
        f->RegionTyp = 2;
        const QImage img = Render(
            [&](TDrawContext& ctx) {
                // No pen, so only the fill inks the canvas and an outline width cannot widen the
                // box.
                ctx.SetPenStyle(TPenStyle::Clear);
                ctx.SetBrushColor(clRed);
                GetDocumentDrawer().FramePath(*f, ctx);
                ctx.FillPath();
            },
            300, 300);
        const QRect box = InkBox(img);
        EXPECT_NEAR(box.width(), c.BoxW, 2);
        EXPECT_NEAR(box.height(), c.BoxH, 2);
        // The heart's widest extent is symmetric about the centre across
        // its axis of symmetry.
        if (c.Angle == 0)
            EXPECT_NEAR(box.center().x(), 150, 1.5);
        else
            EXPECT_NEAR(box.center().y(), 150, 1.5);
        page->Piclist.Remove(f);
    }
}

TEST_F(DocDrawerTest, HeartClipsThePicture)
{
    TFBPage* page = AddPage();
    Scale = 1;
    Doc.PageWidth = 300;
    Doc.PageHeight = 300;
    // Frame from 50 to 250 on both axes, so samples near its corners show whether the heart clips.
    TFBPictureElement* f = Picture(page, 150, 150, 200, 200, Qt::red);
    f->RegionTyp = 2;
    const QImage img = RenderPage(page, true, 0);
    EXPECT_EQ(At(img, 150, 150), QColor(Qt::red));
    // (55, 245) lies 5 mm inside the frame's bottom-left corner.
    EXPECT_EQ(At(img, 150 - 95, 150 + 95), QColor(Qt::white)); // frame corner, outside the heart
    EXPECT_EQ(At(img, 150, 150 + 80), QColor(Qt::red));        // near the tip
}

TEST_F(DocDrawerTest, EllipseClipsThePicture)
{
    TFBPage* page = AddPage();
    TFBPictureElement* f = Picture(page, 50, 40, 60, 40, Qt::red);
    // RegionTyp 1 is the ellipse. (22, 22) is inside the 20-80 x 20-60 frame, but (28/30)^2 +
    // (18/20)^2 is about 1.68, which puts it outside the ellipse with semi-axes 30 and 20.
    f->RegionTyp = 1;
    const QImage img = RenderPage(page, true, 0);
    EXPECT_EQ(At(img, 50, 40), QColor(Qt::red));
    EXPECT_EQ(At(img, 22, 22), QColor(Qt::white));
}

TEST_F(DocDrawerTest, TransparentPictureHasWhiteUnderlay)
{
    TFBPage* page = AddPage();
    page->Seitenfarbe = clBlue;
    // A fully transparent bitmap on a blue page: inside the frame the white underlay shows, and
    // outside it the page colour.
    Add<TFBPictureElement>(page, 50, 40, 40, 30)
        ->SetRefIndex(
            Doc.Bildmanager().AddBitmap(Solid(20, 20, QColor(0, 0, 0, 0), QImage::Format_ARGB32)));
    const QImage img = RenderPage(page, false, 0);
    EXPECT_EQ(At(img, 50, 40), QColor(Qt::white));
    EXPECT_EQ(At(img, 10, 10), QColor(Qt::blue));
}

TEST_F(DocDrawerTest, LinkedPictureAcrossTheSpineHasNoBorderThere)
{
    Doc.ScreenMode = 2; // page pairs: page 0 left, page 1 right
    TFBPage* left = AddPage();
    TFBPage* right = AddPage();
    // The left frame spans 60-100 mm on its page and the right one 100-140 mm in spread
    // coordinates, so both meet at the spine at x = 100.
    TFBPictureElement* a = Picture(left, kPageW - 20, 40, 40, 40, Qt::red);
    TFBPictureElement* b = Picture(right, 20, 40, 40, 40, Qt::red);
    // The link joins the two frames into one picture across the spine.
    TFBPictureLink* link = Doc.AddPictureLink();
    link->Add(a);
    link->Add(b);
    for (TFBPictureElement* f : {a, b}) {
        f->SetBorderWidth(2);
        f->SetBorderColor(clBlack);
    }
    const QImage img = Render(
        [&](TDrawContext& ctx) { GetDocumentDrawer().DrawSpread(Doc, ctx, 0, 0); }, 2 * kPageW,
        kPageH);
    const QColor black(Qt::black);
    // The outer edges are at 60 and 140 mm, the top of the left frame is at y = 20 and the bottom
    // of the right one at y = 60. All of these carry the border.
    EXPECT_EQ(At(img, kPageW - 40, 40), black);      // outer side of the left frame
    EXPECT_EQ(At(img, kPageW + 40, 40), black);      // outer side of the right frame
    EXPECT_EQ(At(img, kPageW - 20, 20), black);      // top of the left frame
    EXPECT_EQ(At(img, kPageW + 20, 60), black);      // bottom of the right frame
    // Half a millimetre to either side of the spine, where the linked frames meet, no border may
    // be drawn.
    EXPECT_NE(At(img, kPageW - 0.5f, 40), black);    // spine, left page
    EXPECT_NE(At(img, kPageW + 0.5f, 40), black);    // spine, right page
}

TEST_F(DocDrawerTest, TurnedCalendarIsDrawnUnturned)
{
    TFBPage* page = AddPage();
    TFBKalenderElement* cal = Add<TFBKalenderElement>(page, 50, 40, 60, 20, 90);
    cal->KalenderData().Color = clBlue;
    const QImage img = RenderPage(page, true, 0);
    // 27 mm right of centre lies inside the 60 mm width if the frame is unturned (±30), but
    // outside a turned one (±10). 25 mm below centre would be inside only a turned frame.
    EXPECT_EQ(At(img, 50 + 27, 40), QColor(Qt::blue));
    EXPECT_EQ(At(img, 50, 40 + 25), QColor(Qt::white));
}

TEST_F(DocDrawerTest, BorderDrawnWithoutPictureContent)
{
    struct Case {
        const char* Name;
        bool MissingPicture;
        int Quality;
    } cases[] = {
        {"thumbnail missing", true, 1},
        {"no picture content", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFBPage* page = AddPage();
        TFBPictureElement* f = Add<TFBPictureElement>(page, 50, 40, 40, 30);
        if (c.MissingPicture)
            f->SetRefIndex(Doc.Bildmanager().AddFile(Svc.TempPath(QStringLiteral("gone.jpg"))));
        else
            f->SetRefIndex(Doc.Bildmanager().AddBitmap(Solid(40, 30, Qt::red)));
        // Both cases have a picture reference, so the border must not depend on the content being
        // drawn.
        ASSERT_TRUE(f->HasPicture());
        f->SetBorderWidth(2);
        f->SetBorderColor(clBlack);
        const QImage img = RenderPage(page, true, c.Quality);
        // x = 30 is the left edge of the 40 mm frame centred at 50. The centre stays white because
        // no picture content is drawn.
        EXPECT_EQ(At(img, 30, 40), QColor(Qt::black));
        EXPECT_EQ(At(img, 50, 40), QColor(Qt::white));
    }
}

// For the square 30 x 30 frame over a 400 x 300 bitmap, the full-height crop is 300 pixels wide.
// At zoom 1 with OffsetX 0.5 it is centred at 50-350. At zoom 2 it halves to 150, and OffsetX 0
// puts it at 0-150.
TEST_F(DocDrawerTest, SourceRectCropsZoomsAndOffsets)
{
    struct Case {
        float Zoom, OffsetX;
        int Left, Right;
    } cases[] = {
        {1, 0.5f, 50, 350},
        {2, 0, 0, 150},
    };
    TFBPage* page = AddPage();
    TFBPictureElement* f = Add<TFBPictureElement>(page, 50, 40, 30, 30);
    f->SetRefIndex(Doc.Bildmanager().AddBitmap(Solid(400, 300, Qt::red)));
    for (const Case& c : cases) {
        f->SetZoom(c.Zoom);
        f->SetOffsetX(c.OffsetX);
        const TRect r = GetDocumentDrawer().SourceRect(*f, 0);
        EXPECT_EQ(r.Left, c.Left);
        EXPECT_EQ(r.Right, c.Right);
    }
}

TEST_F(DocDrawerTest, SpreadsOutsideThePagesDrawNoPage)
{
    // A document with a single red page and a cover width of 4.
    Doc.ScreenMode = 1;
    AddPage()->Seitenfarbe = clRed;
    Doc.Umschlagbreite = 4;
    float sw = 0, sh = 0;
    // Fills sw and sh with the size of the displayed spread, which the canvas takes plus 4.
    Doc.GetDisplaySize(sw, sh);
    // Spreads before, after and far beyond the single page. Where the page would sit only the grey
    // (240, 240, 240) may show, never the page's red.
    for (int spread : {-3, 1, 7}) {
        SCOPED_TRACE(spread);
        const QImage img = Render(
            [&](TDrawContext& ctx) { GetDocumentDrawer().DrawSpread(Doc, ctx, 1, spread); }, sw + 4,
            sh + 4);
        // Half a page in from sw - 4, the centre of the right page area.
        EXPECT_EQ(At(img, sw - 4 - kPageW / 2, sh / 2), QColor(240, 240, 240));
    }
    // Spread 0 of a book holds page 0 on the right.
    const QImage img = Render(
        [&](TDrawContext& ctx) { GetDocumentDrawer().DrawSpread(Doc, ctx, 1, 0); }, sw + 4, sh + 4);
    EXPECT_EQ(At(img, sw - 4 - kPageW / 2, sh / 2), QColor(Qt::red));
    // The left half of spread 0 has no page and stays grey.
    EXPECT_EQ(At(img, 4 + kPageW / 2, sh / 2), QColor(240, 240, 240));
}

// An element whose drawing fails half-way, after changing the mapping and
// the clip as a drawing would.
class TFailingElement : public TFBElement {
public:
    using TFBElement::TFBElement;
    // Changes the mapping without restoring it and then throws, so the drawer itself must undo
    // what the element left behind.
    void Draw(TDrawContext& context, bool) override
    {
        context.Transformation().Translate(5, 5);
        throw std::runtime_error("broken element");
    }
};

TEST_F(DocDrawerTest, FailingElementLeavesMappingAndClipAsTheyWere)
{
    Doc.ScreenMode = 1;
    AddPage();
    TFBPage* page = AddPage();
    // The heart clip is pushed before the failing element draws, so the clip stack is non-empty
    // when the exception leaves.
    Picture(page, 50, 40, 40, 30, Qt::red)->RegionTyp = 2;
    page->Elementlist.Add(std::make_unique<TFailingElement>(page));
    QImage img(400, 400, QImage::Format_RGB32);
    TBitmapDrawContext ctx(&img);
    ctx.Transformation().ScaleUniform(2);
    // The scale of 2 set before drawing must be the exact matrix again after the exception.
    const auto before = ctx.Transformation().Matrix();
    // The spread drawn holds the page with the failing element, so the exception passes through
    // DrawSpread.
    EXPECT_THROW(GetDocumentDrawer().DrawSpread(Doc, ctx, 0, 1), std::runtime_error);
    EXPECT_EQ(ctx.Transformation().Matrix(), before);
    EXPECT_EQ(ctx.Transformation().StackDepth(), 0);
    EXPECT_EQ(ctx.ClipDepth(), 0);
}

TEST_F(DocDrawerTest, TextShadowBuiltOnceAt150Dpi)
{
    TFBPage* page = AddPage();
    TFBTextElement* text = Add<TFBTextElement>(page, 50, 40, 40, 20);
    text->SetRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48 Hallo}"));
    text->SetHasShadow(true);
    RenderPage(page, false, 0);
    EXPECT_FALSE(text->ShadowDirty);
    // The frame is 40 x 20 mm and the shadow bitmap covers 42 x 22 mm. At 150 dpi, 42 / 25.4 * 150
    // = 248.03, rounded to 248, and 22 mm gives 129.9, rounded to 130.
    EXPECT_EQ(text->ShadowBitmap()->Width(), 248);  // 42 mm at 150 dpi
    EXPECT_EQ(text->ShadowBitmap()->Height(), 130); // 22 mm
    EXPECT_FLOAT_EQ(text->ShadowBitmapWidth, 42);
    // A new size makes it again for that size.
    text->Width = 60;
    RenderPage(page, false, 0);
    EXPECT_FALSE(text->ShadowDirty);
    EXPECT_FLOAT_EQ(text->ShadowWidth, 60);
    EXPECT_EQ(text->ShadowBitmap()->Width(), 366);
}

TEST_F(DocDrawerTest, KeptTextLayoutsFollowEveryChangeOfTheText)
{
    // Each step changes the text, then the page drawn with the kept
    // layouts must equal the page drawn from fresh ones, pixel by pixel.
    const QString hallo = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48 Hallo Welt am See}");
    const QString other = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs60 Andere Worte}");
    TFBPage* page = AddPage();
    TFBTextElement* text = Add<TFBTextElement>(page, 50, 40, 40, 30);
    // A second element with the same RTF catches layouts that were wrongly shared between elements
    // with equal text.
    TFBTextElement* twin = Add<TFBTextElement>(page, 50, 70, 40, 10);
    text->SetRTF(hallo);
    twin->SetRTF(hallo);
    text->SetHasShadow(true);
    struct {
        const char* Step;
        std::function<void()> Change;
    } const steps[] = {
        {"first draw", [] {}},
        {"edited", [&] { text->SetRTF(other); }},
        {"narrower, lines break elsewhere", [&] { text->Width = 22; }},
        {"undone", [&] { text->SetRTF(hallo); text->Width = 40; }},
        {"taller and turned", [&] { text->Height = 50; text->Angle = 30; }},
        {"zoomed", [&] { Scale = 9; }},
        {"twin edited alone", [&] { twin->SetRTF(other); }},
        {"broken RTF shows what was read", [&] { text->SetRTF(QStringLiteral("{\\rtf1\\ansi Nur dies {")); }},
    };
    QImage previous;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        step.Change();
        const QImage kept = RenderPage(page, false, 0);
        EXPECT_GT(GetDocumentDrawer().TextLayoutCount(), 0);
        // Empties the layout store and marks the shadow for rebuilding, so the second render
        // starts from scratch. Any stale kept layout then shows as a pixel difference.
        GetDocumentDrawer().ClearTextLayouts();
        text->ShadowDirty = true;
        const QImage fresh = RenderPage(page, false, 0);
        EXPECT_EQ(kept, fresh);
        // Skipped when the size differs, as after the zoom step.
        if (!previous.isNull() && previous.size() == kept.size()) {
            EXPECT_NE(kept, previous) << "the step changed nothing visible";
        }
        previous = kept;
    }
}

TEST_F(DocDrawerTest, KeptPictureSamplesFollowEveryChangeOfFramePictureAndMapping)
{
    // Each step changes something, then the page drawn with the kept
    // samples must equal the page drawn with none, pixel by pixel.
    QImage photo(80, 60, QImage::Format_RGB32);
    // A gradient without symmetry, so that moving, turning or mirroring the photo changes pixels
    // in the frame.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            photo.setPixel(x, y, qRgb(x * 3, y * 4, (x * y) % 256));
    TFBPage* page = AddPage();
    TFBPictureElement* frame = Add<TFBPictureElement>(page, 40, 35, 50, 40);
    frame->SetRefIndex(Doc.Bildmanager().AddBitmap(photo));
    TFBPictureElement* other = Picture(page, 80, 60, 20, 20, Qt::blue);
    const int original = frame->RefIndex();
    TBildmanager& store = Doc.Bildmanager();
    // The extra reference keeps the original bitmap alive while the frame points to the filtered
    // copy, so the undo step can return to it.
    store.IncRefCount(original); // held by the undo step below
    struct {
        const char* Step;
        std::function<void()> Change;
    } const steps[] = {
        {"first draw", [] {}},
        {"moved", [&] { frame->CenterX = 45; }},
        {"turned", [&] { frame->Angle = 20; }},
        {"filtered", [&] {
             // The frame gets its own index before the bitmap is replaced, so the bitmap under
             // `original` stays unchanged.
             frame->SetRefIndex(store.MakeUnique(frame->RefIndex()));
             QImage changed = store.GetBitmap(frame->RefIndex()).mirrored();
             store.ReplaceBitmap(frame->RefIndex(), changed, QStringLiteral("A "));
         }},
        {"undone", [&] { frame->SetRefIndex(original); }},
        {"zoomed", [&] { Scale = 7; }},
        {"other frame resized", [&] { other->Width = 30; }},
    };
    QImage previous;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        step.Change();
        const QImage kept = RenderPage(page, false, 0);
        // An editing render keeps samples; the clear below forces the fresh render to build its
        // own.
        EXPECT_GT(GetDocumentDrawer().PictureSampleBytes(), 0u);
        GetDocumentDrawer().ClearPictureSamples();
        const QImage fresh = RenderPage(page, false, 0);
        EXPECT_EQ(kept, fresh);
        if (!previous.isNull() && previous.size() == kept.size()) {
            EXPECT_NE(kept, previous) << "the step changed nothing visible";
        }
        previous = kept;
    }
    // Printed pages keep no samples.
    GetDocumentDrawer().ClearPictureSamples();
    // A printing render must add no samples to an emptied store.
    RenderPage(page, true, 0);
    EXPECT_EQ(GetDocumentDrawer().PictureSampleBytes(), 0u);
}

TEST_F(DocDrawerTest, KeptPictureSamplesStayWithinTheirBudget)
{
    // Six page-sized frames at 10 pixels per millimetre: 3.2 MB of samples
    // each, more than the budget holds together.
    TFBPage* page = AddPage();
    // Six page-sized frames at Scale 10 are 1000 x 800 pixels each. At 4 bytes per pixel that is
    // 3.2 MB each, 19.2 MB for all six.
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    for (const QColor& c : colors)
        Picture(page, 50, 40, 100, 80, c);
    Scale = 10;
    // Emptied first, so only this render's samples count against the budget.
    GetDocumentDrawer().ClearPictureSamples();
    const QImage kept = RenderPage(page, false, 0);
    EXPECT_GT(GetDocumentDrawer().PictureSampleBytes(), 0u);
    EXPECT_LE(GetDocumentDrawer().PictureSampleBytes(), TDocumentDrawer::MinSampleBudget);
    // The last frame added is drawn on top, so it decides the colour at the centre.
    EXPECT_EQ(At(kept, 50, 40), QColor(Qt::yellow));
    // A second render with whatever samples the budget kept must match the first pixel for pixel.
    EXPECT_EQ(RenderPage(page, false, 0), kept);
}

} // namespace
