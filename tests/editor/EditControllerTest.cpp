// The edit controller driven by window pixels through a windowless view:
// what a press starts, panning and moving with their undo records, the
// wheel, the arrow keys, the context menu, the commands and the drops.

#include "editor/EditController.h"

#include "ColorAnswer.h"
#include "FakeEditView.h"
#include "NoticeLog.h"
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
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives TEditController through window pixels on a TFakeEditView and checks what it does to a
// five-page document in book spreads. It covers which drag a press starts, the hover cursor,
// panning, moving, handle drags, the wheel, arrow keys, the context menu and its commands, and
// drops decoded from QMimeData. View->At turns a page point into the window pixel the controller
// receives, so tests are written in page units. Most changes must push exactly one undo record,
// whose undo brings back the saved document bytes. TFakeFrameDialog answers the frame dialog with
// NewColor and, when set, NewWidth, and counts its runs.
class TFakeFrameDialog : public IFrameDialog {
public:
    // false makes Run report a cancel and leave both colour and width untouched.
    bool Accept = true;
    TColor NewColor = clRed;
    // Left empty, the width keeps the value it arrived with.
    std::optional<float> NewWidth;
    // Counted on every call, whether accepted or cancelled.
    int Runs = 0;
    bool Run(TColor& color, float& width) override
    {
        ++Runs;
        if (!Accept)
            return false;
        color = NewColor;
        if (NewWidth)
            width = *NewWidth;
        return true;
    }
};

// A document of five pages in book spreads: view 0 is page 0 alone, view
// 1 pages 1 and 2, view 2 pages 3 and 4. The view shows view 1.
class EditControllerTest : public testing::Test, public TNoticeLog {
public:
    EditControllerTest()
    {
        // ScreenMode 1 is set before the pages are added, as in the clipboard editor, for the
        // spread layout described above.
        Doc.ScreenMode = 1;
        for (int i = 0; i < 5; ++i)
            AddPage(Doc);
        View = std::make_unique<TFakeEditView>(&Doc);
        // The controller reports through Caster. Listen connects the fixture's notice log to it,
        // so tests can read Changed, Views and PagesChanged after controller calls.
        Ctl = std::make_unique<TEditController>(*View, &Caster, View.get());
        View->Controller = Ctl.get();
        // The picture drag format carries frame ids, which DropTest gets from Ids.IdOf.
        Ctl->SetFrameIds(&Ids);
        // Every test starts on view 1, which shows pages 1 and 2.
        View->Map.SetViewIndex(1);
        Listen(Caster, View.get());
    }

    TFBPage* Page(int i) { return Doc.Pages.Items(i); }
    TUndoManager& Undo() { return GetUndoManager(); }

    // A picture file of the given size: left half red, right half blue.
    QString Picture(const QString& name, int w, int h)
    {
        const QString path = Svc.TempPath(name);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(200, 20, 20));
        for (int y = 0; y < h; ++y)
            for (int x = w / 2; x < w; ++x)
                img.setPixelColor(x, y, QColor(20, 20, 200));
        img.save(path, "PNG");
        return path;
    }

    // The default 400 by 300 picture has the 4:3 proportion of an 80 by 60 frame, so it fills such
    // a frame with no room to pan.
    TFBPictureElement* FilledFrame(TFBPage* page, float cx, float cy, float w, float h, int pw = 400,
                                   int ph = 300)
    {
        auto* frame = AddElement<TFBPictureElement>(page, cx, cy, w, h);
        frame->LoadPicture(Picture(QStringLiteral("p%1.png").arg(++Files), pw, ph));
        return frame;
    }

    void Press(QPoint p, TEditButton button = ebLeft, unsigned shift = 0)
    {
        Ctl->MouseDown(button, shift, p.x(), p.y());
    }
    void Move(QPoint p) { Ctl->MouseMove(0, p.x(), p.y()); }
    // Moves in two steps, halfway and then to the end, so the controller sees an intermediate
    // position before the release.
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        Move(from + (to - from) / 2);
        Move(to);
        Ctl->MouseUp();
    }

    TTestServices Svc;
    TFBDocument Doc;
    TMulticaster Caster;
    TFrameIdTable Ids;
    std::unique_ptr<TFakeEditView> View;
    std::unique_ptr<TEditController> Ctl;
    int Files = 0;
};

TEST_F(EditControllerTest, APressChoosesTheDragModeItsRecordAndTheHoverCursor)
{
    TFBPage* left = Page(1);
    TFBTextElement* text = AddElement<TFBTextElement>(left, 60, 60, 40, 20);
    FilledFrame(left, 100, 150, 80, 60);
    TFBPictureElement* empty = AddElement<TFBPictureElement>(left, 100, 240, 60, 40);
    TFBPictureElement* colour = AddElement<TFBPictureElement>(Page(2), 60, 60, 50, 50);
    colour->SetSolidColor(clRed);
    AddElement<TFBKalenderElement>(Page(2), 100, 200, 80, 60);
    empty->Width = 60;

    struct Case {
        const char* Name;
        TEditButton Button;
        unsigned Shift;
        float Zoom;
        QPoint At;
        TDragMode Mode;
        int Records;
        int Hover;
    };
    // Window points over each element's centre. onNothing is a spot on page 2 that no element
    // covers.
    const QPoint onText = View->At(left, 60, 60);
    const QPoint onPhoto = View->At(left, 100, 150);
    const QPoint onEmpty = View->At(left, 100, 240);
    const QPoint onColour = View->At(Page(2), 60, 60);
    const QPoint onCalendar = View->At(Page(2), 100, 200);
    const QPoint onNothing = View->At(Page(2), 180, 280);
    // Records counts the undo records a press pushes before any move. A release without a move
    // takes them back, which the loop checks.
    const Case cases[] = {
        {"text", ebLeft, 0, 1, onText, TDragMode::MoveElement, 1, crViewMove},
        {"picture", ebLeft, 0, 1, onPhoto, TDragMode::PanPicture, 1, crViewOpenHand},
        {"empty frame", ebLeft, 0, 1, onEmpty, TDragMode::PanPicture, 0, crViewArrow},
        {"colour area", ebLeft, 0, 1, onColour, TDragMode::PanPicture, 1, crViewArrow},
        {"calendar", ebLeft, 0, 1, onCalendar, TDragMode::None, 0, crViewArrow},
        {"nothing", ebLeft, 0, 1, onNothing, TDragMode::None, 0, crViewArrow},
        // Shift pans only a view that can scroll.
        {"shift at zoom 1", ebLeft, esShift, 1, onText, TDragMode::MoveElement, 1, crViewMove},
        {"middle at zoom 1", ebMiddle, 0, 1, onText, TDragMode::None, 0, crViewMove},
        {"right", ebRight, 0, 1, onText, TDragMode::None, 0, crViewMove},
        {"shift zoomed", ebLeft, esShift, 2, QPoint(400, 300), TDragMode::PanView, 0, crViewGrab},
        {"middle zoomed", ebMiddle, 0, 2, QPoint(400, 300), TDragMode::PanView, 0, crViewArrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // At zoom 1 the view cannot scroll, and at 2 it can. That is what separates the shift and
        // middle cases.
        View->Map.ZoomAt(400, 300, c.Zoom);
        ASSERT_EQ(View->Map.Zoom(), c.Zoom);
        // Hovering first with the same shift state gives the cursor to check before the press.
        Ctl->MouseMove(c.Shift, c.At.x(), c.At.y());
        EXPECT_EQ(View->Cursor, c.Hover);
        const int before = Undo().Count();
        Ctl->MouseDown(c.Button, c.Shift, c.At.x(), c.At.y());
        EXPECT_EQ(Ctl->DragMode(), c.Mode);
        EXPECT_EQ(Undo().Count() - before, c.Records);
        // Released without moving: nothing changed, so no record stays and
        // the document is not modified.
        Ctl->MouseUp();
        EXPECT_EQ(Ctl->DragMode(), TDragMode::None);
        EXPECT_EQ(Undo().Count(), before);
        EXPECT_FALSE(Doc.Modified);
        // The zoom is reset so the next case's window points line up with the page again.
        View->Map.ZoomAt(400, 300, 1);
    }

    // A handle of the selected text starts a handle drag; a double click
    // starts nothing.
    Press(onText);
    Ctl->MouseUp();
    ASSERT_EQ(View->Sel, text);
    // The text spans x 40 to 80, so x 80 is the handle on its right edge.
    const QPoint rightEdge = View->At(left, 80, 60);
    Ctl->MouseMove(0, rightEdge.x(), rightEdge.y());
    EXPECT_EQ(View->Cursor, crTrackSizeWE);
    // The last argument marks a double click. It starts no drag and keeps the text selected
    // instead of choosing the photo.
    Ctl->MouseDown(ebLeft, 0, onPhoto.x(), onPhoto.y(), true);
    EXPECT_EQ(Ctl->DragMode(), TDragMode::None);
    EXPECT_EQ(View->Sel, text);
    Press(rightEdge);
    EXPECT_EQ(Ctl->DragMode(), TDragMode::HandleDrag);
    EXPECT_EQ(Undo().Count(), 1);
    // A 30-pixel drag of the right handle keeps the left edge at 40. The width grows by twice the
    // centre's shift, whatever page distance 30 pixels become.
    Move(rightEdge + QPoint(30, 0));
    Ctl->MouseUp();
    EXPECT_GT(text->Width, 40);
    EXPECT_FLOAT_EQ(text->Width - 40, 2 * (text->CenterX - 60));
    EXPECT_TRUE(View->Track.Visible);
    EXPECT_TRUE(Doc.Modified);
    Undo().Undo(Doc);
    // Undo restores the width of 40 on page 1's first element.
    EXPECT_EQ(Page(1)->Elementlist.Items(0)->Width, 40);
}

TEST_F(EditControllerTest, PanningKeepsTheOffsetsInsideTheFrameAndReachesLinkedFrames)
{
    // 400 x 300 in a frame of 80 x 60: the picture fits exactly, so only
    // a zoom makes room to pan.
    TFBPictureElement* exact = FilledFrame(Page(1), 100, 100, 80, 60);
    const QPoint mid = View->At(Page(1), 100, 100);
    // A drag of 40 by 25 pixels finds no slack, so both offsets stay at 0.5.
    Drag(mid, mid + QPoint(40, 25));
    EXPECT_EQ(exact->OffsetX(), 0.5f);
    EXPECT_EQ(exact->OffsetY(), 0.5f);
    EXPECT_EQ(Undo().Count(), 0) << "a pan that moved nothing keeps no record";

    // A tall picture pans vertically only; far drags stop at the edges.
    TFBPictureElement* tall = FilledFrame(Page(2), 100, 100, 80, 60, 300, 600);
    // The 300 by 600 picture is twice as tall as wide while the frame is 4:3, so it has vertical
    // slack only.
    const QPoint p = View->At(Page(2), 100, 100);
    // Dragging down 20 pixels lowers OffsetY below 0.5. A drag of 5000 pixels down clamps it at 0,
    // and 5000 up clamps it at 1.
    Drag(p, p + QPoint(0, 20));
    EXPECT_EQ(tall->OffsetX(), 0.5f);
    EXPECT_LT(tall->OffsetY(), 0.5f);
    EXPECT_GE(tall->OffsetY(), 0.0f);
    Drag(p, p + QPoint(0, 5000));
    EXPECT_EQ(tall->OffsetY(), 0.0f);
    Drag(p, p - QPoint(0, 5000));
    EXPECT_EQ(tall->OffsetY(), 1.0f);
    // Each of the three pans that moved something kept one record.
    EXPECT_EQ(Undo().Count(), 3);
    EXPECT_TRUE(Doc.Modified);
    Undo().Undo(Doc);
    // Undo reverts only the last pan, from 1 back to 0.
    EXPECT_EQ(Frame(Page(2), 0)->OffsetY(), 0.0f);

    // Two linked frames share the picture laid over both: panning one
    // moves the other's offsets too.
    TFBPictureElement* a = FilledFrame(Page(3), 60, 100, 60, 60, 1000, 1000);
    TFBPictureElement* b = AddElement<TFBPictureElement>(Page(3), 140, 100, 60, 60);
    TFBPictureLink* link = Doc.AddPictureLink();
    link->Add(a);
    link->Add(b);
    a->Sync();
    // View 2 shows page 3, where the linked pair lies.
    View->Map.SetViewIndex(2);
    // The frames span x 30 to 90 and 110 to 170, a union of 140 by 60. A 1000 by 1000 picture
    // across it has vertical slack only, so the upward drag raises OffsetY on both frames while
    // OffsetX stays 0.5.
    const QPoint q = View->At(Page(3), 60, 100);
    Drag(q, q + QPoint(0, -10));
    EXPECT_GT(a->OffsetY(), 0.5f);
    EXPECT_EQ(b->OffsetY(), a->OffsetY());
    EXPECT_EQ(a->OffsetX(), 0.5f) << "the union of both frames is as wide as the picture";
}

TEST_F(EditControllerTest, MovingATextToTheOtherPageAndBack)
{
    // Neighbours placed before and after the moving text, so the undo must restore the text's
    // place between them.
    AddElement<TFBTextElement>(Page(1), 30, 30, 20, 10);
    TFBTextElement* text = AddElement<TFBTextElement>(Page(1), 100, 100, 40, 20);
    AddElement<TFBTextElement>(Page(1), 150, 30, 20, 10);
    const QByteArray before = Saved(Doc);

    const QPoint from = View->At(Page(1), 100, 100);
    // A point on page 2, the right page of the same view, so the drag crosses the spine.
    const QPoint to = View->At(Page(2), 50, 120);
    Drag(from, to);
    EXPECT_EQ(text->Page, Page(2));
    // Page 2 was empty, so the text arrives at index 0.
    EXPECT_EQ(Page(2)->Elementlist.IndexOf(text), 0);
    EXPECT_NEAR(text->CenterX, 50, 1);
    EXPECT_NEAR(text->CenterY, 120, 1);
    EXPECT_TRUE(View->Track.Visible);
    EXPECT_EQ(View->Track.X, text->CenterX);
    ASSERT_EQ(Undo().Count(), 1);
    ASSERT_FALSE(Changed.empty());
    // The last report names the text's new page.
    EXPECT_EQ(Changed.back().second, Page(2));
    // The page it left is reported as well, so its thumbnail follows.
    EXPECT_NE(std::find(Changed.begin(), Changed.end(), std::make_pair<TFBElement*, TFBPage*>(nullptr, Page(1))),
              Changed.end());

    Undo().Undo(Doc);
    EXPECT_EQ(Page(2)->Elementlist.Count(), 0);
    EXPECT_EQ(Page(1)->Elementlist.Count(), 3);
    // Undo restores page 1, including the text's place between its neighbours, down to the saved
    // bytes.
    EXPECT_EQ(Saved(Doc), before);
}

TEST_F(EditControllerTest, AMouseUpCompletesItsOwnRecordNotTheTopOne)
{
    TFBTextElement* text = AddElement<TFBTextElement>(Page(1), 100, 100, 40, 20);
    TFBTextElement* other = AddElement<TFBTextElement>(Page(2), 60, 60, 20, 10);
    const QPoint from = View->At(Page(1), 100, 100);
    Press(from);
    Move(View->At(Page(2), 120, 100));
    // Something else pushes meanwhile (a panel's edit).
    Undo().AddElementSizePos(*other);
    other->CenterX = 70;
    // The release completes the drag's record, which now lies below the one pushed meanwhile.
    Ctl->MouseUp();
    ASSERT_EQ(Undo().Count(), 2);
    Undo().Undo(Doc);
    EXPECT_EQ(other->CenterX, 60);
    EXPECT_EQ(text->Page, Page(2)) << "the top record was left alone";
    Undo().Undo(Doc);
    ASSERT_EQ(Page(1)->Elementlist.Count(), 1) << "the drag's record knew where the text went";
    EXPECT_EQ(Page(1)->Elementlist.Items(0)->CenterX, 100);
}

TEST_F(EditControllerTest, WhatEndsADragAndWhatIsIgnoredDuringOne)
{
    TFBTextElement* text = AddElement<TFBTextElement>(Page(1), 100, 100, 40, 20);
    TFBPictureElement* frame = FilledFrame(Page(2), 100, 100, 80, 60);
    const QPoint from = View->At(Page(1), 100, 100);
    const QPoint photo = View->At(Page(2), 100, 100);

    struct Case {
        const char* Name;
        std::function<void()> Interrupt;
    };
    // Each interrupt must end the move by itself, so the later MouseUp finds no drag and adds no
    // second record.
    const Case cases[] = {
        {"right press", [&] { Press(photo, ebRight); }},
        {"second press", [&] { Press(photo); }},
        {"focus lost", [&] { Ctl->EndDrag(); }},
        {"structure change", [&] { View->BeforeStructureChange(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int records = Undo().Count();
        Press(from);
        Move(from + QPoint(10, 0));
        // Arrows and the wheel do nothing while the mouse holds the text.
        const float x = text->CenterX;
        // KeyDown and Wheel still return true and take the event, while changing nothing.
        EXPECT_TRUE(Ctl->KeyDown(TEditKey::Left));
        EXPECT_TRUE(Ctl->Wheel(0, -120, photo.x(), photo.y()));
        EXPECT_EQ(text->CenterX, x);
        EXPECT_EQ(frame->Zoom(), 1.0f);
        c.Interrupt();
        EXPECT_NE(Ctl->DragMode(), TDragMode::MoveElement);
        Ctl->MouseUp();
        // Exactly one record per case, however the drag was ended.
        EXPECT_EQ(Undo().Count(), records + 1);
        // The ended drag's record is complete: undo puts the text back.
        Undo().Undo(Doc);
        EXPECT_EQ(text->CenterX, 100);
        EXPECT_EQ(text->Page, Page(1));
        // Each case starts with nothing selected.
        View->Select(nullptr);
    }

    // Delete during a drag finishes the drag, then deletes.
    View->Select(nullptr);
    Press(from);
    Move(from + QPoint(10, 0));
    // Delete returns true. The drag's record and the delete's record are separate, so one undo
    // brings back the text where the drag left it.
    EXPECT_TRUE(Ctl->KeyDown(TEditKey::Delete));
    EXPECT_EQ(Page(1)->Elementlist.Count(), 0);
    EXPECT_EQ(Ctl->DragMode(), TDragMode::None);
    Ctl->MouseUp();
    Undo().Undo(Doc);
    ASSERT_EQ(Page(1)->Elementlist.Count(), 1);
    // The 10 window pixels become 10 / FitScale page units, so the restored CenterX is 100 plus
    // that, within half a unit.
    EXPECT_NEAR(Page(1)->Elementlist.Items(0)->CenterX, 100 + 10 / View->Map.FitScale(), 0.5);
}

TEST_F(EditControllerTest, ArrowKeysMoveInTheScreenDirectionAndHandOverInSpreads)
{
    struct Case {
        const char* Name;
        std::uint8_t Turned;
        float Angle;
        TEditKey Key;
        float Dx, Dy;
    };
    // Dx and Dy are the page shifts of one arrow press. With Seitenausrichtung 1, Right at
    // ScreenQuerformatWinkel +90 lowers CenterY by 1, and at -90 raises it by 1.
    const Case cases[] = {
        {"right", 0, 90, TEditKey::Right, 1, 0},
        {"up", 0, 90, TEditKey::Up, 0, -1},
        {"right, turned +90", 1, 90, TEditKey::Right, 0, -1},
        {"up, turned +90", 1, 90, TEditKey::Up, -1, 0},
        {"right, turned -90", 1, -90, TEditKey::Right, 0, 1},
        {"down, turned -90", 1, -90, TEditKey::Down, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.ScreenQuerformatWinkel = c.Angle;
        Page(1)->Seitenausrichtung = c.Turned;
        Page(2)->Seitenausrichtung = c.Turned;
        // A new text at 100, 100 for each case, removed again at its end so cases do not pile up.
        TFBTextElement* text = AddElement<TFBTextElement>(Page(1), 100, 100, 40, 20);
        View->Select(text);
        EXPECT_TRUE(Ctl->KeyDown(c.Key));
        EXPECT_FLOAT_EQ(text->CenterX - 100, c.Dx);
        EXPECT_FLOAT_EQ(text->CenterY - 100, c.Dy);
        EXPECT_EQ(View->Track.X, text->CenterX);
        // Screen and mapping agree: the move shows the way the arrow points.
        View->Map.SetupTransformation();
        Page(1)->Elementlist.Remove(text);
        View->Sel = nullptr;
    }
    Page(1)->Seitenausrichtung = Page(2)->Seitenausrichtung = 0;

    // Past the spine the element changes page; the first and last views
    // have no other page to go to.
    const float pw = Doc.PageWidth, s = Doc.Stegbreite;
    // Half a unit before that point, so one Right step crosses it.
    TFBTextElement* text = AddElement<TFBTextElement>(Page(1), pw + s - 0.5f, 100, 40, 20);
    View->Select(text);
    Ctl->KeyDown(TEditKey::Right);
    EXPECT_EQ(text->Page, Page(2));
    EXPECT_FLOAT_EQ(text->CenterX, 0.5f);
    // Back over the spine only once it is left behind.
    Ctl->KeyDown(TEditKey::Left);
    Ctl->KeyDown(TEditKey::Left);
    EXPECT_EQ(text->Page, Page(2));
    // Two Left steps bring the text to -0.5 and then -1.5 on page 2 without a handover. The third
    // step, to -2.5, hands it back as pw + s - 2.5 on page 1.
    Ctl->KeyDown(TEditKey::Left);
    EXPECT_EQ(text->Page, Page(1));
    EXPECT_FLOAT_EQ(text->CenterX, pw + s - 2.5f);
    // One record per arrow press: one Right and three Left steps make four.
    for (int i = 0; i < 4; ++i)
        Undo().Undo(Doc);
    ASSERT_EQ(Page(1)->Elementlist.Count(), 1);
    EXPECT_FLOAT_EQ(Page(1)->Elementlist.Items(0)->CenterX, pw + s - 0.5f);

    View->Map.SetViewIndex(0);
    // View 0 holds page 0 alone, so moving left past -s has no page to hand over to.
    TFBTextElement* cover = AddElement<TFBTextElement>(Page(0), -s + 0.5f, 100, 40, 20);
    View->Select(cover);
    Ctl->KeyDown(TEditKey::Left);
    EXPECT_EQ(cover->Page, Page(0));
}

TEST_F(EditControllerTest, WheelStepsOnAFrameMakeOneRecordAndNeverScroll)
{
    TFBPictureElement* frame = FilledFrame(Page(1), 100, 100, 80, 60);
    const QPoint p = View->At(Page(1), 100, 100);
    // Ten steps of -120 each add 0.03 to the zoom, reaching 1.3, and select the frame. All ten
    // steps share one record.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(Ctl->Wheel(0, -120, p.x(), p.y()));
    EXPECT_NEAR(frame->Zoom(), 1.3f, 1e-4);
    EXPECT_EQ(View->Sel, frame);
    EXPECT_EQ(Undo().Count(), 1);
    EXPECT_TRUE(Doc.Modified);
    Ctl->Wheel(0, 240, p.x(), p.y());
    EXPECT_NEAR(frame->Zoom(), 1.24f, 1e-4);
    Undo().Undo(Doc);
    EXPECT_EQ(frame->Zoom(), 1.0f);
    EXPECT_EQ(Undo().Count(), 0);

    // Over an empty frame or empty page the wheel is not taken.
    AddElement<TFBPictureElement>(Page(2), 100, 100, 80, 60);
    const QPoint q = View->At(Page(2), 100, 100);
    // false means the wheel event is not taken here.
    EXPECT_FALSE(Ctl->Wheel(0, -120, q.x(), q.y()));
    // Ctrl zooms the view about the mouse.
    EXPECT_TRUE(Ctl->Wheel(esCtrl, -240, q.x(), q.y()));
    // Each -120 with Ctrl multiplies the view zoom by 1.05, so -240 gives 1.05 squared.
    EXPECT_NEAR(View->Map.Zoom(), 1.05 * 1.05, 1e-5);
}

TEST_F(EditControllerTest, APictureWithoutPixelsIsEmptyForEveryPictureCommand)
{
    // A file that is not a picture at all stays in the store without
    // pixels, as a project may hold it.
    const QString junk = Svc.TempPath(QStringLiteral("junk.jpg"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    TFBPictureElement* frame = AddElement<TFBPictureElement>(Page(1), 100, 100, 80, 60);
    // LoadPicture accepts the unreadable file, so the frame reports a picture that has no pixels.
    frame->LoadPicture(junk);
    ASSERT_TRUE(frame->HasPicture());
    const QPoint p = View->At(Page(1), 100, 100);

    // Hover, drag and wheel all treat the frame as empty. The cursor is the arrow, no pan record
    // is kept, the wheel is not taken and the document stays unmodified.
    Ctl->MouseMove(0, p.x(), p.y());
    EXPECT_EQ(View->Cursor, crViewArrow);
    Drag(p, p + QPoint(20, 20));
    EXPECT_FALSE(Ctl->Wheel(0, -120, p.x(), p.y()));
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_FALSE(Doc.Modified);

    // The right press opens the menu for this frame, where both rotations must be disabled.
    Press(p, ebRight);
    for (const TMenuItem& item : Ctl->ContextMenu()) {
        if (item.Command == TMenuCommand::RotateLeft || item.Command == TMenuCommand::RotateRight) {
            EXPECT_FALSE(item.Enabled);
        }
    }
    // Made a colour area, it still has no pixels: the question starts at
    // white.
    frame->CanZoomAndTrack = false;
    // An answer is given so the question is asked and its starting colour is recorded in
    // answer.Asked.
    TColorAnswer answer(RGBColor(1, 2, 3));
    Ctl->RunMenuCommand(TMenuCommand::ChangeColor);
    ASSERT_EQ(answer.Asked.size(), 1u);
    EXPECT_EQ(answer.Asked[0], clWhite);
    // The answered colour gives the frame pixels.
    EXPECT_TRUE(HasPicturePixels(*frame));
}

// One context menu scenario. Setup builds the document, X and Y is the right-click point, and
// Items lists the shown commands with their enabled state in menu order, leaving out separators,
// cut, copy and paste.
struct TMenuCase {
    const char* Name;
    std::function<void(EditControllerTest&, TFBDocument&)> Setup;
    // The page point clicked on page 1.
    float X, Y;
    std::vector<std::pair<TMenuCommand, bool>> Items;
};

class ContextMenuTest : public EditControllerTest {};

TEST_F(ContextMenuTest, ItemsFollowWhatLiesUnderTheRightClick)
{
    using C = TMenuCommand;
    // The menu for a free spot on page 1. RemovePageBackground stays off until the page has a
    // colour.
    const std::vector<std::pair<C, bool>> pageItems = {
        {C::ToggleOrientation, true}, {C::PageBackground, true}, {C::RemovePageBackground, false},
        {C::InsertPageBefore, true},  {C::InsertPageAfter, true}, {C::DeletePage, true},
        {C::PreviousView, true},      {C::NextView, true},
    };
    auto colouredPage = pageItems;
    // Index 2 is RemovePageBackground.
    colouredPage[2].second = true;
    const std::vector<std::pair<C, bool>> photoItems = {
        {C::RotateLeft, true},   {C::RotateRight, true},    {C::FilterHKIG, false},
        {C::FilterHSL, false},   {C::FilterSWCol, false},   {C::FilterRoteAugen, false},
        {C::ChangeColor, false}, {C::Frame, true},          {C::Delete, true},
    };
    auto borderless = photoItems;
    // Index 7 is Frame, which a photo's menu leaves out entirely when PrintBorderless is set.
    borderless.erase(borderless.begin() + 7);
    const std::vector<std::pair<C, bool>> emptyFrame = {
        {C::RotateLeft, false},  {C::RotateRight, false},  {C::FilterHKIG, false},
        {C::FilterHSL, false},   {C::FilterSWCol, false},  {C::FilterRoteAugen, false},
        {C::ChangeColor, false}, {C::Frame, true},         {C::Delete, false},
    };
    auto colourArea = emptyFrame;
    // Indices 6 and 8 are ChangeColor and Delete. A colour area can be recoloured and deleted, an
    // empty frame neither.
    colourArea[6].second = true;
    colourArea[8].second = true;

    const TMenuCase cases[] = {
        {"white page", [](EditControllerTest&, TFBDocument&) {}, 100, 250, pageItems},
        {"coloured page", [](EditControllerTest&, TFBDocument& d) { d.Pages.Items(1)->Seitenfarbe = clRed; },
         100, 250, colouredPage},
        {"photo", [](EditControllerTest& t, TFBDocument& d) { t.FilledFrame(d.Pages.Items(1), 100, 100, 80, 60); },
         100, 100, photoItems},
        {"photo, borderless single prints",
         [](EditControllerTest& t, TFBDocument& d) {
             d.PrintBorderless = true;
             t.FilledFrame(d.Pages.Items(1), 100, 100, 80, 60);
         },
         100, 100, borderless},
        {"empty frame", [](EditControllerTest&, TFBDocument& d) {
             AddElement<TFBPictureElement>(d.Pages.Items(1), 100, 100, 80, 60); },
         100, 100, emptyFrame},
        {"colour area", [](EditControllerTest&, TFBDocument& d) {
             AddElement<TFBPictureElement>(d.Pages.Items(1), 100, 100, 80, 60)->SetSolidColor(clRed); },
         100, 100, colourArea},
        {"text", [](EditControllerTest&, TFBDocument& d) {
             AddElement<TFBTextElement>(d.Pages.Items(1), 100, 100, 80, 60); },
         100, 100, {{C::Delete, true}}},
        {"calendar", [](EditControllerTest&, TFBDocument& d) {
             AddElement<TFBKalenderElement>(d.Pages.Items(1), 100, 100, 80, 60); },
         100, 100, {{C::Delete, false}}},
    };
    for (const TMenuCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.PrintBorderless = false;
        Page(1)->Seitenfarbe = clWhite;
        // All three element lists of page 1 are cleared, and the page colour and borderless flag
        // are reset, so each case starts from a bare page.
        for (int i = 0; i < 3; ++i)
            PageElementList(*Page(1), i).Clear();
        c.Setup(*this, Doc);
        // A right press opens no drag.
        Press(View->At(Page(1), c.X, c.Y), ebRight);
        EXPECT_EQ(Ctl->DragMode(), TDragMode::None);
        std::vector<std::pair<C, bool>> shown;
        const std::vector<TMenuItem> items = Ctl->ContextMenu();
        for (const TMenuItem& item : items) {
            // Without a clipboard port nothing pastes; cut and copy go
            // with delete (editor/ClipboardTest.cpp).
            if (item.Command == C::Cut || item.Command == C::Copy)
                EXPECT_EQ(item.Enabled, CanDeleteElement(Ctl->RightClickElement()));
            else if (item.Command == C::Paste)
                EXPECT_FALSE(item.Enabled);
            else if (item.Command != C::Separator)
                shown.emplace_back(item.Command, item.Enabled);
        }
        EXPECT_EQ(shown, c.Items);
    }

    // The filters open once their runner is installed, and a cancelled one
    // changes nothing.
    Ctl->SetFilterRunner([](TFBPictureElement& frame, TPictureFilter) {
        GetUndoManager().AddBildFilter(frame);
        return false;
    });
    FilledFrame(Page(1), 100, 100, 80, 60);
    Press(View->At(Page(1), 100, 100), ebRight);
    for (const TMenuItem& item : Ctl->ContextMenu()) {
        if (item.Command == C::FilterHSL) {
            EXPECT_TRUE(item.Enabled);
        }
    }
    const int before = static_cast<int>(Changed.size());
    // Although the runner pushed a record, the cancel leaves no record, no report and an
    // unmodified document.
    Ctl->RunMenuCommand(C::FilterHSL);
    EXPECT_EQ(static_cast<int>(Changed.size()), before);
    EXPECT_FALSE(Doc.Modified);
    EXPECT_EQ(Undo().Count(), 0);
    // The German table shows the key of "before" with its umlaut.
    EXPECT_EQ(MenuItemText(TMenuItem {C::InsertPageBefore, QStringLiteral("Seite davor einfuegen"), true}),
              QStringLiteral("Seite davor einfügen"));
}

// One menu command run from a right click on page 1, with a check of the change it makes.
struct TCommandCase {
    const char* Name;
    // Sets the document up and returns the page point to right-click.
    std::function<QPointF(EditControllerTest&)> Setup;
    TMenuCommand Command;
    // Checks the change.
    std::function<void(EditControllerTest&)> Changed;
};

TEST_F(EditControllerTest, EveryCommandPushesItsRecordAndUndoPutsTheDocumentBack)
{
    using C = TMenuCommand;
    TFakeFrameDialog dialog;
    // Width 2 and the default NewColor red are what the frame case checks.
    dialog.NewWidth = 2.0f;
    Ctl->SetFrameDialog(&dialog);
    TColorAnswer colour(RGBColor(10, 200, 30));
    // The delete-page question is answered yes.
    Svc.Prompts().Answers = {mrYes};

    const TCommandCase cases[] = {
        {"turn left",
         [](EditControllerTest& t) { t.FilledFrame(t.Page(1), 100, 100, 80, 60, 40, 20); return QPointF(100, 100); },
         C::RotateLeft, [](EditControllerTest& t) { EXPECT_EQ(PicturePixelSize(*Frame(t.Page(1), 0)), QSize(20, 40)); }},
        {"change colour",
         [](EditControllerTest& t) {
             AddElement<TFBPictureElement>(t.Page(1), 100, 100, 80, 60)->SetSolidColor(clRed);
             return QPointF(100, 100);
         },
         C::ChangeColor,
         [](EditControllerTest& t) { EXPECT_EQ(FromQColor(Frame(t.Page(1), 0)->GetPicture().pixelColor(5, 5)) & 0xFFFFFF, RGBColor(10, 200, 30)); }},
        {"page background", [](EditControllerTest&) { return QPointF(100, 250); }, C::PageBackground,
         [](EditControllerTest& t) { EXPECT_EQ(t.Page(1)->Seitenfarbe, RGBColor(10, 200, 30)); }},
        {"remove page background",
         [](EditControllerTest& t) { t.Page(1)->Seitenfarbe = clRed; return QPointF(100, 250); },
         C::RemovePageBackground, [](EditControllerTest& t) { EXPECT_EQ(t.Page(1)->Seitenfarbe, clWhite); }},
        {"frame", [](EditControllerTest& t) { t.FilledFrame(t.Page(1), 100, 100, 80, 60); return QPointF(100, 100); },
         C::Frame, [](EditControllerTest& t) {
             EXPECT_EQ(Frame(t.Page(1), 0)->BorderWidth(), 2.0f);
             EXPECT_EQ(Frame(t.Page(1), 0)->BorderColor(), clRed);
         }},
        {"insert before", [](EditControllerTest&) { return QPointF(100, 250); }, C::InsertPageBefore,
         [](EditControllerTest& t) {
             // In this spread layout the insert adds two pages, 5 to 7, and the view stays at 1.
             EXPECT_EQ(t.Doc.Pages.Count(), 7);
             EXPECT_EQ(t.View->Map.ViewIndex(), 1);
         }},
        {"insert after", [](EditControllerTest&) { return QPointF(100, 250); }, C::InsertPageAfter,
         [](EditControllerTest& t) {
             // Inserted after, the view moves on to 2 and reports that through Views.
             EXPECT_EQ(t.Doc.Pages.Count(), 7);
             EXPECT_EQ(t.View->Map.ViewIndex(), 2);
             EXPECT_EQ(t.Views.back(), 2);
         }},
        {"delete page",
         [](EditControllerTest& t) { AddElement<TFBTextElement>(t.Page(2), 50, 50, 20, 20); return QPointF(100, 250); },
         C::DeletePage, [](EditControllerTest& t) { EXPECT_EQ(t.Doc.Pages.Count(), 3); }},
        {"delete text",
         [](EditControllerTest& t) { AddElement<TFBTextElement>(t.Page(1), 100, 100, 40, 20); return QPointF(100, 100); },
         C::Delete, [](EditControllerTest& t) { EXPECT_EQ(t.Page(1)->Elementlist.Count(), 0); }},
        {"remove picture",
         [](EditControllerTest& t) { t.FilledFrame(t.Page(1), 100, 100, 80, 60); return QPointF(100, 100); },
         C::Delete, [](EditControllerTest& t) { EXPECT_FALSE(Frame(t.Page(1), 0)->HasPicture()); }},
    };
    // Each case runs the same steps: set up, clear Modified, save, right-click on page 1, require
    // the command enabled, run it and check it. One record must follow, whose undo restores the
    // saved bytes. The delete page case removes the spread, 5 pages to 3.
    for (const TCommandCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QPointF at = c.Setup(*this);
        Doc.Modified = false;
        const QByteArray before = Saved(Doc);
        // Counted so the undo of a rotated or removed picture is seen to leave the store size
        // unchanged.
        const int pictures = Doc.Bildmanager().Count();
        Press(View->At(Page(1), float(at.x()), float(at.y())), ebRight);
        const bool offered = [&] {
            for (const TMenuItem& item : Ctl->ContextMenu())
                if (item.Command == c.Command)
                    return item.Enabled;
            return false;
        }();
        ASSERT_TRUE(offered);
        Ctl->RunMenuCommand(c.Command);
        c.Changed(*this);
        EXPECT_TRUE(Doc.Modified);
        ASSERT_EQ(Undo().Count(), 1);
        Undo().Undo(Doc);
        // The view is told after an undo that may have added or removed pages, before the next
        // case maps points again.
        View->AfterStructureChange();
        EXPECT_EQ(Saved(Doc), before);
        EXPECT_EQ(Doc.Bildmanager().Count(), pictures);
        // Back to the five empty pages for the next case.
        while (Doc.Pages.Count() > 5)
            Doc.Pages.Delete(Doc.Pages.Count() - 1);
        for (int p = 0; p < Doc.Pages.Count(); ++p) {
            for (int i = 0; i < 3; ++i)
                PageElementList(*Page(p), i).Clear();
            Page(p)->Seitenfarbe = clWhite;
        }
        View->Map.SetViewIndex(1);
        View->Sel = nullptr;
    }
    // Only the frame case opened the frame dialog.
    EXPECT_EQ(dialog.Runs, 1);

    // A cancelled question changes nothing and pushes nothing.
    Svc.Prompts().Answers = {mrNo};
    Press(View->At(Page(1), 100, 250), ebRight);
    // The no answer keeps all five pages.
    Ctl->RunMenuCommand(C::DeletePage);
    EXPECT_EQ(Doc.Pages.Count(), 5);
    dialog.Accept = false;
    FilledFrame(Page(1), 100, 100, 80, 60);
    Press(View->At(Page(1), 100, 100), ebRight);
    // A cancelled frame dialog pushes no record.
    Ctl->RunMenuCommand(C::Frame);
    EXPECT_EQ(Undo().Count(), 0);
}

TEST_F(EditControllerTest, DeletingTheLastViewShowsTheOneBeforeAndSaysSo)
{
    // With ScreenMode 0, view 4 shows page 4, the last page, alone.
    Doc.ScreenMode = 0;
    Svc.Prompts().Answers = {mrYes};
    View->Map.SetViewIndex(4);
    Press(View->At(Page(4), 100, 250), ebRight);
    Ctl->RunMenuCommand(TMenuCommand::DeletePage);
    EXPECT_EQ(Doc.Pages.Count(), 4);
    EXPECT_EQ(View->Map.ViewIndex(), 3);
    // The move to view 3 is reported once, together with one page change and at least one
    // structure change.
    EXPECT_EQ(Views, std::vector<int>({3}));
    EXPECT_EQ(PagesChanged, 1);
    EXPECT_GE(View->StructureChanges, 1);
    ASSERT_EQ(Svc.Prompts().Questions.size(), 1u);
    EXPECT_EQ(Svc.Prompts().Questions[0].Text, QStringLiteral("Soll die Seite wirklich gelöscht werden?"));

    // Any other view stays where it is: the following one moves up.
    View->Map.SetViewIndex(1);
    Svc.Prompts().Answers = {mrYes};
    Press(View->At(Page(1), 100, 250), ebRight);
    Ctl->RunMenuCommand(TMenuCommand::DeletePage);
    // Deleting page 1 keeps view 1, which now shows the following page, and reports no further
    // view.
    EXPECT_EQ(View->Map.ViewIndex(), 1);
    EXPECT_EQ(Views.size(), 1u);
}

TEST_F(EditControllerTest, MainWindowCommands)
{
    // A new text lies in the middle of the left page, marked fresh once.
    TFBTextElement* text = Ctl->AddTextElement();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Page, Page(1));
    EXPECT_TRUE(text->HasShadow());
    EXPECT_EQ(text->Height, 20);
    EXPECT_FLOAT_EQ(text->Width, 0.6f * Doc.PageWidth);
    EXPECT_EQ(View->Sel, text);
    // TakeFreshText is true only the first time it is asked about a new text.
    EXPECT_TRUE(Ctl->TakeFreshText(text));
    EXPECT_FALSE(Ctl->TakeFreshText(text));
    EXPECT_TRUE(Ctl->CanDelete());
    Ctl->DeleteSelection();
    EXPECT_EQ(Page(1)->Elementlist.Count(), 0);
    EXPECT_EQ(View->Sel, nullptr);

    // On the cover view the only page is the right one; turned, the text
    // lies along the long side.
    View->Map.SetViewIndex(0);
    Page(0)->Seitenausrichtung = 1;
    text = Ctl->AddTextElement();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Page, Page(0));
    // On a page with Seitenausrichtung 1, the width follows PageHeight and the text is angled -90.
    EXPECT_FLOAT_EQ(text->Width, 0.6f * Doc.PageHeight);
    EXPECT_EQ(text->Angle, -90);
    // Three records: the first add, its delete and the add on the cover.
    EXPECT_EQ(Undo().Count(), 3);

    // Turning the view turns both its pages, reports each and keeps no
    // record.
    View->Map.SetViewIndex(1);
    Changed.clear();
    Ctl->ToggleOrientation();
    EXPECT_EQ(Page(1)->Seitenausrichtung, 1);
    EXPECT_EQ(Page(2)->Seitenausrichtung, 1);
    ASSERT_EQ(Changed.size(), 2u);
    // The first report carries a page and no element.
    EXPECT_EQ(Changed[0].first, nullptr);
    // Still three records, because turning the view is not undoable.
    EXPECT_EQ(Undo().Count(), 3);
    Ctl->ToggleOrientation();
    EXPECT_EQ(Page(1)->Seitenausrichtung, 0);

    // Calendars and empty frames are not deleted.
    View->Select(AddElement<TFBKalenderElement>(Page(1), 100, 100, 50, 50));
    // A calendar or an empty frame leaves CanDelete false.
    EXPECT_FALSE(Ctl->CanDelete());
    View->Select(AddElement<TFBPictureElement>(Page(1), 100, 100, 50, 50));
    EXPECT_FALSE(Ctl->CanDelete());
}

// ---------------------------------------------------------------------------
// Drops

class DropTest : public EditControllerTest {
protected:
    // Decodes the mime data and asks for the effect a drop would have at this window point, as
    // while hovering.
    TDropEffect Over(const QMimeData& mime, QPoint at, bool shift = false)
    {
        return Ctl->DragOver(TEditController::DecodeDrop(mime), at.x(), at.y(), shift);
    }
    TDropEffect DropAt(const QMimeData& mime, QPoint at, bool shift = false)
    {
        const TDropEffect e = Ctl->Drop(TEditController::DecodeDrop(mime), at.x(), at.y(), shift);
        // Loading is posted out of the drop call, so the posted work runs here before the caller
        // checks the result.
        View->RunPosted();
        return e;
    }
};

TEST_F(DropTest, EachFormatIsTakenOnlyOverItsTargets)
{
    TFBPictureElement* photo = FilledFrame(Page(1), 60, 60, 60, 40);
    AddElement<TFBPictureElement>(Page(1), 150, 60, 60, 40);
    TFBPictureElement* linked = AddElement<TFBPictureElement>(Page(2), 60, 60, 60, 40);
    TFBPictureLink* link = Doc.AddPictureLink();
    link->Add(photo);
    link->Add(linked);
    const QPoint onPhoto = View->At(Page(1), 60, 60);
    const QPoint onOther = View->At(Page(1), 150, 60);
    const QPoint onLinked = View->At(Page(2), 60, 60);
    const QPoint onPage = View->At(Page(1), 100, 250);
    // Window pixel 2, 2 lies off every page.
    const QPoint outside(2, 2);

    QMimeData files, uris, layout, colour, pic, foreign, clip, view, none;
    SetFileList(files, {QStringLiteral("/x/a.jpg")});
    uris.setData(QStringLiteral("text/uri-list"), "file:///x/a.jpg\r\n");
    TFBPageTemplate tpl;
    tpl.PageWidth = 210;
    tpl.PageHeight = 297;
    tpl.AddFrameRect(10, 10, 100, 100);
    SetPageTemplate(layout, tpl);
    SetFill(colour, TFBColor(QStringLiteral("Rot"), clRed));
    SetPicFrameId(pic, Ids.IdOf(photo));
    // A picture-format payload that no id from this fixture's Ids produced. Its case expects a
    // refusal.
    foreign.setData(QString::fromLatin1(DragFormat::Pic), "0123456789abcdef0123456789abcdef 1");
    SetClipartList(clip, {QStringLiteral("/x/c.png")});
    SetViewIndex(view, 1);
    none.setText(QStringLiteral("hello"));

    using E = TDropEffect;
    struct Case {
        const char* Name;
        const QMimeData* Mime;
        QPoint At;
        bool Shift;
        E Effect;
    };
    const Case cases[] = {
        {"files on a frame", &files, onOther, false, E::Copy},
        {"files on a page", &files, onPage, false, E::None},
        {"uris on a frame, even with shift", &uris, onOther, true, E::Copy},
        {"uris on a page", &uris, onPage, false, E::None},
        {"template on a frame's page", &layout, onOther, false, E::Copy},
        {"template outside", &layout, outside, false, E::None},
        {"colour on a frame", &colour, onPhoto, false, E::Copy},
        {"colour on a page", &colour, onPage, false, E::Copy},
        {"colour outside", &colour, outside, false, E::None},
        {"frame onto itself", &pic, onPhoto, false, E::None},
        {"frame onto its linked frame", &pic, onLinked, false, E::None},
        {"frame onto another", &pic, onOther, false, E::Copy},
        {"frame onto another with shift", &pic, onOther, true, E::Move},
        {"frame onto a page", &pic, onPage, false, E::None},
        {"frame of another instance", &foreign, onOther, false, E::None},
        {"clip-art on a page", &clip, onPage, false, E::Copy},
        {"clip-art outside", &clip, outside, false, E::None},
        {"view", &view, onOther, false, E::None},
        {"plain text", &none, onOther, false, E::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Over(*c.Mime, c.At, c.Shift), c.Effect) << c.Name;

    // A frame freed after its number was handed out is never found, not
    // even when a new frame takes its place.
    View->BeforeStructureChange();
    // BeforeStructureChange voids the ids handed out earlier, so pic names no frame any more,
    // while a new id for the same photo does.
    EXPECT_EQ(Over(pic, onOther), E::None);
    QMimeData again;
    SetPicFrameId(again, Ids.IdOf(photo));
    EXPECT_EQ(Over(again, onOther), E::Copy);
    // Once the photo leaves its page's Piclist, its id finds nothing.
    Page(1)->Piclist.Remove(photo);
    EXPECT_EQ(Over(again, onOther), E::None);
}

TEST_F(DropTest, APictureFromAnotherFrameIsCopiedOrExchanged)
{
    TFBPictureElement* a = FilledFrame(Page(1), 60, 60, 60, 40);
    TFBPictureElement* b = FilledFrame(Page(1), 150, 60, 60, 40, 200, 400);
    a->SetZoom(2);
    const int refA = a->RefIndex(), refB = b->RefIndex();
    const auto file = [&](const TFBPictureElement* f) { return Doc.Bildmanager().Find(f->RefIndex())->FileName; };
    const QString fileA = file(a), fileB = file(b);
    QMimeData pic;
    SetPicFrameId(pic, Ids.IdOf(a));
    // With shift the pictures are exchanged: each frame takes the other's RefIndex, and a's zoom
    // of 2 goes with its picture to b.
    EXPECT_EQ(DropAt(pic, View->At(Page(1), 150, 60), true), TDropEffect::Move);
    EXPECT_EQ(b->RefIndex(), refA);
    EXPECT_EQ(a->RefIndex(), refB);
    EXPECT_EQ(b->Zoom(), 2.0f);
    // Without shift, a's picture, now refB, is copied onto b, so both frames hold refB.
    EXPECT_EQ(DropAt(pic, View->At(Page(1), 150, 60)), TDropEffect::Copy);
    EXPECT_EQ(b->RefIndex(), refB);
    EXPECT_EQ(a->RefIndex(), refB);
    // One record per drop. Two undos give each frame its own file again and give a its zoom of 2.
    EXPECT_EQ(Undo().Count(), 2);
    Undo().Undo(Doc);
    Undo().Undo(Doc);
    EXPECT_EQ(file(a), fileA);
    EXPECT_EQ(file(b), fileB);
    EXPECT_EQ(a->Zoom(), 2.0f);
}

TEST_F(DropTest, FilesFillTheFollowingFramesAndFailuresLeaveTheirFrame)
{
    AddElement<TFBPictureElement>(Page(1), 60, 60, 60, 40);
    TFBPictureElement* last = AddElement<TFBPictureElement>(Page(1), 150, 60, 60, 40);
    TFBPictureElement* next = AddElement<TFBPictureElement>(Page(3), 60, 60, 60, 40);
    TFBPictureElement* after = AddElement<TFBPictureElement>(Page(4), 60, 60, 60, 40);
    QMimeData one;
    SetFileList(one, {Picture(QStringLiteral("one.png"), 40, 30)});
    // A single file fills the frame it falls on and shows no progress panels.
    DropAt(one, View->At(Page(1), 150, 60));
    EXPECT_TRUE(last->HasPicture());
    EXPECT_TRUE(View->Panels.isEmpty());
    EXPECT_EQ(Undo().Count(), 1);

    // Three files from the last frame of a page go on to the next pages'
    // frames; an unreadable one in between keeps nothing of its frame and
    // the next file takes that frame.
    last->ClearPicture();
    const int kept = Doc.Bildmanager().Count();
    QMimeData three;
    // Four files dropped on last: a.png fills last, missing.png fails on next, b.png then takes
    // next, and c.png goes to after.
    SetFileList(three, {Picture(QStringLiteral("a.png"), 40, 30), Svc.TempPath(QStringLiteral("missing.png")),
                        Picture(QStringLiteral("b.png"), 40, 30), Picture(QStringLiteral("c.png"), 30, 40)});
    Svc.Prompts().Questions.clear();
    DropAt(three, View->At(Page(1), 150, 60));
    EXPECT_TRUE(last->HasPicture());
    EXPECT_TRUE(next->HasPicture());
    EXPECT_TRUE(after->HasPicture());
    // One panel line per file, counted out of all four. Afterwards the panel is hidden and the
    // busy count is back to 0.
    EXPECT_EQ(View->Panels, QStringList({QStringLiteral("Bild 1 von 4 wird geladen"),
                                          QStringLiteral("Bild 2 von 4 wird geladen"),
                                          QStringLiteral("Bild 3 von 4 wird geladen"),
                                          QStringLiteral("Bild 4 von 4 wird geladen")}));
    EXPECT_FALSE(View->PanelShown);
    EXPECT_EQ(View->Busy, 0);
    // A single question names the file that could not be loaded.
    ASSERT_EQ(Svc.Prompts().Questions.size(), 1u);
    EXPECT_TRUE(Svc.Prompts().Questions[0].Text.contains(QStringLiteral("missing.png")));
    // One record from the first drop plus one per loaded file, and the store gains three entries.
    EXPECT_EQ(Undo().Count(), 4);
    EXPECT_EQ(Doc.Bildmanager().Count(), kept + 3);
}

TEST_F(DropTest, ALandscapeFileOnTheOnlyFrameOfASinglePageTurnsPageAndPicture)
{
    // Single-page layout with DocType 0, so page 1's frame is the only one on a lone page.
    Doc.ScreenMode = 0;
    Doc.DocType = 0;
    View->Map.SetViewIndex(1);
    // A frame almost the size of the page, the only one on it.
    TFBPictureElement* frame = AddElement<TFBPictureElement>(Page(1), 105, 148, 200, 280);
    QMimeData wide;
    SetFileList(wide, {Picture(QStringLiteral("wide.png"), 60, 40)});
    // A 60 by 40 file sets Seitenausrichtung to 1, and its pixels are turned to 40 by 60.
    DropAt(wide, View->At(Page(1), 105, 148));
    EXPECT_EQ(Page(1)->Seitenausrichtung, 1);
    // Turned a quarter counter-clockwise: upright in the turned page.
    EXPECT_EQ(PicturePixelSize(*frame), QSize(40, 60));
    const QImage img = frame->GetPicture();
    EXPECT_GT(img.pixelColor(20, 5).blue(), 150) << "the right half is now on top";

    // A tall file turns the page back and stays as it is.
    QMimeData tall;
    SetFileList(tall, {Picture(QStringLiteral("tall.png"), 40, 60)});
    // The page has turned, so the mapping is rebuilt before the next window point is computed.
    View->Map.SetupTransformation();
    // A 40 by 60 file sets Seitenausrichtung back to 0 and keeps its pixels as they are.
    DropAt(tall, View->At(Page(1), 105, 148));
    EXPECT_EQ(Page(1)->Seitenausrichtung, 0);
    EXPECT_EQ(PicturePixelSize(*frame), QSize(40, 60));
}

TEST_F(DropTest, QueuedDropsAreSkippedAfterAStructureChange)
{
    TFBPictureElement* frame = AddElement<TFBPictureElement>(Page(1), 60, 60, 60, 40);
    QMimeData files;
    SetFileList(files, {Picture(QStringLiteral("a.png"), 40, 30)});
    const QPoint at = View->At(Page(1), 60, 60);
    EXPECT_EQ(Ctl->Drop(TEditController::DecodeDrop(files), at.x(), at.y(), false), TDropEffect::Copy);
    EXPECT_FALSE(frame->HasPicture()) << "nothing loads inside the drop event";
    // A structure change before the posted work runs makes it skip, so there is no picture and no
    // record.
    View->BeforeStructureChange();
    View->RunPosted();
    EXPECT_FALSE(frame->HasPicture());
    EXPECT_EQ(Undo().Count(), 0);

    // "Eigene Farbe" asks after the drop, and a cancel changes nothing.
    QMimeData own;
    SetFill(own, TFBColor(QStringLiteral("Eigene Farbe"), -1));
    TColorAnswer cancel(std::nullopt);
    // The colour question is not asked inside Drop but by the posted work. Its cancel pushes no
    // record and leaves Modified false.
    EXPECT_EQ(Ctl->Drop(TEditController::DecodeDrop(own), at.x(), at.y(), false), TDropEffect::Copy);
    EXPECT_TRUE(cancel.Asked.empty());
    View->RunPosted();
    EXPECT_EQ(cancel.Asked.size(), 1u);
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_FALSE(Doc.Modified);
}

TEST_F(DropTest, FileManagerDropsSkipFoldersAndOtherFilesNamingThem)
{
    TFBPictureElement* frame = AddElement<TFBPictureElement>(Page(1), 60, 60, 60, 40);
    AddElement<TFBPictureElement>(Page(1), 60, 160, 60, 40);
    const QString picture = Picture(QStringLiteral("my photo.png"), 40, 30);
    const QString text = Svc.TempPath(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();
    const QString folder = Svc.TempPath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    QMimeData uris;
    // A list with a comment line, a folder, a text file, a remote URL, the picture and a file that
    // does not exist.
    uris.setData(QStringLiteral("text/uri-list"),
                 "# a comment\r\n" + QUrl::fromLocalFile(folder).toEncoded() + "\r\n"
                     + QUrl::fromLocalFile(text).toEncoded() + "\r\nhttps://example.org/x.jpg\r\n"
                     + QUrl::fromLocalFile(picture).toEncoded() + "\r\n"
                     + QUrl::fromLocalFile(Svc.TempPath(QStringLiteral("gone.png"))).toEncoded() + "\r\n");
    Svc.Prompts().Questions.clear();
    // Only the picture fills the frame. The folder, the text file and the missing file are named
    // together in one message, and the remote URL is not mentioned.
    EXPECT_EQ(DropAt(uris, View->At(Page(1), 60, 60)), TDropEffect::Copy);
    EXPECT_TRUE(frame->HasPicture());
    EXPECT_EQ(Doc.Bildmanager().Find(frame->RefIndex())->FileName, picture);
    ASSERT_EQ(Svc.Prompts().Questions.size(), 1u);
    const QString message = Svc.Prompts().Questions[0].Text;
    EXPECT_TRUE(message.contains(folder));
    EXPECT_TRUE(message.contains(text));
    EXPECT_TRUE(message.contains(QStringLiteral("gone.png"))) << "skipped and failed files share one message";
    EXPECT_FALSE(message.contains(QStringLiteral("example.org")));
}

TEST_F(DropTest, TemplatesColoursAndClipartLandOnTheirPage)
{
    const QPoint onPage = View->At(Page(2), 100, 150);
    TFBPageTemplate tpl;
    tpl.PageWidth = Doc.PageWidth;
    tpl.PageHeight = Doc.PageHeight;
    tpl.AddFrameRect(10, 10, 100, 100);
    tpl.AddFrameRect(10, 150, 100, 100);
    QMimeData layout;
    SetPageTemplate(layout, tpl);
    // A selected text on page 2, to show that the template drop clears the selection.
    View->Select(AddElement<TFBTextElement>(Page(2), 30, 30, 10, 10));
    DropAt(layout, onPage);
    // The template's two rectangles become two frames on page 2.
    EXPECT_EQ(Page(2)->Piclist.Count(), 2);
    EXPECT_EQ(View->Sel, nullptr);

    QMimeData colour;
    SetFill(colour, TFBColor(QStringLiteral("Grün"), RGBColor(0, 128, 0)));
    DropAt(colour, View->At(Page(2), 60, 60));
    // Colour dropped on a frame turns it into a colour area with CanZoomAndTrack off. Dropped on a
    // free spot, it sets the page's Seitenfarbe.
    EXPECT_FALSE(Frame(Page(2), 0)->CanZoomAndTrack);
    DropAt(colour, View->At(Page(2), 180, 280));
    EXPECT_EQ(Page(2)->Seitenfarbe, RGBColor(0, 128, 0));

    QMimeData clip;
    SetClipartList(clip, {Picture(QStringLiteral("clip.png"), 20, 20), QStringLiteral("/x/second.png")});
    // Only the readable entry is placed. It becomes the second element after the text, centred on
    // the drop point and selected.
    DropAt(clip, View->At(Page(2), 150, 200));
    ASSERT_EQ(Page(2)->Elementlist.Count(), 2);
    TFBElement* placed = Page(2)->Elementlist.Items(1);
    EXPECT_NEAR(placed->CenterX, 150, 1);
    EXPECT_NEAR(placed->CenterY, 200, 1);
    EXPECT_EQ(View->Sel, placed);
    // Four records: the template, the frame colour, the page colour and the clip-art.
    EXPECT_EQ(Undo().Count(), 4);

    // Clip-art without pixels is not placed.
    QMimeData broken;
    SetClipartList(broken, {Svc.TempPath(QStringLiteral("nothing.png"))});
    DropAt(broken, onPage);
    // Nothing is added, neither an element nor a record.
    EXPECT_EQ(Page(2)->Elementlist.Count(), 2);
    EXPECT_EQ(Undo().Count(), 4);
}

} // namespace
