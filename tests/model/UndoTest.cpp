// The undo stack: every record class puts the document back byte for byte,
// pictures keep their counts, stale records do nothing, and every undone
// step can be redone.

#include "model/BildManager.h"
#include "model/DocumentTestUtil.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "calendar/Kalender.h"
#include "storage/DataFile.h"
#include "model/DocumentTestUtil.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

// "path key" of the first entry that differs, for a readable failure.
std::string FirstDifference(QByteArray a, QByteArray b)
{
    // Both arrays are taken by value so each QBuffer can wrap a modifiable copy while the caller's
    // arrays stay as they are; both buffers are opened read-only before the data files read them.
    QBuffer ba(&a), bb(&b);
    ba.open(QIODevice::ReadOnly);
    bb.open(QIODevice::ReadOnly);
    TMemoryDataFile fa(ba), fb(bb);
    // The walk below goes by position, so both caches are built before Index is read. It then
    // pairs the first entry of one file with the first of the other, and so on.
    fa.BuildCache();
    fb.BuildCache();
    const auto& ia = fa.Index();
    const auto& ib = fb.Index();
    // The loop runs to the longer index. Once one side runs out, the position where the counts
    // part is reported. For example, 10 against 12 entries with the first 10 equal gives "entry
    // count differs at 10".
    for (std::size_t i = 0; i < std::max(ia.size(), ib.size()); ++i) {
        if (i >= ia.size() || i >= ib.size())
            return "entry count differs at " + std::to_string(i);
        QByteArray va, vb;
        fa.ReadBuffer(ia[i].Path, ia[i].Key, va);
        fb.ReadBuffer(ib[i].Path, ib[i].Key, vb);
        // Path, key and stored value are compared together. The message names both entries' path
        // and key but not their values, since values may be large binary buffers.
        if (ia[i].Path != ib[i].Path || ia[i].Key != ib[i].Key || va != vb)
            return (ia[i].Path + QLatin1Char(' ') + ia[i].Key + QStringLiteral(" / ") + ib[i].Path
                    + QLatin1Char(' ') + ib[i].Key)
                .toStdString();
    }
    // Only reached when every position matches in path, key and value.
    return "none";
}

// The static_cast takes every Piclist item to be a picture frame, as Place puts only frames there
// in Build; page and index are not range-checked.
TFBPictureElement* Frame(const TFBDocument& doc, int page, int i)
{
    return static_cast<TFBPictureElement*>(doc.Pages.Items(page)->Piclist.Items(i));
}

// Elementlist mixes element kinds. On page 0 of Build, index 0 is the text and index 1 the
// clip-art; callers cast where they need a kind.
TFBElement* Free(const TFBDocument& doc, int page, int i)
{
    return doc.Pages.Items(page)->Elementlist.Items(i);
}

// As with Frame, the cast relies on Kalenderlist holding only calendar elements.
TFBKalenderElement* Calendar(const TFBDocument& doc, int page, int i)
{
    return static_cast<TFBKalenderElement*>(doc.Pages.Items(page)->Kalenderlist.Items(i));
}

// Creates the element for the given page, gives it a fixed 40 by 30 size around the centre and
// hands ownership to the list. The returned pointer is the one Add gave back, cast back to T, and
// is usable for as long as the list owns the element.
template <class T>
T* Place(TFBPage* page, TFBElementList& list, float cx, float cy)
{
    auto el = std::make_unique<T>(page);
    el->CenterX = cx;
    el->CenterY = cy;
    el->Width = 40;
    el->Height = 30;
    return static_cast<T*>(list.Add(std::move(el)));
}

// Every picture's count equals the number of elements that hold it, and
// nothing holds a picture the store lacks.
void ExpectCountsMatchHolders(const TFBDocument& doc)
{
    // Maps picture index to the number of frames and clip-art elements that name it; -1 means the
    // element holds no picture and is not counted.
    QHash<int, int> holders;
    for (int p = 0; p < doc.Pages.Count(); ++p) {
        const TFBPage* page = doc.Pages.Items(p);
        for (int i = 0; i < page->Piclist.Count(); ++i)
            if (const int r = Frame(doc, p, i)->RefIndex(); r != -1)
                ++holders[r];
        // dynamic_cast skips free elements that are not clip-art, such as texts, which hold no
        // picture index.
        for (int i = 0; i < page->Elementlist.Count(); ++i)
            if (auto* c = dynamic_cast<TFBClipartElement*>(page->Elementlist.Items(i)); c && c->RefIndex() != -1)
                ++holders[c->RefIndex()];
    }
    const TBildmanager& store = doc.Bildmanager();
    // First direction: each index some element holds must still have an item in the store.
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        EXPECT_NE(store.Find(it.key()), nullptr) << "held picture missing: " << it.key();
    // Second direction: each store item's RefCount must equal its holders. An item no element
    // holds must have count 0, because QHash::value gives 0 for an absent key. For example, A is
    // held by frames 0/0 and 2/0, so its count must be 2.
    for (int i = 0; i < store.Count(); ++i)
        EXPECT_EQ(store.Item(i).RefCount, holders.value(store.Item(i).RefIndex))
            << "picture " << store.Item(i).RefIndex;
}

// Holds one document and one undo manager per test. The manager is kept apart from the document
// and is handed the document on every Undo and Redo.
class UndoTest : public ::testing::Test {
public:
    // Writes a 64 by 48 PNG of one colour under the given name in the temp directory and returns
    // its path. Reusing a name such as e.png overwrites the earlier file.
    QString PictureFile(const QString& name, QColor color)
    {
        const QString path = Services.TempPath(name);
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(color);
        img.save(path, "PNG");
        return path;
    }

    // Gives the clip-art a freshly added 32 by 32 half-transparent picture. After the decrement
    // the store holds a count of 1 for the one holder, which ExpectCountsMatchHolders requires.
    void GiveClipartPicture(TFBClipartElement& clip)
    {
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(QColor(240, 220, 0, 128));
        const int ref = Doc.Bildmanager().AddBitmap(img);
        clip.SetRefIndex(ref);
        Doc.Bildmanager().DecRefCount(ref); // AddBitmap counted it for us
    }

    // Six pages in two-page spreads (0-1, 2-3, 4-5), two frames and a
    // calendar on each page. Pictures are added in the order A (a file, on
    // page 0 and page 2), clip-art D on page 0 (or last, with clipartLast),
    // C (linked frames 1 of pages 2 and 3), B (page 3 frame 0, its only
    // holder). A picture that comes back from a record is appended to the
    // store again with the next free index, so the saved bytes are equal
    // when the pictures a command frees are the generated ones added last.
    void Build(bool clipartLast = false)
    {
        Doc.ScreenMode = 2;
        // Each page gets two frames and one calendar at the same places, so Frame(doc, p, 0),
        // Frame(doc, p, 1) and Calendar(doc, p, 0) exist for every p from 0 to 5.
        for (int p = 0; p < 6; ++p) {
            TFBPage* page = Doc.Pages.Add(std::make_unique<TFBPage>(&Doc));
            Place<TFBPictureElement>(page, page->Piclist, 50, 60);
            Place<TFBPictureElement>(page, page->Piclist, 120, 60);
            // p % 12 + 1 gives each page its own month: page 0 shows month 1 and page 5 month 6.
            Place<TFBKalenderElement>(page, page->Kalenderlist, 100, 200)->KalenderData().SetMonat(p % 12 + 1);
        }
        TFBPage* p0 = Doc.Pages.Items(0);
        // The two texts are the only free elements besides the clip-art. Page 0 holds text then
        // clip-art, page 1 one text, and pages 2 to 5 none.
        Place<TFBTextElement>(p0, p0->Elementlist, 30, 30)->SetRTF(QStringLiteral("{\\rtf1 Hallo}"));
        auto* clip = Place<TFBClipartElement>(p0, p0->Elementlist, 80, 80);
        TFBPage* p1 = Doc.Pages.Items(1);
        Place<TFBTextElement>(p1, p1->Elementlist, 60, 90)->SetRTF(QStringLiteral("{\\rtf1 Welt}"));

        // Picture A comes from a file; copying it to frame 2/0 makes it shared, giving it two
        // holders.
        Frame(Doc, 0, 0)->LoadPicture(PictureFile(QStringLiteral("a.png"), Qt::red));
        Frame(Doc, 2, 0)->CopyPictureFrom(*Frame(Doc, 0, 0));
        if (!clipartLast)
            GiveClipartPicture(*clip);
        // The link joins frame 1 of pages 2 and 3. The colour is set on 2/1 only after the link
        // exists, and the tests below expect both members to hold the same index.
        TFBPictureLink* link = Doc.AddPictureLink();
        link->Add(Frame(Doc, 2, 1));
        link->Add(Frame(Doc, 3, 1));
        Frame(Doc, 2, 1)->SetSolidColor(RGBColor(20, 180, 20));
        // B is held by frame 3/0 alone. Its zoom 1.5 and offset 0.2 are the values later tests
        // expect back after undo.
        Frame(Doc, 3, 0)->SetSolidColor(RGBColor(10, 20, 200));
        Frame(Doc, 3, 0)->SetZoom(1.5f);
        Frame(Doc, 3, 0)->SetOffsetX(0.2f);
        if (clipartLast)
            GiveClipartPicture(*clip);
        // Every case starts from a document whose counts already agree with its holders, so any
        // later mismatch comes from the command or its undo.
        ExpectCountsMatchHolders(Doc);
    }

protected:
    // Provides the temp paths PictureFile writes into.
    TTestServices Services;
    TFBDocument Doc;
    TUndoManager Undo;
};

// One row of the table in EveryRecordPutsTheSavedDocumentBack. Name labels the failure trace and
// ClipartLast is passed to Build.
struct TCommandCase {
    const char* Name;
    bool ClipartLast;
    // Pushes the record and changes the document.
    std::function<void(UndoTest&, TFBDocument&, TUndoManager&)> Command;
};

} // namespace

// For each record kind, the saved bytes after command plus undo must equal the bytes before the
// command, and picture counts must still match their holders.
TEST_F(UndoTest, EveryRecordPutsTheSavedDocumentBack)
{
    const TCommandCase cases[] = {
        {"fill the only holder of a picture", false,
         [](UndoTest& t, TFBDocument& d, TUndoManager& u) {
             // The record is always pushed before the change so it captures the prior state.
             // Filling frame 3/0 releases B, the last picture added, so its return keeps its old
             // index.
             u.AddBildEinfuegen(*Frame(d, 3, 0));
             Frame(d, 3, 0)->LoadPicture(t.PictureFile(QStringLiteral("e.png"), Qt::cyan));
         }},
        {"fill an empty frame", false,
         [](UndoTest& t, TFBDocument& d, TUndoManager& u) {
             u.AddBildEinfuegen(*Frame(d, 4, 0));
             Frame(d, 4, 0)->LoadPicture(t.PictureFile(QStringLiteral("e.png"), Qt::cyan));
         }},
        {"copy a shared picture over the only holder", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             u.AddBildEinfuegen(*Frame(d, 3, 0));
             Frame(d, 3, 0)->CopyPictureFrom(*Frame(d, 0, 0));
         }},
        {"colour", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             u.AddFarbeEinfuegen(*Frame(d, 3, 0));
             Frame(d, 3, 0)->SetSolidColor(RGBColor(200, 0, 0));
         }},
        {"remove the picture", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             u.AddBildLoeschen(*Frame(d, 3, 0));
             Frame(d, 3, 0)->ClearPicture();
         }},
        {"turn an unshared picture", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             u.AddBildDrehen(*Frame(d, 3, 0));
             Frame(d, 3, 0)->RotatePicture(0);
         }},
        {"filter an unshared picture", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             TFBPictureElement* f = Frame(d, 3, 0);
             u.AddBildFilter(*f);
             QImage img = f->GetPicture();
             img.invertPixels();
             // Frame 3/0 is B's only holder, so MakeUnique must return the same index. The
             // inverted image then replaces B in place rather than in a copy.
             ASSERT_EQ(d.Bildmanager().MakeUnique(f->RefIndex()), f->RefIndex());
             ASSERT_TRUE(d.Bildmanager().ReplaceBitmap(f->RefIndex(), img, QStringLiteral("A ")));
         }},
        {"border", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // Frame 2/1 is a member of the link, so the border record covers a linked frame.
             u.AddBildRahmen(*Frame(d, 2, 1));
             Frame(d, 2, 1)->SetBorderWidth(3.5f);
             Frame(d, 2, 1)->SetBorderColor(RGBColor(1, 2, 3));
         }},
        {"zoom and pan", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // The second argument allows merging into a top zoom record of the same frame, as
             // WheelZoomOnOneFrameMergesIntoOneRecord shows.
             u.AddBildZoomPan(*Frame(d, 3, 0), true);
             Frame(d, 3, 0)->SetZoom(3);
             Frame(d, 3, 0)->SetOffsetY(0.9f);
         }},
        {"exchange pictures", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // The record names both frames, because the exchange changes B's holder and one of
             // A's two holders.
             u.AddBildAustauschen(*Frame(d, 3, 0), *Frame(d, 0, 0));
             Frame(d, 3, 0)->SwapPicture(*Frame(d, 0, 0));
         }},
        {"insert a spread", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             u.AddSeiteEinfuegen(1);
             d.InsertSpread(1, 2);
         }},
        {"move a spread", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             u.AddSeiteVerschieben(1, 2);
             d.MoveSpread(1, 2);
         }},
        {"delete a spread with pictures and a link", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // Spread 1 is pages 2 and 3, which hold both link members, so the link goes with it
             // (asserted below). C and B lose all holders and, being the last two pictures added,
             // come back with their old indices.
             u.AddSeiteLoeschen(d, 1);
             d.DeleteSpread(1);
             ASSERT_TRUE(d.PictureLinks.empty());
         }},
        {"delete a spread with clip-art", true,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // With ClipartLast, D is the last picture added, and spread 0 holds its only holder.
             // A still has its holder on page 2, so only D is freed.
             u.AddSeiteLoeschen(d, 0);
             d.DeleteSpread(0);
         }},
        {"apply a layout", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // The record is taken for spread 1 as a whole, since the command rewrites both of its
             // pages from page 5.
             u.AddLayoutEinfuegen(d, 1);
             d.Pages.Items(2)->CopyLayoutFrom(d.Pages.Items(5));
             d.Pages.Items(3)->CopyLayoutFrom(d.Pages.Items(5));
         }},
        {"resize a text", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // AddToElementSizePos after the change completes the size record pushed before it.
             // StackOperations shows it does nothing when no size record is on top.
             u.AddElementSizePos(*Free(d, 0, 0));
             Free(d, 0, 0)->Width = 99;
             Free(d, 0, 0)->Angle = 30;
             u.AddToElementSizePos(*Free(d, 0, 0));
         }},
        {"move a text to the other page", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // The record must bring the text back to page 0, not only to its old size and place.
             TFBElement* text = Free(d, 0, 0);
             u.AddElementSizePos(*text);
             d.MoveElementToPage(text, d.Pages.Items(1));
             text->CenterX = 10;
             u.AddToElementSizePos(*text);
         }},
        {"move a text over and back in one drag", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // After leaving and coming back, the text is appended behind the clip-art, so it
             // moves from index 0 to index 1 (asserted). Undo must restore index 0 to get equal
             // bytes.
             TFBElement* text = Free(d, 0, 0);
             u.AddElementSizePos(*text);
             d.MoveElementToPage(text, d.Pages.Items(1));
             d.MoveElementToPage(text, d.Pages.Items(0));
             text->CenterY = 150;
             u.AddToElementSizePos(*text);
             ASSERT_EQ(d.Pages.Items(0)->Elementlist.IndexOf(text), 1);
         }},
        {"move a clip-art", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // The clip-art keeps its picture while it changes page, so the count of D must stay 1
             // through the move and its undo.
             TFBElement* clip = Free(d, 0, 1);
             u.AddElementSizePos(*clip);
             d.MoveElementToPage(clip, d.Pages.Items(1));
             u.AddToElementSizePos(*clip);
         }},
        {"add a text", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // For an insertion the record is pushed after the element exists, since undo has to
             // remove that very element.
             TFBPage* page = d.Pages.Items(4);
             TFBElement* text = Place<TFBTextElement>(page, page->Elementlist, 10, 10);
             u.AddElementEinfuegen(*text);
         }},
        {"delete a text", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // The record copies the text before Delete removes index 0.
             u.AddElementLoeschen(*Free(d, 0, 0));
             d.Pages.Items(0)->Elementlist.Delete(0);
         }},
        {"delete the only holder clip-art", true,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // With ClipartLast, D is the last picture added, and deleting its only holder frees
             // it.
             u.AddElementLoeschen(*Free(d, 0, 1));
             d.Pages.Items(0)->Elementlist.Delete(1);
         }},
        {"calendar settings", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             u.AddKalenderEigenschaften(*Calendar(d, 2, 0));
             Calendar(d, 2, 0)->KalenderData().SetMonat(11);
             Calendar(d, 2, 0)->CenterX = 77;
         }},
        {"calendar start", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // Takes the whole document, because the calendar start touches every calendar's month
             // and year.
             u.AddKalenderJahrSetzen(d);
             d.SetCalendarStart(2031, 7);
         }},
        {"settings of all calendars", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             // Every page has exactly one calendar at index 0 from Build, so the loop sets all of
             // them to month 3.
             u.AddKalenderEigenschaftenFuerAlle(d);
             for (int p = 0; p < d.Pages.Count(); ++p)
                 Calendar(d, p, 0)->KalenderData().SetMonat(3);
         }},
        {"page background", false,
         [](UndoTest&, TFBDocument& d, TUndoManager& u) {
             u.AddSeitenhintergrund(*d.Pages.Items(3));
             d.Pages.Items(3)->Seitenfarbe = RGBColor(1, 200, 3);
         }},
    };

    // Each case clears document and stack and rebuilds, so no case sees the previous one's
    // pictures, indices or records.
    for (const TCommandCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.Clear();
        Undo.Clear();
        Build(c.ClipartLast);
        const QByteArray before = Saved(Doc);
        c.Command(*this, Doc, Undo);
        // Exactly one record per command; a second push would mean the record was split or taken
        // twice.
        ASSERT_EQ(Undo.Count(), 1);
        // The command must change the saved bytes, or the equality after undo would prove nothing.
        ASSERT_NE(Saved(Doc), before) << "the command changed nothing";
        Undo.Undo(Doc);
        // The one record is gone after undo, leaving nothing more to undo.
        EXPECT_FALSE(Undo.CanUndo());
        const QByteArray after = Saved(Doc);
        // Byte equality covers picture indices as well, which holds because each freed picture is
        // the last one added.
        EXPECT_TRUE(after == before) << FirstDifference(after, before);
        ExpectCountsMatchHolders(Doc);
    }
}

TEST_F(UndoTest, DeletedSpreadComesBackWithItsLinkAndPictures)
{
    Build();
    // The bytes of C's source file, for comparing with the picture that comes back.
    const QByteArray fileC = Doc.Bildmanager().Find(Frame(Doc, 2, 1)->RefIndex())->File;
    Undo.AddSeiteLoeschen(Doc, 1);
    Doc.DeleteSpread(1);
    // Deleting spread 1 removes its two pages, taking six pages down to four.
    ASSERT_EQ(Doc.Pages.Count(), 4);
    Undo.Undo(Doc);

    ASSERT_EQ(Doc.Pages.Count(), 6);
    ASSERT_EQ(Doc.PictureLinks.size(), 1u);
    const TFBPictureLink& link = *Doc.PictureLinks[0];
    ASSERT_EQ(link.List.size(), 2u);
    // The link comes back with the same two frames in the same order, not with copies.
    EXPECT_EQ(link.List[0], Frame(Doc, 2, 1));
    EXPECT_EQ(link.List[1], Frame(Doc, 3, 1));
    EXPECT_EQ(Frame(Doc, 2, 1)->RefIndex(), Frame(Doc, 3, 1)->RefIndex());
    EXPECT_EQ(Doc.Bildmanager().Find(Frame(Doc, 2, 1)->RefIndex())->File, fileC);
    // The shared picture was still in the store: taken, not added twice.
    EXPECT_EQ(Frame(Doc, 2, 0)->RefIndex(), Frame(Doc, 0, 0)->RefIndex());
    ExpectCountsMatchHolders(Doc);
}

// Unlike the byte comparison above, this case has the store reuse the order of indices, so a
// restored picture cannot rely on getting its old index.
TEST_F(UndoTest, RestoredPictureSurvivesWhenTheStoreReissuedItsIndex)
{
    // B is released by the fill; the new picture E then takes the next
    // index. Restoring must never hand the frame a freed or foreign index.
    Build();
    // f is frame 3/0, B's only holder.
    TFBPictureElement* f = Frame(Doc, 3, 0);
    const QByteArray fileB = Doc.Bildmanager().Find(f->RefIndex())->File;
    // The record is pushed once; the frame is then cleared and refilled before undo, which must
    // still return B.
    Undo.AddBildEinfuegen(*f);
    f->ClearPicture();
    // E is added while B's index is free, so E may take a number B once had.
    Frame(Doc, 4, 0)->LoadPicture(PictureFile(QStringLiteral("e.png"), Qt::cyan));
    f->LoadPicture(PictureFile(QStringLiteral("f.png"), Qt::magenta));
    Undo.Undo(Doc);

    const TBildManagerListItem* item = Doc.Bildmanager().Find(f->RefIndex());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->File, fileB);
    // The record restores the frame's zoom and offset from Build together with its picture.
    EXPECT_FLOAT_EQ(f->Zoom(), 1.5f);
    EXPECT_FLOAT_EQ(f->OffsetX(), 0.2f);
    // After undo, f must not share E's index with frame 4/0.
    EXPECT_NE(f->RefIndex(), Frame(Doc, 4, 0)->RefIndex());
    ExpectCountsMatchHolders(Doc);
}

// A fill on one link member must come back on both members.
TEST_F(UndoTest, FillingALinkedFrameRestoresEveryMember)
{
    Build();
    const QByteArray fileC = Doc.Bildmanager().Find(Frame(Doc, 2, 1)->RefIndex())->File;
    Undo.AddBildEinfuegen(*Frame(Doc, 2, 1));
    Frame(Doc, 2, 1)->LoadPicture(PictureFile(QStringLiteral("e.png"), Qt::cyan));
    // The fill reaches the other member too, so the record must restore both of them, not only the
    // frame it names.
    ASSERT_EQ(Frame(Doc, 3, 1)->RefIndex(), Frame(Doc, 2, 1)->RefIndex());
    Undo.Undo(Doc);
    EXPECT_EQ(Frame(Doc, 3, 1)->RefIndex(), Frame(Doc, 2, 1)->RefIndex());
    ASSERT_NE(Doc.Bildmanager().Find(Frame(Doc, 3, 1)->RefIndex()), nullptr);
    EXPECT_EQ(Doc.Bildmanager().Find(Frame(Doc, 3, 1)->RefIndex())->File, fileC);
    ExpectCountsMatchHolders(Doc);
}

// Checks that a deleted clip-art returns with its own picture even when the store has moved on.
TEST_F(UndoTest, DeletedClipartComesBackWithItsPicture)
{
    Build(); // the clip-art's picture is not the last one: it gets a new index
    auto* clip = static_cast<TFBClipartElement*>(Free(Doc, 0, 1));
    // D's file bytes are the identity checked after undo, since its index may change.
    const QByteArray fileD = Doc.Bildmanager().Find(clip->RefIndex())->File;
    Undo.AddElementLoeschen(*clip);
    Doc.Pages.Items(0)->Elementlist.Delete(1);
    // A new picture is added between delete and undo, so D has to be appended again at a new
    // index.
    Frame(Doc, 5, 0)->LoadPicture(PictureFile(QStringLiteral("e.png"), Qt::cyan));
    Undo.Undo(Doc);
    // The element is fetched again from index 1 instead of through the pointer from before the
    // delete, whose element Delete removed.
    clip = dynamic_cast<TFBClipartElement*>(Free(Doc, 0, 1));
    ASSERT_NE(clip, nullptr);
    const TBildManagerListItem* item = Doc.Bildmanager().Find(clip->RefIndex());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->File, fileD);
    ExpectCountsMatchHolders(Doc);
}

// Checks that undoing the calendar start keeps each calendar's own month and year.
TEST_F(UndoTest, CalendarStartComesBackWithEveryCalendarsOwnMonth)
{
    // Months that do not follow each other (one set by itself) are not
    // renumbered from the start by undo.
    Build();
    // Page 3 gets month 11 and page 4 year 2040 before the snapshot. A restore that counted months
    // on from the start would give neither value.
    Calendar(Doc, 3, 0)->KalenderData().SetMonat(11);
    Calendar(Doc, 4, 0)->KalenderData().SetJahr(2040);
    const QByteArray before = Saved(Doc);
    Undo.AddKalenderJahrSetzen(Doc);
    Doc.SetCalendarStart(2031, 7);
    Undo.Undo(Doc);
    const QByteArray after = Saved(Doc);
    EXPECT_TRUE(after == before) << FirstDifference(after, before);
}

// Checks that wheel steps on one frame share one record, while another frame or merge false starts
// a new one.
TEST_F(UndoTest, WheelZoomOnOneFrameMergesIntoOneRecord)
{
    Build();
    TFBPictureElement* a = Frame(Doc, 3, 0);
    TFBPictureElement* b = Frame(Doc, 0, 0);
    // Ten merged steps on a leave one record that holds a's zoom before the first step, 1.5 from
    // Build. Its zoom grows to about 1.5 times 1.1 to the tenth, roughly 3.9.
    for (int step = 0; step < 10; ++step) {
        Undo.AddBildZoomPan(*a, true);
        a->SetZoom(a->Zoom() * 1.1f);
    }
    Undo.AddBildZoomPan(*b, true);
    b->SetZoom(2);
    // One record for the ten steps on a, plus one for b, which is another frame and so not merged.
    EXPECT_EQ(Undo.Count(), 2);

    Undo.AddBildZoomPan(*b, false); // without merge every step counts
    EXPECT_EQ(Undo.Count(), 3);

    // The first undo takes back the unmerged record, which b did not change after; the second
    // takes b back to 1.
    Undo.Undo(Doc);
    Undo.Undo(Doc);
    EXPECT_FLOAT_EQ(b->Zoom(), 1);
    Undo.Undo(Doc);
    EXPECT_FLOAT_EQ(a->Zoom(), 1.5f); // the state before the first step
    EXPECT_FALSE(Undo.CanUndo());
}

// Checks the stack calls on their own: empty stack, dropping, completing a size record and
// clearing.
TEST_F(UndoTest, StackOperations)
{
    Build();
    // Undo and DropLast on an empty stack do nothing; neither is guarded here.
    Undo.Undo(Doc); // empty: nothing
    Undo.DropLast();
    // With no size record on top, the completing call pushes nothing, so the stack stays empty.
    Undo.AddToElementSizePos(*Free(Doc, 0, 0)); // no size record on top
    EXPECT_FALSE(Undo.CanUndo());

    Undo.AddSeitenhintergrund(*Doc.Pages.Items(0));
    // The top record is a background record, so this call changes nothing. The check at the end
    // reads DestPageIndex from it and expects the default -1.
    Undo.AddToElementSizePos(*Free(Doc, 0, 0));
    Doc.Pages.Items(0)->Seitenfarbe = 5;
    Undo.AddBildFilter(*Frame(Doc, 3, 0));
    // DropLast removes only the filter record, leaving the background record below it.
    Undo.DropLast(); // the filter dialog was cancelled
    ASSERT_EQ(Undo.Count(), 1);
    EXPECT_EQ(Undo.Top()->Data().ReadInteger(QString(), QStringLiteral("DestPageIndex"), -1), -1);
    Undo.Undo(Doc);
    // Undo restores 0xFFFFFF, the background page 0 had before the record, not the 5 set after it.
    EXPECT_EQ(Doc.Pages.Items(0)->Seitenfarbe, 0xFFFFFFu);

    Undo.AddSeitenhintergrund(*Doc.Pages.Items(0));
    Undo.AddSeitenhintergrund(*Doc.Pages.Items(1));
    Undo.Clear();
    EXPECT_FALSE(Undo.CanUndo());
}

// Each record is made stale before undo, and undo must leave the saved bytes unchanged.
TEST_F(UndoTest, RecordsThatNoLongerFitDoNothing)
{
    // Each record addresses something that is gone by the time it is
    // undone; the document must stay exactly as it is.
    const std::function<void(TFBDocument&, TUndoManager&)> records[] = {
        [](TFBDocument& d, TUndoManager& u) { u.AddBildEinfuegen(*Frame(d, 5, 1)); },
        [](TFBDocument& d, TUndoManager& u) { u.AddBildRahmen(*Frame(d, 5, 1)); },
        [](TFBDocument& d, TUndoManager& u) { u.AddBildZoomPan(*Frame(d, 5, 1), false); },
        [](TFBDocument& d, TUndoManager& u) { u.AddBildAustauschen(*Frame(d, 5, 1), *Frame(d, 0, 0)); },
        [](TFBDocument&, TUndoManager& u) { u.AddSeiteEinfuegen(7); },
        [](TFBDocument& d, TUndoManager& u) { u.AddLayoutEinfuegen(d, 2); },
        [](TFBDocument& d, TUndoManager& u) { u.AddElementSizePos(*Free(d, 1, 0)); },
        [](TFBDocument& d, TUndoManager& u) { u.AddElementEinfuegen(*Free(d, 1, 0)); },
        [](TFBDocument& d, TUndoManager& u) { u.AddKalenderEigenschaften(*Calendar(d, 5, 0)); },
        [](TFBDocument& d, TUndoManager& u) { u.AddSeitenhintergrund(*d.Pages.Items(5)); },
    };
    int n = 0;
    for (const auto& record : records) {
        SCOPED_TRACE(testing::Message() << "record " << n++);
        Doc.Clear();
        Undo.Clear();
        Build();
        // Every record names spread 2 (pages 4 and 5), the text on page 1, spread 7 (beyond the
        // three spreads Build makes) or the layout of spread 2.
        record(Doc, Undo);
        // Spread 2 goes and the text leaves page 1.
        Doc.DeleteSpread(2);
        // After spread 2 is gone, the text on page 1 is the only free element there, so index 0
        // removes it.
        Doc.Pages.Items(1)->Elementlist.Delete(0);
        const QByteArray before = Saved(Doc);
        Undo.Undo(Doc);
        // The saved bytes must be unchanged and counts must still match, so a stale record may
        // neither half-apply nor leak a picture count.
        EXPECT_EQ(Saved(Doc), before);
        ExpectCountsMatchHolders(Doc);
    }

    // A deleted spread whose place is gone is not put back anywhere.
    Doc.Clear();
    Undo.Clear();
    Build();
    // The record saves spread 2. Deleting spread 1 as well leaves one spread, so position 2 no
    // longer exists.
    Undo.AddSeiteLoeschen(Doc, 2);
    Doc.DeleteSpread(2);
    Doc.DeleteSpread(1);
    const QByteArray before = Saved(Doc);
    Undo.Undo(Doc);
    EXPECT_EQ(Saved(Doc), before);
}

namespace {

// Stands in for the window. Now is what a record captures when pushed, while Applied, Last and
// Selected report each call undo or redo makes.
class TFakeHost : public IUndoUIHost {
public:
    TUndoUIState Now;
    int Applied = 0;
    TUndoUIState Last;
    TFBElement* Selected = nullptr;

    TUndoUIState CurrentUIState() const override { return Now; }
    void ApplyUIState(const TUndoUIState& state, TFBElement* element) override
    {
        ++Applied;
        Last = state;
        Selected = element;
    }
};

} // namespace

// Checks that the window state taken at push time, including the focused element, is what undo
// shows again.
TEST_F(UndoTest, UIStateIsSavedWithTheRecordAndRestoredAfterUndo)
{
    Build();
    TFakeHost host;
    Undo.SetUIHost(&host);

    struct Case {
        TUndoUIState State;
        TFBElement* Expected;
    };
    // Fields go in the order ViewIndex, HasFocusedElement, Focustyp, PageIndex, ElementIndex.
    // Sizeable 0/5 names a slot past page 0's two free elements, Unbekannt is a type with no
    // element, and the last case has no focus; all three resolve to no element.
    const Case cases[] = {
        {{2, true, QStringLiteral("Pic"), 3, 1}, Frame(Doc, 3, 1)},
        {{0, true, QStringLiteral("Kalender"), 1, 0}, Calendar(Doc, 1, 0)},
        {{0, true, QStringLiteral("Sizeable"), 0, 1}, Free(Doc, 0, 1)},
        {{0, true, QStringLiteral("Sizeable"), 0, 5}, nullptr}, // gone
        {{0, true, QStringLiteral("Unbekannt"), 0, 0}, nullptr},
        {{1, false, QString(), -1, -1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.State.Focustyp.toStdString());
        host.Now = c.State;
        // The record captures host.Now as it is at this moment.
        Undo.AddSeitenhintergrund(*Doc.Pages.Items(0));
        // The window state changes after the push, so the checks show undo uses the captured
        // state, not the current one.
        host.Now = TUndoUIState{7, false, QString(), -1, -1};
        const int applied = host.Applied;
        Undo.Undo(Doc);
        // Exactly one apply per undo, even when the named element cannot be found.
        ASSERT_EQ(host.Applied, applied + 1);
        EXPECT_EQ(host.Last.ViewIndex, c.State.ViewIndex);
        EXPECT_EQ(host.Last.HasFocusedElement, c.State.HasFocusedElement);
        EXPECT_EQ(host.Selected, c.Expected);
        // The window names its selection the same way.
        if (c.Expected) {
            // UIStateOf must name the element with the same type, page and index the record
            // resolved, so window and undo agree both ways.
            const TUndoUIState back = UIStateOf(Doc, c.State.ViewIndex, c.Expected);
            EXPECT_TRUE(back.HasFocusedElement);
            EXPECT_EQ(back.Focustyp, c.State.Focustyp);
            EXPECT_EQ(back.PageIndex, c.State.PageIndex);
            EXPECT_EQ(back.ElementIndex, c.State.ElementIndex);
        }
    }
    // No selected element gives a state without focus.
    EXPECT_FALSE(UIStateOf(Doc, 3, nullptr).HasFocusedElement);

    // A record pushed without a window carries no state: nothing is shown.
    Undo.SetUIHost(nullptr);
    Undo.AddSeitenhintergrund(*Doc.Pages.Items(0));
    Undo.SetUIHost(&host);
    const int applied = host.Applied;
    Undo.Undo(Doc);
    EXPECT_EQ(host.Applied, applied);
}

// ---------------------------------------------------------------------------
// Redo

namespace {

// The saved document with the picture store's own bookkeeping taken out:
// the store keeps its items in order of use and a picture that comes back
// from a record may get a new index, neither of which the user can see.
// Element entries name their picture by its content instead of its index,
// and the store section becomes the sorted list of (picture, count); two
// items of equal content count as one shared item, as a picture restored
// from a record joins an equal one already in the store.
std::vector<std::string> Canonical(const TFBDocument& doc)
{
    // Builds a comparison form of the saved document in which store order and picture indices no
    // longer matter, so redo results can be compared with the states taken before.
    QByteArray bytes = Saved(doc);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMemoryDataFile file(buffer);
    file.BuildCache();
    const QString store = QStringLiteral("BildManager/Bild");

    QHash<int, std::string> content;
    std::map<std::string, int> pictures;
    // Store items are read as Bild0, Bild1 and so on, stopping at the first number with no entry.
    // Items past a gap in the numbering would not be read.
    for (int i = 0;; ++i) {
        const QString p = store + QString::number(i);
        TDataFileEntry entry;
        if (!file.FindEntry(p, TCustomDataFile::TestKey, entry))
            break;
        QByteArray key;
        // A picture's identity is its six stored fields joined as name=hex; and hashed with SHA-1.
        // Two items with the same content get the same id whatever their index.
        for (const char* k : {"FileName", "FileSize", "FileDate", "PicWidth", "PicHeight", "File"}) {
            QByteArray v;
            file.ReadBuffer(p, QLatin1String(k), v);
            key += QByteArray(k) + '=' + v.toHex() + ';';
        }
        const std::string id = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().toStdString();
        // Maps each stored index to its content id, for rewriting the RefIndex entries below.
        content.insert(file.ReadInteger(p, QStringLiteral("RefIndex"), -1), id);
        // Counts are summed per content, so two equal items with counts 1 and 2 give one line with
        // x3.
        pictures[id] += file.ReadInteger(p, QStringLiteral("RefCount"), 0);
    }

    std::vector<std::string> lines;
    // The store section is skipped here and appended below as the sorted content list.
    for (const TDataFileCacheItem& item : file.Index()) {
        if (item.Path.startsWith(QLatin1String("BildManager"), Qt::CaseInsensitive))
            continue;
        QByteArray v;
        file.ReadBuffer(item.Path, item.Key, v);
        std::string value = v.toHex().toStdString();
        // A RefIndex value becomes the content id it points at: -1 becomes none, and an index with
        // no store item becomes missing, which then fails the comparison.
        if (item.Key.compare(QLatin1String("RefIndex"), Qt::CaseInsensitive) == 0) {
            const int ref = file.ReadInteger(item.Path, item.Key, -1);
            value = ref == -1 ? "none" : content.value(ref, "missing");
        }
        lines.push_back(item.Path.toStdString() + ' ' + item.Key.toStdString() + ' ' + value);
    }
    // std::map orders by id, so the store part of the list follows content, not storage order.
    for (const auto& [id, count] : pictures)
        lines.push_back(id + " x" + std::to_string(count));
    return lines;
}

// Names the first differing pair of lines. When the shorter list is a prefix of the longer, it
// reports both lengths instead.
std::string FirstLineDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return a[i] + "  /  " + b[i];
    return "lengths " + std::to_string(a.size()) + " / " + std::to_string(b.size());
}

// One editing command as the editor runs it: push the record, then change
// the document. False when the document offers no target for it right now.
using TEdit = std::function<bool(UndoTest&, TFBDocument&, TUndoManager&, std::mt19937&)>;

// Uniform in 0 to n - 1; n must be at least 1, and every caller first checks its count or picks
// from pages and spreads, of which the document always has some.
int Pick(std::mt19937& rng, int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

// Every page is equally likely.
TFBPage* AnyPage(TFBDocument& d, std::mt19937& rng)
{
    return d.Pages.Items(Pick(rng, d.Pages.Count()));
}

// A page is chosen first and then a frame on it, so a page with no frames gives null rather than a
// frame elsewhere.
TFBPictureElement* AnyFrame(TFBDocument& d, std::mt19937& rng)
{
    TFBPage* page = AnyPage(d, rng);
    return page->Piclist.Count() ? static_cast<TFBPictureElement*>(page->Piclist.Items(Pick(rng, page->Piclist.Count())))
                                 : nullptr;
}

// Up to 20 random frames are tried, so null can come back even when some frame holds a picture.
// The edit then reports no target and another edit is chosen.
TFBPictureElement* AnyFrameWithPicture(TFBDocument& d, std::mt19937& rng)
{
    for (int tries = 0; tries < 20; ++tries)
        if (TFBPictureElement* f = AnyFrame(d, rng); f && f->HasPicture())
            return f;
    return nullptr;
}

// Gathers the free elements of every page, so each element is equally likely whatever page it is
// on.
TFBElement* AnyFreeElement(TFBDocument& d, std::mt19937& rng)
{
    std::vector<TFBElement*> all;
    for (int p = 0; p < d.Pages.Count(); ++p)
        for (int i = 0; i < d.Pages.Items(p)->Elementlist.Count(); ++i)
            all.push_back(d.Pages.Items(p)->Elementlist.Items(i));
    return all.empty() ? nullptr : all[std::size_t(Pick(rng, int(all.size())))];
}

TFBKalenderElement* AnyCalendar(TFBDocument& d, std::mt19937& rng)
{
    TFBPage* page = AnyPage(d, rng);
    return page->Kalenderlist.Count()
               ? static_cast<TFBKalenderElement*>(page->Kalenderlist.Items(Pick(rng, page->Kalenderlist.Count())))
               : nullptr;
}

// Collects the spreads the predicate accepts and picks one at random, or gives -1 when none fits.
int AnySpreadWhere(TFBDocument& d, std::mt19937& rng, const std::function<bool(int)>& fits)
{
    std::vector<int> spreads;
    for (int s = 0; s < d.SpreadCount(); ++s)
        if (fits(s))
            spreads.push_back(s);
    return spreads.empty() ? -1 : spreads[std::size_t(Pick(rng, int(spreads.size())))];
}

// Built once; the position of each edit is its slot in the used counters of the random test.
const std::vector<std::pair<const char*, TEdit>>& Edits()
{
    static const std::vector<std::pair<const char*, TEdit>> edits = {
        {"fill a frame", [](UndoTest& t, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPictureElement* f = AnyFrame(d, rng);
             if (!f)
                 return false;
             u.AddBildEinfuegen(*f);
             const QColor colors[] = {Qt::cyan, Qt::magenta, Qt::darkYellow};
             const int n = Pick(rng, 3);
             // Only three names with fixed colours, p0 to p2, so a reused name brings back equal
             // content, which Canonical counts as one picture.
             f->LoadPicture(t.PictureFile(QStringLiteral("p%1.png").arg(n), colors[n]));
             return true;
         }},
        {"copy a picture", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPictureElement* from = AnyFrameWithPicture(d, rng);
             TFBPictureElement* to = AnyFrame(d, rng);
             // Copying a frame onto itself is rejected as no target.
             if (!from || !to || from == to)
                 return false;
             u.AddBildEinfuegen(*to);
             to->CopyPictureFrom(*from);
             return true;
         }},
        {"colour", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPictureElement* f = AnyFrame(d, rng);
             if (!f)
                 return false;
             u.AddFarbeEinfuegen(*f);
             f->SetSolidColor(RGBColor(Pick(rng, 256), Pick(rng, 256), 40));
             return true;
         }},
        {"remove a picture", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPictureElement* f = AnyFrameWithPicture(d, rng);
             if (!f)
                 return false;
             u.AddBildLoeschen(*f);
             f->ClearPicture();
             return true;
         }},
        {"turn", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPictureElement* f = AnyFrameWithPicture(d, rng);
             if (!f)
                 return false;
             u.AddBildDrehen(*f);
             f->RotatePicture(Pick(rng, 3));
             return true;
         }},
        {"filter", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPictureElement* f = AnyFrameWithPicture(d, rng);
             if (!f)
                 return false;
             u.AddBildFilter(*f);
             TBildmanager& store = d.Bildmanager();
             const int shared = f->RefIndex();
             // MakeUnique gives the same index when the frame is the only holder, and a new copy
             // when the picture is shared.
             const int unique = store.MakeUnique(shared);
             if (unique != shared) {
                 // The copy took over the frame's reference; the frame's
                 // setter counts both sides once more.
                 store.IncRefCount(shared);
                 f->SetRefIndex(unique);
                 store.DecRefCount(unique);
             }
             QImage img = f->GetPicture();
             img.invertPixels();
             // The inverted image replaces the frame's own item, so other holders of the shared
             // picture keep the original.
             store.ReplaceBitmap(unique, img, QStringLiteral("A "));
             f->Sync();
             return true;
         }},
        {"border", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPictureElement* f = AnyFrame(d, rng);
             if (!f)
                 return false;
             u.AddBildRahmen(*f);
             f->SetBorderWidth(float(Pick(rng, 8)));
             f->SetBorderColor(RGBColor(Pick(rng, 256), 1, 2));
             return true;
         }},
        {"wheel zoom", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPictureElement* f = AnyFrameWithPicture(d, rng);
             if (!f)
                 return false;
             // Half of the wheel steps may merge into a top record for the same frame, so a step
             // can leave the stack depth unchanged.
             u.AddBildZoomPan(*f, Pick(rng, 2) == 0);
             f->SetZoom(f->Zoom() * 1.25f);
             f->SetOffsetX(float(Pick(rng, 10)) / 10);
             return true;
         }},
        {"exchange", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPictureElement* a = AnyFrame(d, rng);
             TFBPictureElement* b = AnyFrame(d, rng);
             if (!a || !b || a == b)
                 return false;
             u.AddBildAustauschen(*a, *b);
             a->SwapPicture(*b);
             return true;
         }},
        {"insert a spread", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             const int at = AnySpreadWhere(d, rng, [&](int s) { return d.CanInsertSpread(s); });
             // Page growth is capped: with more than 14 pages no spread is inserted.
             if (at < 0 || d.Pages.Count() > 14)
                 return false;
             u.AddSeiteEinfuegen(at);
             d.InsertSpread(at, Pick(rng, d.SpreadCount()));
             return true;
         }},
        {"move a spread", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             const int from = Pick(rng, d.SpreadCount());
             const int to = Pick(rng, d.SpreadCount());
             // Moving a spread onto its own place is rejected as no target.
             if (from == to)
                 return false;
             u.AddSeiteVerschieben(from, to);
             d.MoveSpread(from, to);
             return true;
         }},
        {"delete a spread", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             const int view = AnySpreadWhere(d, rng, [&](int s) { return d.CanDeleteSpread(s); });
             if (view < 0)
                 return false;
             u.AddSeiteLoeschen(d, view);
             d.DeleteSpread(view);
             return true;
         }},
        {"apply a layout", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             const int view = Pick(rng, d.SpreadCount());
             const TFBPage* source = AnyPage(d, rng);
             TFBPage* left = d.LeftPage(view);
             TFBPage* right = d.RightPage(view);
             // The source page must lie outside the target spread. RightPage or LeftPage may be
             // null, which the loop below skips.
             if (source == left || source == right)
                 return false;
             u.AddLayoutEinfuegen(d, view);
             for (TFBPage* page : {left, right})
                 if (page)
                     page->CopyLayoutFrom(source);
             return true;
         }},
        {"move or resize a free element", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBElement* el = AnyFreeElement(d, rng);
             if (!el)
                 return false;
             u.AddElementSizePos(*el);
             const int spread = el->Page->SpreadIndex();
             // The other page of the element's spread. Half of the time the element moves there
             // before it is shifted and turned, so the record also covers a change of page.
             TFBPage* other = el->Page == d.LeftPage(spread) ? d.RightPage(spread) : d.LeftPage(spread);
             if (other && Pick(rng, 2) == 0)
                 d.MoveElementToPage(el, other);
             el->CenterX += float(Pick(rng, 20));
             el->Angle = float(Pick(rng, 90));
             u.AddToElementSizePos(*el);
             return true;
         }},
        {"add a text", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPage* page = AnyPage(d, rng);
             auto* text = Place<TFBTextElement>(page, page->Elementlist, float(Pick(rng, 100)), 20);
             text->SetRTF(QStringLiteral("{\\rtf1 neu}"));
             // The record is pushed after the element exists, as in the fixed add case.
             u.AddElementEinfuegen(*text);
             return true;
         }},
        {"add a clip-art", [](UndoTest& t, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPage* page = AnyPage(d, rng);
             auto* clip = Place<TFBClipartElement>(page, page->Elementlist, float(Pick(rng, 100)), 40);
             // The clip-art has its picture with a count of 1 before the record is taken.
             t.GiveClipartPicture(*clip);
             u.AddElementEinfuegen(*clip);
             return true;
         }},
        {"delete a free element", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBElement* el = AnyFreeElement(d, rng);
             if (!el)
                 return false;
             u.AddElementLoeschen(*el);
             // Deletes by the element's current index on its own page, which may differ from where
             // it was created.
             el->Page->Elementlist.Delete(el->Page->Elementlist.IndexOf(el));
             return true;
         }},
        {"calendar settings", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBKalenderElement* cal = AnyCalendar(d, rng);
             if (!cal)
                 return false;
             u.AddKalenderEigenschaften(*cal);
             cal->KalenderData().FontHeight = float(20 + Pick(rng, 40));
             cal->CenterY += 3;
             return true;
         }},
        {"calendar start", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             u.AddKalenderJahrSetzen(d);
             // Years 2025 to 2029 and months 1 to 12.
             d.SetCalendarStart(2025 + Pick(rng, 5), 1 + Pick(rng, 12));
             return true;
         }},
        {"all calendars", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             u.AddKalenderEigenschaftenFuerAlle(d);
             const TColor color = RGBColor(Pick(rng, 256), 90, 90);
             // Unlike the fixed case, every calendar on every page is changed, however many there
             // are.
             for (int p = 0; p < d.Pages.Count(); ++p)
                 for (int k = 0; k < d.Pages.Items(p)->Kalenderlist.Count(); ++k)
                     Calendar(d, p, k)->KalenderData().Color = color;
             return true;
         }},
        {"page background", [](UndoTest&, TFBDocument& d, TUndoManager& u, std::mt19937& rng) {
             TFBPage* page = AnyPage(d, rng);
             u.AddSeitenhintergrund(*page);
             page->Seitenfarbe = RGBColor(Pick(rng, 256), 7, 9);
             return true;
         }},
    };
    return edits;
}

} // namespace

// Runs random edits, undos and redos from a fixed start and checks each result against the state
// recorded for that stack depth.
TEST_F(UndoTest, RandomEditsUndosAndRedosRetraceTheHistory)
{
    std::vector<int> used(Edits().size(), 0);
    // Fixed seeds make each run repeatable, so a failure can be replayed with the same seed.
    for (const unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Doc.Clear();
        Undo.Clear();
        Build();
        std::mt19937 rng(seed);
        // states[k]: the document with k steps on the undo stack; the ones
        // beyond the present are what redo must bring back.
        std::vector<std::vector<std::string>> states{Canonical(Doc)};
        const std::vector<std::string> original = states[0];

        for (int step = 0; step < 120; ++step) {
            // Values 0 to 5 edit, 6 and 7 undo, 8 and 9 redo: about 60, 20 and 20 percent.
            const int what = Pick(rng, 10);
            std::string done;
            if (what < 6) {
                // Retries until one edit finds a target. Add a text and page background always
                // succeed, so the loop ends.
                for (;;) {
                    const int e = Pick(rng, int(Edits().size()));
                    if (Edits()[std::size_t(e)].second(*this, Doc, Undo, rng)) {
                        ++used[std::size_t(e)];
                        done = Edits()[std::size_t(e)].first;
                        break;
                    }
                }
                EXPECT_FALSE(Undo.CanRedo()) << "a new step must end what could be redone";
                // A merged wheel step changes the state of the present depth.
                states.resize(std::size_t(Undo.Count()) + 1);
                states.back() = Canonical(Doc);
            } else if (what < 8) {
                done = "undo";
                Undo.Undo(Doc);
            } else {
                done = "redo";
                Undo.Redo(Doc);
            }
            SCOPED_TRACE(testing::Message() << "step " << step << ": " << done);
            // One stored state per depth the stack can reach: undo records plus redo records plus
            // the starting state.
            ASSERT_EQ(std::size_t(Undo.Count() + Undo.RedoCount()) + 1, states.size());
            const std::vector<std::string> now = Canonical(Doc);
            const auto& expected = states[std::size_t(Undo.Count())];
            ASSERT_TRUE(now == expected) << FirstLineDifference(now, expected);
            ExpectCountsMatchHolders(Doc);
            // Stops at the first failure so later steps do not pile up errors from one broken
            // state.
            if (HasFailure())
                return;
        }
        // Undoing everything must reach the state after Build, and redoing everything the last
        // recorded state.
        while (Undo.CanUndo())
            Undo.Undo(Doc);
        EXPECT_TRUE(Canonical(Doc) == original) << FirstLineDifference(Canonical(Doc), original);
        while (Undo.CanRedo())
            Undo.Redo(Doc);
        EXPECT_TRUE(Canonical(Doc) == states.back()) << FirstLineDifference(Canonical(Doc), states.back());
        ExpectCountsMatchHolders(Doc);
    }
    // Across the three seeds each edit must have run at least once, or part of the table went
    // unchecked.
    for (std::size_t e = 0; e < Edits().size(); ++e)
        EXPECT_GT(used[e], 0) << Edits()[e].first << " never ran";
}

// Checks how the redo list follows the undo stack through merges, drops and clearing.
TEST_F(UndoTest, RedoListFollowsTheStack)
{
    Build();
    TFakeHost host;
    Undo.SetUIHost(&host);
    TFBPictureElement* f = Frame(Doc, 3, 0);
    TFBPictureElement* g = Frame(Doc, 0, 0);

    // f's record captures view 1 with Pic page 3 index 0 selected, which is frame 3/0, f itself.
    host.Now = TUndoUIState{1, true, QStringLiteral("Pic"), 3, 0};
    Undo.AddBildZoomPan(*f, true);
    f->SetZoom(2);
    host.Now = TUndoUIState{0, false, QString(), -1, -1};
    Undo.AddBildZoomPan(*g, true);
    g->SetZoom(3);

    Undo.Undo(Doc);
    Undo.Undo(Doc);
    ASSERT_EQ(Undo.RedoCount(), 2);
    EXPECT_FLOAT_EQ(f->Zoom(), 1.5f);
    // Redo shows the place of the original command, as undo does.
    host.Now = TUndoUIState{2, false, QString(), -1, -1};
    Undo.Redo(Doc);
    EXPECT_FLOAT_EQ(f->Zoom(), 2);
    EXPECT_EQ(host.Last.ViewIndex, 1);
    EXPECT_EQ(host.Selected, f);
    EXPECT_EQ(Undo.Count(), 1);
    EXPECT_EQ(Undo.RedoCount(), 1);

    // A wheel step merged into the top record is still a new change.
    Undo.AddBildZoomPan(*f, true);
    f->SetZoom(4);
    EXPECT_EQ(Undo.Count(), 1);
    EXPECT_FALSE(Undo.CanRedo());

    // The merged record holds f's state before its first step, 1.5, not the zoom 2 of the record
    // before the merge.
    Undo.Undo(Doc);
    EXPECT_FLOAT_EQ(f->Zoom(), 1.5f);
    Undo.Redo(Doc);
    EXPECT_FLOAT_EQ(f->Zoom(), 4);
    Undo.Redo(Doc); // nothing left: nothing happens
    EXPECT_FLOAT_EQ(f->Zoom(), 4);

    // The stack is now empty and the redo list holds f's record.
    Undo.Undo(Doc);
    // A filter dialog that was cancelled changed nothing: redo still fits.
    Undo.AddBildFilter(*f);
    EXPECT_FALSE(Undo.CanRedo());
    // Dropping the record just pushed brings back the redo list that the push had ended.
    Undo.DropLast();
    ASSERT_TRUE(Undo.CanRedo());
    Undo.Redo(Doc);
    EXPECT_FLOAT_EQ(f->Zoom(), 4);
    Undo.Undo(Doc);

    Undo.AddSeitenhintergrund(*Doc.Pages.Items(0));
    EXPECT_FALSE(Undo.CanRedo());
    // As with the filter, pushing ended redo and dropping at once brings it back.
    Undo.DropLast(); // dropped at once: the redo list is back
    EXPECT_EQ(Undo.RedoCount(), 1);
    // This push ends the redo list for good, so f's record is gone.
    Undo.AddSeitenhintergrund(*Doc.Pages.Items(0));
    Undo.Undo(Doc);
    // The stack is empty after the undo, so DropLast does nothing and the background record stays
    // on the redo list.
    Undo.DropLast();
    EXPECT_EQ(Undo.RedoCount(), 1);
    // Undo on an empty stack also leaves the redo list as it was.
    Undo.Undo(Doc);
    ASSERT_TRUE(Undo.CanRedo());
    Undo.Clear();
    EXPECT_FALSE(Undo.CanUndo());
    EXPECT_FALSE(Undo.CanRedo());
}
