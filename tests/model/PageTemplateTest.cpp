// Page templates: re-laying a page or a spread, the drag record and the
// preview.

#include "base/Codec1252.h"
#include "model/BildManager.h"
#include "model/ZadoveroPageTemplate.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

// Piclist items are cast back to picture frames; these tests only ever put picture frames into
// Piclist.
TFBPictureElement* Frame(const TFBPage* page, int i)
{
    return static_cast<TFBPictureElement*>(page->Piclist.Items(i));
}

// Builds a frame from its centre and size, adds it to the page's picture list and returns the
// pointer the list keeps after taking ownership.
TFBPictureElement* AddFrame(TFBPage* page, float cx, float cy, float w, float h)
{
    auto f = std::make_unique<TFBPictureElement>(page);
    f->CenterX = cx;
    f->CenterY = cy;
    f->Width = w;
    f->Height = h;
    return static_cast<TFBPictureElement*>(page->Piclist.Add(std::move(f)));
}

// A document of pages, each with the given frames; a non-zero entry of
// colours puts a colour picture into the frame.
struct TBook {
    // Each inner vector is one page, and each entry adds a frame at centre (10,10), 5 by 5. A
    // non-zero colour gives that frame a solid picture, so the tests can see later where each
    // picture went.
    TBook(int screenMode, float w, float h, const std::vector<std::vector<TColor>>& pages)
    {
        Doc.ScreenMode = std::uint8_t(screenMode);
        Doc.PageWidth = w;
        Doc.PageHeight = h;
        for (const auto& frames : pages) {
            TFBPage* page = Doc.Pages.Add(std::make_unique<TFBPage>(&Doc));
            for (TColor c : frames) {
                TFBPictureElement* f = AddFrame(page, 10, 10, 5, 5);
                if (c != 0)
                    f->SetSolidColor(c);
            }
        }
    }
    // Pages by index, with no range check.
    TFBPage* Page(int i) const { return Doc.Pages.Items(i); }
    // Declared before Doc, so it is constructed first and destroyed after the document.
    TTestServices Services;
    TFBDocument Doc;
};

// Writes the template's record into memory, so its size and bytes can be compared.
QByteArray Record(const TFBPageTemplate& t)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    t.SaveToStream(b);
    return b.data();
}

// An outline pixel within two pixels of x on row y.
bool OutlineNear(const QImage& img, int x, int y)
{
    // Scans five pixels, x-2 to x+2, for the outline grey; callers keep x at least two pixels
    // inside the image.
    for (int dx = -2; dx <= 2; ++dx)
        if (img.pixel(x + dx, y) == qRgb(128, 128, 128))
            return true;
    return false;
}

// Loads through a read-only buffer and forwards the success flag.
bool Load(TFBPageTemplate& t, const QByteArray& bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return t.LoadFromStream(b);
}

// AddFrameRect takes left, top, width and height and stores the centre: 10+30/2 = 25 and 20+40/2 =
// 40. A template's frames belong to no page. AddLeftFrame fills the separate left list and keeps
// its angle of -12.
TEST(PageTemplate, AddFrameRectUsesTheCentre)
{
    TFBPageTemplate t;
    t.AddFrameRect(10, 20, 30, 40);
    t.AddLeftFrame(1, 2, 3, 4, -12);
    ASSERT_EQ(t.Frames.Count(), 1);
    EXPECT_FLOAT_EQ(t.Frames.Items(0)->CenterX, 25);
    EXPECT_FLOAT_EQ(t.Frames.Items(0)->CenterY, 40);
    EXPECT_EQ(t.Frames.Items(0)->Page, nullptr);
    ASSERT_EQ(t.LeftFrames.Count(), 1);
    EXPECT_FLOAT_EQ(t.LeftFrames.Items(0)->Angle, -12);
}

// Single templates: scaling, keeping pictured frames, and the margins of a
// left page.
TEST(PageTemplate, ApplyToSinglePage)
{
    const TColor red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    struct Expected {
        float Left, Top, Width, Height;
        TColor Picture; // 0: empty
    };
    struct Case {
        const char* What;
        int ScreenMode, PageIndex;
        float DocW, DocH;
        std::vector<TColor> Before;
        // Template rectangles are left, top, width and height on a 148.5 by 210 page; After says
        // where the page's frames must end up.
        std::vector<std::array<float, 4>> Template; // rectangles on 148.5 x 210
        std::vector<Expected> After;
        // How many pictures the document's store still holds after applying the template.
        int PicturesLeft;
    };
    // In "double width" the page is 297 wide, so the template scales by 297/148.5 = 2 across and 1
    // down: (10,20,50,30) becomes (20,20,100,30). On a left page of a book the frames shift
    // together so the space left of the leftmost frame (10) and right of the rightmost
    // (148.5-128.5 = 20) trade places, which moves every frame right by 10.
    const Case cases[] = {
        {"double width", 0, 0, 297, 210, {}, {{10, 20, 50, 30}, {70, 60, 20, 100}},
         {{20, 20, 100, 30, 0}, {140, 60, 40, 100, 0}}, 0},
        {"picture moves to the front", 0, 0, 148.5f, 210, {0, red, 0}, {{10, 10, 50, 50}, {80, 10, 50, 50}},
         {{10, 10, 50, 50, red}, {80, 10, 50, 50, 0}}, 1},
        {"pictures beyond the template go", 0, 0, 148.5f, 210, {red, green, blue}, {{10, 10, 50, 50}},
         {{10, 10, 50, 50, red}}, 1},
        {"empty template empties the page", 0, 0, 148.5f, 210, {red, 0}, {}, {}, 0},
        {"left page swaps the margins", 1, 1, 148.5f, 210, {0, 0}, {{10, 10, 50, 50}, {80, 100, 48.5f, 50}},
         {{20, 10, 50, 50, 0}, {90, 100, 48.5f, 50, 0}}, 0},
        {"right page keeps the margins", 1, 2, 148.5f, 210, {0}, {{10, 10, 118.5f, 50}},
         {{10, 10, 118.5f, 50, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Only the last page gets frames; the earlier empty pages exist so that PageIndex decides
        // whether the page is left or right in a book.
        std::vector<std::vector<TColor>> pages(std::size_t(c.PageIndex + 1));
        pages.back() = c.Before;
        TBook book(c.ScreenMode, c.DocW, c.DocH, pages);
        TFBPageTemplate t;
        t.PageWidth = 148.5f;
        t.PageHeight = 210;
        for (const auto& r : c.Template)
            t.AddFrameRect(r[0], r[1], r[2], r[3]);
        TFBPage* page = book.Page(c.PageIndex);
        // ApplyTo re-lays the page's existing frames, and the page must end with exactly as many
        // frames as the template has.
        t.ApplyTo(page);
        ASSERT_EQ(page->Piclist.Count(), int(c.After.size()));
        for (std::size_t i = 0; i < c.After.size(); ++i) {
            const TFBPictureElement* f = Frame(page, int(i));
            const Expected& e = c.After[i];
            EXPECT_NEAR(f->Left(), e.Left, 1e-3) << i;
            EXPECT_NEAR(f->Top(), e.Top, 1e-3) << i;
            EXPECT_NEAR(f->Width, e.Width, 1e-3) << i;
            EXPECT_NEAR(f->Height, e.Height, 1e-3) << i;
            EXPECT_EQ(f->Page, page);
            if (e.Picture == 0) {
                EXPECT_FALSE(f->HasPicture()) << i;
            } else {
                // The solid picture is read back at pixel (5,5) to tell which earlier frame's
                // picture landed in this frame.
                EXPECT_EQ(FromQColor(QColor(f->GetPicture().pixel(5, 5))), e.Picture) << i;
            }
        }
        // Pictures of deleted frames are released.
        EXPECT_EQ(book.Doc.Bildmanager().Count(), c.PicturesLeft);
        EXPECT_EQ(t.Frames.Count(), int(c.Template.size())); // the template is unchanged
    }
}

// Links is how many picture links the document should hold after the template is applied.
struct DoubleCase {
    const char* What;
    int PageIndex;
    bool WithLeftFrames;
    int Links;
};

// A book (screen mode 1): page 0 stands alone on the right, pages 1 and 2
// form the first full spread.
TEST(PageTemplate, ApplyToSpread)
{
    // Page 0 has no left partner, so the double template lays out only that page and makes no
    // link. Dropping on either page of the full spread lays out both pages and links their first
    // frames.
    const DoubleCase cases[] = {
        {"first spread has only a right page", 0, false, 0},
        {"full spread, dropped on the left page", 1, false, 1},
        {"full spread, dropped on the right page", 2, true, 1},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Page 1 carries a red and a green picture, so the test can see red arrive in the linked
        // right frame.
        TBook book(1, 148.5f, 210, {{0}, {0x0000FF, 0x00FF00}, {0}});
        TFBPageTemplate t;
        t.PageWidth = 148.5f;
        t.PageHeight = 210;
        t.Doppelseite = true;
        // Without left frames, this frame is moved for the left page: its margins 0 and 148.5-140
        // = 8.5 swap, giving a left edge of 8.5. With left frames, the left rectangle already
        // starts at 8.5.
        t.AddFrameRect(0, 10, 140, 190);
        if (c.WithLeftFrames) {
            t.AddLeftFrameRect(8.5f, 10, 140, 190);
            t.AddLeftFrameRect(8.5f, 0, 10, 10);
        }
        t.ApplyTo(book.Page(c.PageIndex));
        ASSERT_EQ(int(book.Doc.PictureLinks.size()), c.Links);
        if (c.PageIndex == 0) {
            EXPECT_EQ(book.Page(0)->Piclist.Count(), 1);
            EXPECT_EQ(book.Page(1)->Piclist.Count(), 2); // untouched
            continue;
        }
        TFBPage* left = book.Page(1);
        TFBPage* right = book.Page(2);
        // Without left frames the frames serve the left page, moved so the
        // margins change places.
        EXPECT_EQ(left->Piclist.Count(), c.WithLeftFrames ? 2 : 1);
        EXPECT_NEAR(Frame(left, 0)->Left(), 8.5f, 1e-3);
        EXPECT_NEAR(Frame(right, 0)->Left(), 0, 1e-3);
        // The single link joins the left page's first frame with the right page's, in that order.
        const TFBPictureLink* link = book.Doc.PictureLinks[0].get();
        EXPECT_EQ(link->List, (std::vector<TFBPictureElement*>{Frame(left, 0), Frame(right, 0)}));
        ASSERT_TRUE(Frame(right, 0)->HasPicture());
        EXPECT_EQ(FromQColor(QColor(Frame(right, 0)->GetPicture().pixel(5, 5))), 0x0000FFu);
    }
}

// A double template with no frames empties both pages of the spread and creates no link, since
// there is nothing to join.
TEST(PageTemplate, SpreadWithoutFramesGetsNoLink)
{
    TBook book(1, 148.5f, 210, {{0}, {0x0000FF}, {0}});
    TFBPageTemplate t;
    t.PageWidth = 148.5f;
    t.PageHeight = 210;
    t.Doppelseite = true;
    t.ApplyTo(book.Page(1));
    EXPECT_TRUE(book.Doc.PictureLinks.empty());
    EXPECT_EQ(book.Page(1)->Piclist.Count(), 0);
    EXPECT_EQ(book.Page(2)->Piclist.Count(), 0);
}

// Applying to page 1 and then to page 2 lays out the same spread twice. Only one link of two
// frames may remain, so the second apply must replace the first link.
TEST(PageTemplate, ReApplyingDissolvesTheOldLink)
{
    TBook book(1, 148.5f, 210, {{0}, {0}, {0}});
    TFBPageTemplate t;
    t.PageWidth = 148.5f;
    t.PageHeight = 210;
    t.Doppelseite = true;
    t.AddFrameRect(0, 10, 140, 190);
    t.ApplyTo(book.Page(1));
    t.ApplyTo(book.Page(2));
    ASSERT_EQ(book.Doc.PictureLinks.size(), 1u);
    EXPECT_EQ(book.Doc.PictureLinks[0]->List.size(), 2u);
}

// The expected size includes the length of the layout set's text, so the check holds whatever the
// default set is. Loading the golden bytes into a template with stale frames and left frames shows
// that a load replaces both lists.
TEST(PageTemplateRecord, SizeAndGoldenBytes)
{
    TFBPageTemplate t;
    t.PageWidth = 148.5f;
    t.PageHeight = 210;
    t.Name = QStringLiteral("A");
    const QByteArray set = LayoutTypenToString(t.Layouttypen).toLatin1();
    EXPECT_EQ(Record(t).size(), 4 + 4 + 5 + 1 + (4 + set.size()) + 4 + 4 + 4);

    t.Layouttypen = LayoutTypBit(ltPhotoBook85) | LayoutTypBit(ltKalenderA4);
    t.LayoutStil = 9;
    t.Doppelseite = true;
    t.AddFrameRect(0, 0, 2, 4);
    const QByteArray golden = QByteArray::fromHex("00801443" "00005243" "0100000041" "01"
                                                  "1c0000005b6c7450686f746f426f6f6b38352c6c744b616c656e64657241345d"
                                                  "09000000" "01000000"
                                                  "0000803f" "00000040" "00000040" "00008040" "00000000"
                                                  "00000000");
    EXPECT_EQ(Record(t).toHex(), golden.toHex());

    TFBPageTemplate back;
    back.AddFrameRect(1, 1, 1, 1);
    back.AddLeftFrameRect(1, 1, 1, 1);
    ASSERT_TRUE(Load(back, golden));
    EXPECT_EQ(back.Name, QStringLiteral("A"));
    EXPECT_EQ(back.Layouttypen, t.Layouttypen);
    EXPECT_EQ(back.LayoutStil, 9);
    EXPECT_TRUE(back.Doppelseite);
    EXPECT_FLOAT_EQ(back.PageWidth, 148.5f);
    ASSERT_EQ(back.Frames.Count(), 1);
    EXPECT_FLOAT_EQ(back.Frames.Items(0)->Height, 4);
    EXPECT_EQ(back.LeftFrames.Count(), 0);
}

TEST(PageTemplateRecord, EmptySetTextAndOddStyle)
{
    // A record with an empty layout-set text clears every bit that was set. A style of 200 is kept
    // as read, but its colour falls back to that of style 0.
    QByteArray bytes = QByteArray::fromHex("0000803f" "0000803f" "00000000" "00" "00000000" "c8000000"
                                           "00000000" "00000000");
    TFBPageTemplate t;
    t.Layouttypen = AllLayoutTypen;
    ASSERT_TRUE(Load(t, bytes));
    EXPECT_EQ(t.Layouttypen, 0u);
    EXPECT_EQ(t.LayoutStil, 200);
    EXPECT_EQ(t.StyleColor(), LayoutStilColor(0)); // outside the tint table
}

TEST(PageTemplateRecord, MalformedRecordsAreRejectedWhole)
{
    TFBPageTemplate source;
    source.PageWidth = 100;
    source.PageHeight = 100;
    source.Name = QStringLiteral("Quelle");
    source.AddFrameRect(0, 0, 10, 10);
    const QByteArray good = Record(source);
    // nameAt skips the two page dimensions patched at 0 and 4. framesAt counts back from the end
    // over a trailing four bytes, one frame's twenty bytes and the four-byte frame count.
    const int nameAt = 8, framesAt = good.size() - 4 - 20 - 4;

    // Overwrites bytes in a copy of the good record, so each case breaks exactly one field.
    auto patched = [&](int at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QByteArray nanBytes(reinterpret_cast<const char*>(&nan), 4);
    struct Case {
        const char* What;
        QByteArray Bytes;
    };
    const Case cases[] = {
        {"cut short", good.left(good.size() - 1)},
        {"empty", QByteArray()},
        {"negative name length", patched(nameAt, QByteArray::fromHex("ffffffff"))},
        {"name longer than the record", patched(nameAt, QByteArray::fromHex("00000010"))},
        {"negative frame count", patched(framesAt, QByteArray::fromHex("feffffff"))},
        {"frame count beyond the record", patched(framesAt, QByteArray::fromHex("02000000"))},
        {"zero page width", patched(0, QByteArray(4, '\0'))},
        {"negative page height", patched(4, QByteArray::fromHex("000080bf"))},
        {"page width not a number", patched(0, nanBytes)},
        {"frame value not a number", patched(framesAt + 4, nanBytes)},
    };
    // Every broken record must fail and leave the name, the width and the one frame as they were:
    // a load is all or nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TFBPageTemplate t;
        t.Name = QStringLiteral("alt");
        t.PageWidth = 5;
        t.AddFrameRect(1, 2, 3, 4);
        EXPECT_FALSE(Load(t, c.Bytes));
        EXPECT_EQ(t.Name, QStringLiteral("alt"));
        EXPECT_FLOAT_EQ(t.PageWidth, 5);
        EXPECT_EQ(t.Frames.Count(), 1);
    }
    // The unpatched record still loads, so the failures above come from the patches alone.
    TFBPageTemplate t;
    EXPECT_TRUE(Load(t, good));
    EXPECT_EQ(t.Name, QStringLiteral("Quelle"));
}

// The height limits the scale to 100/200 = 0.5. The frame's right edge at 50 therefore lands at
// 75+25 = 100, and its inside stays white like the rest of the page.
TEST(PageTemplatePreview, PageAndFramesAreCentredInTheRectangle)
{
    TFBPageTemplate t;
    t.PageWidth = 100;
    t.PageHeight = 200;
    t.AddFrameRect(0, 0, 50, 100); // top-left quarter
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    t.DrawPreview(img, QRect(0, 0, 200, 100));
    // The page box is 50 x 100 pixels in the middle: x 75..125.
    EXPECT_EQ(img.pixel(70, 50), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(130, 50), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(110, 75), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(88, 25), qRgb(255, 255, 255));
    EXPECT_TRUE(OutlineNear(img, 100, 25)); // the frame's right edge
    EXPECT_TRUE(OutlineNear(img, 75, 75));  // the page's left edge
}

// Two 100-wide pages fill the 200-pixel rectangle at scale 1, and the right page starts at x 100.
// The frame at 60 to 90 draws at 160 to 190, and mirrored on the left page it lands at 100-90 = 10
// and 100-60 = 40.
TEST(PageTemplatePreview, DoubleTemplateMirrorsTheLeftPage)
{
    TFBPageTemplate t;
    t.PageWidth = 100;
    t.PageHeight = 100;
    t.Doppelseite = true;
    t.AddFrameRect(60, 10, 30, 80); // near the outer edge of the right page
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    t.DrawPreview(img, QRect(0, 0, 200, 100));
    // Frame outlines: right page x 160 and 190; mirrored left page x 10 and 40.
    EXPECT_TRUE(OutlineNear(img, 160, 50));
    EXPECT_TRUE(OutlineNear(img, 40, 50));
    EXPECT_FALSE(OutlineNear(img, 140, 50)); // not copied unmirrored
    // x 60 on the left page lies outside the mirrored frame and shows the white page.
    EXPECT_EQ(img.pixel(60, 50), qRgb(255, 255, 255));
}

} // namespace
