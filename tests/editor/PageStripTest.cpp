// The page strip without a widget: cell geometry, scrolling, hit tests in
// the previews, view moves, the context menu's commands with their undo
// records, the drops, the shading of unused pages and the preview cache.
#include "editor/PageStripModel.h"

#include "ColorAnswer.h"
#include "NoticeLog.h"
#include "base/InfoAusgabe.h"
#include "editor/DragFormats.h"
#include "editor/FrameIds.h"
#include "editor/Multicaster.h"
#include "model/BildManager.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "model/ZadoveroColor.h"
#include "model/ZadoveroPageTemplate.h"
#include "storage/DataFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

class TFakeStripHost : public IPageStripHost {
public:
    void InvalidateStrip() override { ++Invalidations; }
    void InvalidateRect(const QRect& rect) override { Rects.push_back(rect); }
    void ScrollChanged() override {}
    void Post(std::function<void()> work) override { Posted.push_back(std::move(work)); }
    void BeforeStructureChange() override { ++StructureChanges; }

    void RunPosted()
    {
        while (!Posted.empty()) {
            auto work = std::move(Posted.front());
            Posted.erase(Posted.begin());
            work();
        }
    }

    int Invalidations = 0;
    std::vector<QRect> Rects;
    std::vector<std::function<void()>> Posted;
    int StructureChanges = 0;
};

class TFakeInfoOutput : public IInfoOutput {
public:
    void SetStatusText(const QString&) override {}
    void ShowProgress(const QString& text) override { Shown.append(text); }
    void CloseProgress() override { ++Closed; }
    QStringList Shown;
    int Closed = 0;
};

class PageStripTest : public testing::Test, public TNoticeLog {
public:
    PageStripTest()
    {
        Doc.ScreenMode = 1;
        // Book spreads: view 0 is the cover's right page, views 1 .. 6 are
        // pairs, view 7 holds only page 13.
        for (int i = 0; i < 14; ++i)
            AddPage(Doc);
        Strip = std::make_unique<TPageStripModel>(Host, &Caster, &Sender);
        Strip->SetFrameIds(&Ids);
        Strip->Resize(450, 118); // cells 100 pixels wide
        Strip->SetDocument(&Doc);
        Listen(Caster, &Sender);
    }

    TFBPage* Page(int i) { return Doc.Pages.Items(i); }
    TUndoManager& Undo() { return GetUndoManager(); }

    // The paint-box pixel of a point on a page as the strip shows it.
    QPoint At(const TFBPage* page, float x, float y)
    {
        TTransformation t;
        Strip->ThumbnailMapping(Doc.SpreadOfPage(Doc.IndexOfPage(page)), t);
        Doc.PageOrigin(t, page);
        const TPointF p = t.TransformPoint(PointF(x, y));
        return QPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
    }

    TFBPictureElement* FilledFrame(TFBPage* page, float cx, float cy, float w, float h, int seed = 0)
    {
        auto* frame = AddElement<TFBPictureElement>(page, cx, cy, w, h);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor::fromHsv((seed * 70) % 360, 200, 200));
        frame->SetRefIndex(Doc.Bildmanager().AddBitmap(img));
        return frame;
    }

    QString PictureFile(const QString& name)
    {
        const QString path = Svc.TempPath(name);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(path, "PNG");
        return path;
    }

    TDropEffect DropAt(const QMimeData& mime, QPoint at, bool shift = false)
    {
        const TDropEffect e = Strip->Drop(TPageStripModel::DecodeDrop(mime), at.x(), at.y(), shift);
        Host.RunPosted();
        return e;
    }

    std::vector<std::uint64_t> Serials()
    {
        std::vector<std::uint64_t> s;
        for (int i = 0; i < Doc.Pages.Count(); ++i)
            s.push_back(Page(i)->Serial());
        return s;
    }

    QImage Painted()
    {
        QImage image(Strip->ContentWidth(), Strip->ClientHeight(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        Strip->Paint(p, image.rect(), QFont());
        return image;
    }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    TFrameIdTable Ids;
    TFakeStripHost Host;
    int Sender = 0;
    std::unique_ptr<TPageStripModel> Strip;
};

TEST_F(PageStripTest, CellWidthFollowsTheStripHeight)
{
    struct Case {
        int Height, Width, Step;
    };
    for (const Case c : {Case {140, 122, 20}, Case {300, 200, 33}, Case {100, 100, 16}, Case {20, 100, 16}}) {
        Strip->Resize(600, c.Height);
        EXPECT_EQ(Strip->CellWidth(), c.Width) << c.Height;
        EXPECT_EQ(Strip->ScrollStep(), c.Step) << c.Height;
        EXPECT_EQ(Strip->ContentWidth(), 8 * c.Width);
    }
    Strip->Resize(600, 140);
    EXPECT_EQ(Strip->ThumbnailRect(1), QRect(132, 10, 102, 100));
    EXPECT_EQ(Strip->CaptionRect(1), QRect(132, 112, 102, 18));
}

TEST_F(PageStripTest, ScrollIntoViewBringsTheWholeCellInSight)
{
    // 8 cells of 100 pixels in a client 450 wide: at most 350 scrolled.
    struct Case {
        int Start, View, Expected;
    };
    for (const Case c : {Case {0, 3, 0}, Case {0, 4, 50}, Case {0, 7, 350}, Case {300, 2, 200}, Case {300, 5, 300},
                         Case {120, -1, 120}, Case {120, 8, 120}}) {
        Strip->SetScrollPos(c.Start);
        Strip->ScrollIntoView(c.View);
        EXPECT_EQ(Strip->ScrollPos(), c.Expected) << c.Start << " " << c.View;
    }

    // Selecting reports the view once and scrolls to it; the keys walk on
    // and stop at the ends.
    Strip->SetScrollPos(0);
    Strip->SelectView(6);
    Strip->SelectView(6);
    EXPECT_EQ(Strip->ScrollPos(), 250);
    Strip->Step(1);
    Strip->Step(1);
    EXPECT_EQ(Strip->SelectedView(), 7);
    EXPECT_EQ(Views, (std::vector<int> {6, 7}));
    Strip->SelectView(0);
    Strip->Step(-1);
    EXPECT_EQ(Strip->SelectedView(), 0);
    EXPECT_EQ(Strip->ScrollPos(), 0);
}

TEST_F(PageStripTest, GapsAndWhereAViewMayGo)
{
    // Tolerance 100 / 10 + 10 = 20 pixels either side of a gap.
    struct Gap {
        int X, Gap;
    };
    for (const Gap g : {Gap {5, 0}, Gap {19, 0}, Gap {20, -1}, Gap {590, 6}, Gap {619, 6}, Gap {650, -1},
                        Gap {781, 8}, Gap {780, -1}, Gap {681, 7}}) {
        EXPECT_EQ(Strip->InsertionIndexAt(g.X), g.Gap) << g.X;
    }

    // Book spreads: the cover and the last view stay, nothing goes before
    // or after them.
    EXPECT_FALSE(Strip->CanDragView(0));
    EXPECT_FALSE(Strip->CanDragView(7));
    EXPECT_TRUE(Strip->CanDragView(3));
    struct Move {
        int Source, Gap;
        bool Allowed;
    };
    for (const Move m : {Move {3, 6, true}, Move {3, 3, false}, Move {3, 4, false}, Move {3, 0, false},
                         Move {3, 8, false}, Move {3, 1, true}, Move {3, 9, false}}) {
        EXPECT_EQ(Strip->CanMoveViewTo(m.Source, m.Gap), m.Allowed) << m.Source << " to " << m.Gap;
    }
    Doc.ScreenMode = 0;
    Strip->RebuildStrip();
    EXPECT_TRUE(Strip->CanMoveViewTo(3, 0));
    EXPECT_TRUE(Strip->CanMoveViewTo(3, 14));
    EXPECT_TRUE(Strip->CanDragView(0));
    Doc.PrintSetting = 7; // a calendar keeps its months in order
    EXPECT_FALSE(Strip->CanDragView(3));
}

TEST_F(PageStripTest, AViewDroppedOnAGapMovesAndUndoPutsItBack)
{
    const std::vector<std::uint64_t> before = Serials();
    const QByteArray saved = Saved(Doc);
    // View 3 holds pages 5 and 6; on the gap before view 6 it becomes view 5.
    QMimeData mime;
    SetViewIndex(mime, 3);
    EXPECT_EQ(Strip->DragOver(TPageStripModel::DecodeDrop(mime), 600, 50, false), TDropEffect::Move);
    EXPECT_EQ(Strip->Mark(), 6);
    EXPECT_EQ(DropAt(mime, {600, 50}), TDropEffect::Move);
    EXPECT_EQ(Strip->Mark(), TPageStripModel::NoMark);
    const std::vector<std::uint64_t> after = Serials();
    EXPECT_EQ(after[9], before[5]);
    EXPECT_EQ(after[10], before[6]);
    EXPECT_EQ(after[5], before[7]);
    EXPECT_EQ(Strip->SelectedView(), 5);
    EXPECT_EQ(Views.back(), 5);
    EXPECT_EQ(PagesChanged, 1);
    EXPECT_EQ(Host.StructureChanges, 1);
    EXPECT_EQ(Undo().Count(), 1);
    Undo().Undo(Doc);
    EXPECT_EQ(Serials(), before);
    EXPECT_EQ(Saved(Doc), saved);

    // Refused: the view's own gaps, the cover, a stale index, another
    // instance's token, and a move onto the incomplete last spread.
    struct Refused {
        QByteArray Payload;
        int X;
    };
    const QByteArray token = ProcessDragToken();
    for (const Refused& r : {Refused {token + " 3", 300}, Refused {token + " 3", 400}, Refused {token + " 0", 600},
                             Refused {token + " 42", 600}, Refused {"0123456789abcdef 3", 600},
                             Refused {token + " 3", 780}}) {
        QMimeData stale;
        stale.setData(QString::fromLatin1(DragFormat::View), r.Payload);
        EXPECT_EQ(DropAt(stale, {r.X, 50}), TDropEffect::None) << r.Payload.constData() << " at " << r.X;
    }
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_EQ(Serials(), before);
    EXPECT_EQ(Strip->Mark(), TPageStripModel::NoMark);

    // Moving the mark repaints two narrow strips, never a preview.
    Painted();
    const int renders = Strip->RenderCount();
    Host.Rects.clear();
    QMimeData move;
    SetViewIndex(move, 3);
    Strip->DragOver(TPageStripModel::DecodeDrop(move), 195, 50, false);
    Strip->DragOver(TPageStripModel::DecodeDrop(move), 600, 50, false);
    ASSERT_EQ(Host.Rects.size(), 3u);
    EXPECT_EQ(Host.Rects[1], Strip->MarkRect(2));
    EXPECT_LE(Host.Rects[2].width(), 4);
    Strip->DragLeave();
    Painted();
    EXPECT_EQ(Strip->RenderCount(), renders);
}

TEST_F(PageStripTest, FramesAreFoundInThePreviews)
{
    // Overlapping frames: the lower (first) one is handed out.
    TFBPictureElement* lower = FilledFrame(Page(3), 80, 100, 100, 100);
    FilledFrame(Page(3), 120, 100, 100, 100);
    EXPECT_EQ(Strip->FrameAt(At(Page(3), 110, 100).x(), At(Page(3), 110, 100).y()), lower);

    // The right page sits beside the left one behind the spine.
    TFBPictureElement* right = FilledFrame(Page(4), 30, 30, 40, 40);
    QPoint p = At(Page(4), 30, 30);
    EXPECT_EQ(Strip->FrameAt(p.x(), p.y()), right);
    p = At(Page(3), 30, 30);
    EXPECT_EQ(Strip->FrameAt(p.x(), p.y()), nullptr);
    EXPECT_EQ(Strip->StripPageAt(p.x(), p.y()), Page(3));
    // The cover's right page stands alone in view 0.
    TFBPictureElement* cover = FilledFrame(Page(0), 100, 100, 60, 60);
    p = At(Page(0), 100, 100);
    EXPECT_LT(p.x(), 100);
    EXPECT_EQ(Strip->FrameAt(p.x(), p.y()), cover);

    // A turned spread: the frame is found where the turned preview shows it.
    Doc.SetSpreadOrientation(2, 1);
    p = At(Page(3), 30, 30);
    const QPoint unturnedRight = At(Page(4), 30, 30);
    EXPECT_NE(p, unturnedRight);
    TFBPictureElement* turned = FilledFrame(Page(3), 30, 30, 30, 30);
    EXPECT_EQ(Strip->FrameAt(p.x(), p.y()), turned);
    EXPECT_EQ(Strip->StripPageAt(p.x(), p.y()), Page(3));

    // Outside every cell and between the pages nothing is found.
    EXPECT_EQ(Strip->FrameAt(-1, 50), nullptr);
    EXPECT_EQ(Strip->FrameAt(900, 50), nullptr);
    EXPECT_EQ(Strip->StripPageAt(105, 2), nullptr);
}

TEST_F(PageStripTest, UnusedPagesAreShaded)
{
    const QColor white(Qt::white), shade(245, 245, 245);
    const auto pixel = [](const QImage& image, int x, int y) { return image.pixelColor(x, y); };
    // Content ends on page 5, the left page of view 3: its right half and
    // all later cells are shaded, with a red line at the middle.
    FilledFrame(Page(5), 50, 50, 40, 40);
    QImage image = Painted();
    const int gapRow = Strip->ClientHeight() - 29; // between preview and caption
    const QRect area = Strip->ThumbnailRect(3);
    const int mid = area.left() + area.width() / 2;
    EXPECT_EQ(pixel(image, 250, gapRow), white);
    EXPECT_EQ(pixel(image, area.left() + 5, gapRow), white);
    EXPECT_EQ(pixel(image, mid + 5, gapRow), shade);
    EXPECT_EQ(pixel(image, mid + 5, 3), shade);
    EXPECT_EQ(pixel(image, mid, 3), QColor(Qt::red));
    EXPECT_EQ(pixel(image, 450, gapRow), shade);
    EXPECT_EQ(pixel(image, 750, 3), shade);
    // The previews of unused pages are faded too: the same corner of the
    // spread is much lighter in view 6 than in view 2.
    const auto margin = [&](int view) {
        TTransformation t;
        Strip->ThumbnailMapping(view, t);
        const TPointF p = t.TransformPoint(PointF(1, 1));
        return pixel(image, int(p.X) + 1, int(p.Y) + 1).red();
    };
    EXPECT_GT(margin(6), margin(2) + 20);

    // Turned, the lower half is shaded instead.
    Doc.SetSpreadOrientation(3, 1);
    image = Painted();
    const int midY = area.top() + area.height() / 2;
    EXPECT_EQ(pixel(image, 303, midY - 5), white);
    EXPECT_EQ(pixel(image, 303, midY + 5), shade);
    EXPECT_EQ(pixel(image, area.left(), midY + 5), QColor(Qt::red));

    // Ending on a right page shades the next spread whole; single pages
    // are never shaded.
    Doc.SetSpreadOrientation(3, 0);
    FilledFrame(Page(6), 50, 50, 40, 40);
    image = Painted();
    EXPECT_EQ(pixel(image, 395, gapRow), white);
    EXPECT_EQ(pixel(image, 403, gapRow), shade);
    EXPECT_EQ(pixel(image, 495, gapRow), shade);
    Doc.ScreenMode = 0;
    Strip->RebuildStrip();
    image = Painted();
    EXPECT_EQ(pixel(image, 1305, gapRow), white);
}

TEST_F(PageStripTest, MenuCaptionsAndEnablementFollowTheMode)
{
    struct Case {
        int Mode;
        int X; // where the right press lands
        bool Insert, Delete;
        const char* Before;
        const char* Remove;
    };
    const Case cases[] = {
        {1, 350, true, true, "Doppelseite davor einfügen", "Doppelseite löschen"},
        {1, 50, false, false, "Doppelseite davor einfügen", "Doppelseite löschen"},  // the cover
        {1, 750, false, false, "Doppelseite davor einfügen", "Doppelseite löschen"}, // the last view
        {1, 900, false, false, "Doppelseite davor einfügen", "Doppelseite löschen"}, // past the last
        {2, 50, false, false, "Doppelseite davor einfügen", "Doppelseite löschen"},
        {2, 250, true, true, "Doppelseite davor einfügen", "Doppelseite löschen"},
        {0, 50, true, true, "Seite davor einfügen", "Seite löschen"},
        {0, 1450, false, false, "Seite davor einfügen", "Seite löschen"},
    };
    for (const Case& c : cases) {
        Doc.ScreenMode = std::uint8_t(c.Mode);
        Strip->RebuildStrip();
        EXPECT_EQ(Strip->Press(true, c.X, 50), TStripPress::ContextMenu);
        const TStripMenu menu = Strip->Menu();
        EXPECT_EQ(menu.InsertEnabled, c.Insert) << c.Mode << " at " << c.X;
        EXPECT_EQ(menu.DeleteEnabled, c.Delete) << c.Mode << " at " << c.X;
        EXPECT_EQ(menu.InsertBefore, QString::fromUtf8(c.Before));
        EXPECT_EQ(menu.Delete, QString::fromUtf8(c.Remove));
        // Disabled items do nothing even when called.
        Strip->InsertBefore();
        Strip->DeleteView();
        if (!c.Insert) {
            EXPECT_EQ(Undo().Count(), 0);
        }
        Undo().Clear();
        while (Doc.Pages.Count() > 14)
            Doc.Pages.Delete(Doc.Pages.Count() - 1);
        while (Doc.Pages.Count() < 14)
            AddPage(Doc);
    }
    // A release past the last view selects nothing.
    Doc.ScreenMode = 1;
    Strip->RebuildStrip();
    Strip->SelectView(2);
    Strip->Press(false, 900, 50);
    Strip->Release(900, 50);
    EXPECT_EQ(Strip->SelectedView(), 2);
    Strip->Press(false, 450, 50);
    Strip->Release(460, 50);
    EXPECT_EQ(Strip->SelectedView(), 4);
}

TEST_F(PageStripTest, InsertAndDeleteAreUndoneToTheSamePages)
{
    FilledFrame(Page(5), 50, 50, 40, 40);
    AddElement<TFBPictureElement>(Page(6), 50, 50, 40, 40);
    const QByteArray saved = Saved(Doc);
    struct Case {
        const char* Name;
        std::function<void()> Run;
        int Pages, Selected;
    };
    const Case cases[] = {
        {"before", [&] { Strip->InsertBefore(); }, 16, 3},
        {"after", [&] { Strip->InsertAfter(); }, 16, 4},
        {"delete", [&] { Strip->DeleteView(); }, 12, 3},
    };
    for (const Case& c : cases) {
        Strip->SelectView(3);
        Strip->Press(true, 350, 50);
        Svc.Prompts().Answers = {mrYes};
        c.Run();
        EXPECT_EQ(Doc.Pages.Count(), c.Pages) << c.Name;
        EXPECT_EQ(Strip->SelectedView(), c.Selected) << c.Name;
        EXPECT_EQ(Views.back(), c.Selected) << c.Name;
        EXPECT_TRUE(Doc.Modified);
        ASSERT_EQ(Undo().Count(), 1) << c.Name;
        Undo().Undo(Doc);
        Undo().Clear();
        EXPECT_EQ(Saved(Doc), saved) << c.Name;
        Strip->RebuildStrip();
    }
    // The inserted spread copies the frames of the view it was made from.
    Strip->Press(true, 350, 50);
    Strip->InsertAfter();
    EXPECT_EQ(Page(7)->Piclist.Count(), 1);
    EXPECT_FALSE(Frame(Page(7), 0)->HasPicture());
    Undo().Clear();

    // No keeps everything; the question names double pages in book mode.
    Svc.Prompts().Questions.clear();
    Svc.Prompts().Answers = {mrNo};
    const int pages = Doc.Pages.Count();
    Strip->Press(true, 350, 50);
    Strip->DeleteView();
    EXPECT_EQ(Doc.Pages.Count(), pages);
    EXPECT_EQ(Undo().Count(), 0);
    ASSERT_EQ(Svc.Prompts().Questions.size(), 1u);
    EXPECT_EQ(Svc.Prompts().Questions[0].Text, QStringLiteral("Soll die Doppelseite wirklich gelöscht werden?"));
}

class PageStripDropTest : public PageStripTest {};

TEST_F(PageStripDropTest, APictureFromAnotherFrameIsCopiedOrExchanged)
{
    TFBPictureElement* source = FilledFrame(Page(3), 50, 50, 60, 60, 1);
    TFBPictureElement* target = FilledFrame(Page(5), 50, 50, 60, 60, 2);
    const int sourcePicture = source->RefIndex();
    const int targetPicture = target->RefIndex();
    QMimeData mime;
    SetPicFrameId(mime, Strip->FrameId(source));
    const QPoint onSource = At(Page(3), 50, 50);
    const QPoint onTarget = At(Page(5), 50, 50);
    EXPECT_EQ(Strip->DragOver(TPageStripModel::DecodeDrop(mime), onSource.x(), onSource.y(), false),
              TDropEffect::None);

    EXPECT_EQ(DropAt(mime, onTarget, true), TDropEffect::Move);
    EXPECT_EQ(target->RefIndex(), sourcePicture);
    EXPECT_EQ(source->RefIndex(), targetPicture);
    ASSERT_EQ(Changed.size(), 2u);
    EXPECT_EQ(Changed[0].first, source);
    EXPECT_EQ(Changed[1].first, target);

    EXPECT_EQ(DropAt(mime, onTarget), TDropEffect::Copy);
    EXPECT_TRUE(target->HasPicture());
    EXPECT_EQ(Doc.Bildmanager().Find(target->RefIndex()), Doc.Bildmanager().Find(source->RefIndex()));
    EXPECT_EQ(Undo().Count(), 2);
    EXPECT_TRUE(Doc.Modified);

    // After a structure change the number names nothing.
    Ids.Forget();
    EXPECT_EQ(DropAt(mime, onTarget), TDropEffect::None);
    EXPECT_EQ(Undo().Count(), 2);
}

TEST_F(PageStripDropTest, ColoursFillFramesAndOnlyFrames)
{
    TFBPictureElement* frame = AddElement<TFBPictureElement>(Page(5), 50, 50, 60, 60);
    QMimeData plain;
    SetFill(plain, TFBColor(QStringLiteral("Grün"), RGBColor(0, 128, 0)));
    const QPoint empty = At(Page(5), 150, 200);
    EXPECT_EQ(DropAt(plain, empty), TDropEffect::None);
    EXPECT_EQ(Page(5)->Seitenfarbe, TColor(0xFFFFFF));
    EXPECT_EQ(DropAt(plain, At(Page(5), 50, 50)), TDropEffect::Copy);
    EXPECT_FALSE(frame->CanZoomAndTrack);
    EXPECT_EQ(Undo().Count(), 1);

    // "Eigene Farbe" asks after the drop; cancelled, nothing changes.
    QMimeData own;
    SetFill(own, TFBColor(QStringLiteral("Eigene Farbe"), -1));
    TColorAnswer cancel(std::nullopt);
    EXPECT_EQ(DropAt(own, At(Page(5), 50, 50)), TDropEffect::Copy);
    EXPECT_EQ(Undo().Count(), 1);
}

TEST_F(PageStripDropTest, ATemplateLaysOutThePageUnderIt)
{
    AddElement<TFBPictureElement>(Page(6), 50, 50, 60, 60);
    TFBPageTemplate tpl;
    tpl.PageWidth = Doc.PageWidth;
    tpl.PageHeight = Doc.PageHeight;
    tpl.AddFrameRect(10, 10, 100, 100);
    tpl.AddFrameRect(10, 150, 100, 100);
    QMimeData mime;
    SetPageTemplate(mime, tpl);
    const QByteArray saved = Saved(Doc);
    EXPECT_EQ(DropAt(mime, At(Page(6), 150, 200)), TDropEffect::Copy);
    EXPECT_EQ(Page(6)->Piclist.Count(), 2);
    EXPECT_EQ(Page(5)->Piclist.Count(), 0);
    EXPECT_EQ(Host.StructureChanges, 1);
    ASSERT_FALSE(Changed.empty());
    EXPECT_EQ(Changed.back(), std::make_pair(static_cast<TFBElement*>(nullptr), Page(6)));
    Undo().Undo(Doc);
    EXPECT_EQ(Saved(Doc), saved);
}

TEST_F(PageStripDropTest, FilesFillFramesFromTheOneUnderTheDrop)
{
    TFakeInfoOutput output;
    IInfoOutput* previous = InfoAusgabe().GetOutput();
    InfoAusgabe().SetOutput(&output);
    // An oval frame: the strip turns the page for it as for a rectangle.
    TFBPictureElement* first = AddElement<TFBPictureElement>(Page(5), 50, 50, 60, 60);
    TFBPictureElement* second = AddElement<TFBPictureElement>(Page(5), 150, 50, 60, 60);
    TFBPictureElement* third = AddElement<TFBPictureElement>(Page(6), 50, 50, 60, 60);
    QMimeData mime;
    SetFileList(mime, {PictureFile(QStringLiteral("a.png")), PictureFile(QStringLiteral("b.png")),
                       PictureFile(QStringLiteral("c.png"))});
    const TStripDrop drop = TPageStripModel::DecodeDrop(mime);
    const QPoint at = At(Page(5), 50, 50);
    EXPECT_EQ(Strip->Drop(drop, at.x(), at.y(), false), TDropEffect::Copy);
    // Nothing is loaded inside the drop itself.
    EXPECT_FALSE(first->HasPicture());
    Host.RunPosted();
    InfoAusgabe().SetOutput(previous);
    EXPECT_TRUE(first->HasPicture());
    EXPECT_TRUE(second->HasPicture());
    EXPECT_TRUE(third->HasPicture());
    EXPECT_EQ(output.Shown, QStringList({QStringLiteral("Bild 1 von 3 wird geladen"),
                                         QStringLiteral("Bild 2 von 3 wird geladen"),
                                         QStringLiteral("Bild 3 von 3 wird geladen")}));
    EXPECT_GE(output.Closed, 1);
    EXPECT_EQ(Changed.size(), 3u);
    EXPECT_EQ(Undo().Count(), 3);

    AddPage(Doc); // single page product: the only frame, even an oval one, turns its page
    Doc.ScreenMode = 0;
    Doc.Pages.Clear();
    TFBPictureElement* oval = AddElement<TFBPictureElement>(AddPage(Doc), 100, 100, 80, 80);
    oval->RegionTyp = 1;
    Strip->RebuildStrip();
    QMimeData one;
    SetFileList(one, {PictureFile(QStringLiteral("wide.png"))});
    DropAt(one, At(Doc.Pages.Items(0), 100, 100));
    EXPECT_TRUE(oval->HasPicture());
    EXPECT_EQ(Doc.Pages.Items(0)->Seitenausrichtung, 1);
}

class PageStripCacheTest : public PageStripTest {};

TEST_F(PageStripCacheTest, OnlyTheChangedPagesCellIsRenderedAgain)
{
    FilledFrame(Page(5), 50, 50, 60, 60, 1);
    FilledFrame(Page(8), 50, 50, 60, 60, 2);
    // Opened from its file, the project has its pictures encoded only.
    QByteArray bytes = Saved(Doc);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMemoryDataFile file(buffer);
    Doc.LoadFromFile(file);
    Strip->SetDocument(&Doc);
    TFBPictureElement* frame = Frame(Page(5), 0);
    int fullDecodes = 0;
    TBildmanager& store = Doc.Bildmanager();
    const TBildmanager::TDecoder decode = store.Decoder;
    store.Decoder = [&](const QByteArray& bytes, const TDecodeOptions& options) {
        // A preview decodes to its reduced size; only an empty size is a
        // full decoding.
        if (options.ScaledSize.isEmpty())
            ++fullDecodes;
        return decode(bytes, options);
    };
    Strip->Resize(900, 118);
    Painted();
    EXPECT_EQ(Strip->RenderCount(), 8);
    Painted();
    EXPECT_EQ(Strip->RenderCount(), 8);

    // One change repaints the one cell of its page, whoever reports it.
    frame->CenterX = 80;
    Caster.ElementChanged(&Receiver, frame, frame->Page);
    Painted();
    EXPECT_EQ(Strip->RenderCount(), 9);

    // A moved spread keeps its preview; so do the others.
    QMimeData move;
    SetViewIndex(move, 3);
    DropAt(move, {600, 50});
    Painted();
    EXPECT_EQ(Strip->RenderCount(), 9);
    EXPECT_EQ(Strip->CachedCells(), 8);

    // Undo, language and shadows drop them all.
    Strip->DropCache();
    Painted();
    EXPECT_EQ(Strip->RenderCount(), 17);
    // Previews come from the thumbnails, never from full decodings.
    EXPECT_EQ(fullDecodes, 0);
}

} // namespace
