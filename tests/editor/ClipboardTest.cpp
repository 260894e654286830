// Cut, copy and paste through a fake clipboard: the payload's keys, what
// a paste shares and copies, which page an element lands on, payloads
// offered by any program, and that a failing step changes nothing.

#include "editor/Clipboard.h"

#include "ClipboardEditor.h"
#include "model/BildManager.h"
#include "model/Undo.h"
#include "storage/DataFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Drives copy, cut and paste through TEditController against a TFakeClipboard and checks the
// result in the document, its picture store and the undo stack. Payloads come either from
// EncodeClipboardPayload on a real element or are written key by key through Payload. KeysOf reads
// back the keys a payload holds, and every key is expected under the single path kPath. Every
// editor in a test is built on the fixture's Clip, so what one side copies is what another side
// pastes. Most tests save the document first and compare the saved bytes after an undo, which
// shows a paste or cut left nothing behind.
const QString kPath = QStringLiteral("Clipboard");

// A payload written key by key, as another program might.
QByteArray Payload(const std::function<void(TCustomDataFile&)>& write)
{
    // write fills the data file opened on this buffer, so the returned bytes are the payload a
    // paste will read.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TMemoryDataFile file(buffer);
    write(file);
    return bytes;
}

QStringList KeysOf(const QByteArray& payload)
{
    // QBuffer needs a modifiable array, so the const payload is copied first. Opening the buffer
    // read-only keeps the reader from changing it.
    QByteArray copy = payload;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TMemoryDataFile file(buffer);
    // BuildCache parses the payload into the index read below. Keys come back in index order, and
    // the key test compares them as an ordered list, so a reordered payload fails.
    file.BuildCache();
    QStringList keys;
    for (const TDataFileCacheItem& item : file.Index()) {
        // A key written under any other path fails here on its own, apart from the list
        // comparison.
        EXPECT_EQ(item.Path, kPath);
        keys << item.Key;
    }
    return keys;
}

struct TEditorSide : TClipboardEditor {
    using TClipboardEditor::TClipboardEditor;
    // The document's picture store, where pasted pictures are counted and looked up.
    TBildmanager& Store() { return Doc.Bildmanager(); }
    // Finds the store entry a frame's RefIndex points at, to read its RefCount, File bytes and
    // sizes.
    const TBildManagerListItem* Item(const TFBPictureElement* frame) { return Store().Find(frame->RefIndex()); }
};

class ClipboardTest : public testing::Test {
public:
    QString Picture(int w, int h, QColor color = QColor(200, 20, 20))
    {
        // The counter gives every picture a new file name, c1.png, c2.png and so on, so no two
        // pictures in one test share a file.
        const QString path = Svc.TempPath(QStringLiteral("c%1.png").arg(++Files));
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(color);
        img.save(path, "PNG");
        return path;
    }
    TFBPictureElement* FilledFrame(TFBPage* page, float cx = 100, float cy = 100)
    {
        // A 40 by 30 picture in an 80 by 60 frame has the same proportion. Its PicWidth of 40 is
        // what the cross-document test expects to arrive.
        auto* frame = AddElement<TFBPictureElement>(page, cx, cy, 80, 60);
        frame->LoadPicture(Picture(40, 30));
        return frame;
    }
    TFBTextElement* Text(TFBPage* page)
    {
        // Each property set below matches a key the text case expects in its payload, and the text
        // paste test checks each one on the copy.
        auto* text = AddElement<TFBTextElement>(page, 50, 60, 70, 20);
        text->Angle = 15;
        text->SetRTF(QStringLiteral("{\\rtf1\\ansi Hallo {\\b Welt}}"));
        text->SetHasShadow(true);
        text->SetHorzAlign(2);
        text->SetVertAlign(1);
        return text;
    }

    TTestServices Svc;
    TFakeClipboard Clip;
    // A uses the fixture's Clip, so editors built later with &Clip read what A copied.
    TEditorSide A {&Clip};
    int Files = 0;
};

TEST_F(ClipboardTest, EachClassWritesItsKeysInOrderUnderItsFormat)
{
    // The lists are in the order a payload must hold its keys. For both frame kinds, frameKeys
    // comes first and the picture keys follow.
    const QStringList picture = {"FileName", "Age", "FileSize", "FileDate", "PicWidth", "PicHeight", "File"};
    const QStringList frameKeys = QStringList {"Classname", "CanZoomAndTrack", "Zoom", "OffsetX", "OffsetY",
                                               "RefIndex", "BorderWidth", "BorderColor", "RegionTyp"};
    const QStringList sizeable = {"CenterX", "CenterY", "Width", "Height", "Angle", "IsLeftPage"};

    // Clip-art and the colour area go on their own pages so each case selects a distinct element.
    auto* clip = AddElement<TFBClipartElement>(A.Page(1), 40, 40, 20, 20);
    clip->LoadFromFile(Picture(10, 10));
    auto* colourArea = AddElement<TFBPictureElement>(A.Page(2), 40, 40, 20, 20);
    colourArea->SetSolidColor(0x3366CC);
    const struct {
        const char* Name;
        TFBElement* Element;
        QString Format;
        QStringList Keys;
    } cases[] = {
        {"frame", FilledFrame(A.Page(1)), kFormatPic, frameKeys + picture},
        {"colour area", colourArea, kFormatPic, frameKeys + picture},
        {"empty frame", AddElement<TFBPictureElement>(A.Page(1), 10, 10, 5, 5), kFormatPic, frameKeys},
        {"text", Text(A.Page(1)), kFormatData,
         QStringList {"Classname"} + sizeable + QStringList {"RTF", "HasShadow", "HorzAlign", "VertAlign"}},
        {"clip-art", clip, kFormatData, QStringList {"Classname"} + sizeable + picture},
        {"calendar", AddElement<TFBKalenderElement>(A.Page(1), 10, 10, 5, 5), kFormatKalender, {}},
    };
    // The calendar case lists no keys, so only its format is checked and no payload is encoded for
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ClipboardFormatOf(*c.Element), c.Format);
        if (c.Keys.isEmpty())
            continue;
        const QByteArray payload = EncodeClipboardPayload(*c.Element);
        EXPECT_EQ(KeysOf(payload), c.Keys);
        // The fuzzing corpus of pasting starts from these.
        if (const QString seeds = qEnvironmentVariable("LUMARBO_CLIPBOARD_SEEDS"); !seeds.isEmpty()) {
            // With the seeds folder set, each payload is also written to a file named after its
            // case, with spaces turned into hyphens, for example colour-area.
            QFile seed(QDir(seeds).filePath(QString::fromLatin1(c.Name).replace(QLatin1Char(' '), QLatin1Char('-'))));
            ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
            seed.write(payload);
        }
    }
}

TEST_F(ClipboardTest, AFramePastedOntoAnotherSharesThePictureAndKeepsItsPlace)
{
    // Every appearance value set here has a matching expectation on the target after the paste.
    TFBPictureElement* source = FilledFrame(A.Page(1));
    source->SetZoom(2);
    source->SetOffsetX(0.25f);
    source->SetOffsetY(0.75f);
    source->SetBorderWidth(1.5f);
    source->SetBorderColor(0x123456);
    source->RegionTyp = 2;
    auto* target = AddElement<TFBPictureElement>(A.Page(2), 30, 40, 50, 70);
    // Saved before any action, so the undo at the end can be compared byte for byte.
    const QByteArray before = Saved(A.Doc);

    A.View->Select(source);
    A.Ctl->Copy();
    // A frame goes to the clipboard under the picture format alone.
    EXPECT_EQ(Clip.Formats(), QStringList {kFormatPic});
    A.View->Select(target);
    ASSERT_TRUE(A.Ctl->CanPaste());
    A.Ctl->Paste();

    // The target now points at the same store entry, so the store keeps one item and its RefCount
    // rises from 1 to 2. The zoom, offsets and border travel with it, but the target keeps its own
    // rectangle of 30, 40, 50, 70.
    EXPECT_EQ(target->RefIndex(), source->RefIndex());
    EXPECT_EQ(A.Store().Count(), 1);
    EXPECT_EQ(A.Item(source)->RefCount, 2);
    EXPECT_EQ(target->Zoom(), 2.0f);
    EXPECT_EQ(target->OffsetX(), 0.25f);
    EXPECT_EQ(target->OffsetY(), 0.75f);
    EXPECT_EQ(target->BorderWidth(), 1.5f);
    EXPECT_EQ(target->BorderColor(), TColor(0x123456));
    EXPECT_EQ(target->RegionTyp, 2);
    EXPECT_EQ(QRectF(target->CenterX, target->CenterY, target->Width, target->Height), QRectF(30, 40, 50, 70));
    // The whole paste is a single undo record.
    EXPECT_EQ(GetUndoManager().Count(), 1);

    GetUndoManager().Undo(A.Doc);
    EXPECT_EQ(Saved(A.Doc), before);
    // Undo hands the reference back, and RefCount drops to 1 again.
    EXPECT_EQ(A.Item(source)->RefCount, 1);
}

TEST_F(ClipboardTest, APictureEntersAnotherDocumentsStoreAndLinkedFramesFollow)
{
    TFBPictureElement* source = FilledFrame(A.Page(1));
    A.View->Select(source);
    A.Ctl->Copy();

    // A second editor with its own document but the same clipboard, so this paste goes from one
    // document to another.
    TEditorSide b(&Clip);
    auto* left = AddElement<TFBPictureElement>(b.Page(3), 60, 100, 60, 60);
    auto* right = AddElement<TFBPictureElement>(b.Page(3), 140, 100, 60, 60);
    auto* other = AddElement<TFBPictureElement>(b.Page(4), 60, 100, 60, 60);
    other->LoadPicture(Picture(20, 20, Qt::green));
    // left and right are linked, so the paste onto right is expected to fill left as well.
    TFBPictureLink* link = b.Doc.AddPictureLink();
    link->Add(left);
    link->Add(right);
    // Saved before the paste, so the undo check below covers only the paste.
    const QByteArray before = Saved(b.Doc);

    // View 2 shows pages 3 and 4, where the linked pair lies.
    b.View->Map.SetViewIndex(2);
    b.View->Select(right);
    b.Ctl->Paste();
    ASSERT_TRUE(left->HasPicture());
    EXPECT_EQ(left->RefIndex(), right->RefIndex());
    // b's store holds other's picture plus the pasted one, 2 items. The new item carries A's file
    // bytes and width 40, not a reference into A's store.
    EXPECT_EQ(b.Store().Count(), 2);
    EXPECT_EQ(b.Item(right)->File, A.Item(source)->File);
    EXPECT_EQ(b.Item(right)->PicWidth, 40);

    GetUndoManager().Undo(b.Doc);
    EXPECT_EQ(Saved(b.Doc), before);
    EXPECT_FALSE(left->HasPicture());
    // Undo removes the pasted entry and leaves only other's picture.
    EXPECT_EQ(b.Store().Count(), 1);
}

TEST_F(ClipboardTest, AnElementLandsOnTheSideItCameFrom)
{
    // An editor with zero pages on the shared clipboard, for the case with nowhere to land.
    TEditorSide empty(&Clip, 0);
    const struct {
        const char* Name;
        int SourcePage;
        TEditorSide* Side;
        int View;
        int TargetPage; // -1: nowhere
    } cases[] = {
        {"left to left", 1, &A, 2, 3},
        {"right to right", 2, &A, 2, 4},
        {"right into a view with only a right page", 2, &A, 0, 0},
        {"left into a view with only a right page", 1, &A, 0, 0},
        {"into a document without pages", 1, &empty, 0, -1},
    };
    // Each case copies a new text from A's view 1, where page 1 is left and page 2 right, and
    // pastes it into the target side's view with nothing selected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        A.View->Map.SetViewIndex(1);
        A.View->Select(Text(A.Page(c.SourcePage)));
        A.Ctl->Copy();
        c.Side->View->Map.SetViewIndex(c.View);
        c.Side->View->Select(nullptr);
        // Counted per case, because the undo stack keeps every earlier case's record.
        const int records = GetUndoManager().Count();
        c.Side->Ctl->Paste();
        // With no page to land on, the paste pushes no record and selects nothing.
        if (c.TargetPage < 0) {
            EXPECT_EQ(GetUndoManager().Count(), records);
            EXPECT_EQ(c.Side->View->Selection(), nullptr);
            continue;
        }
        // The copy becomes the selection. It must sit on the expected page, after every element
        // that page already held.
        auto* pasted = dynamic_cast<TFBTextElement*>(c.Side->View->Selection());
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->Page, c.Side->Page(c.TargetPage));
        EXPECT_EQ(c.Side->Page(c.TargetPage)->Elementlist.IndexOf(pasted),
                  c.Side->Page(c.TargetPage)->Elementlist.Count() - 1);
        EXPECT_EQ(GetUndoManager().Count(), records + 1);
    }
}

TEST_F(ClipboardTest, ATextKeepsItsContentAndUndoRemovesIt)
{
    TFBTextElement* text = Text(A.Page(1));
    A.View->Select(text);
    A.Ctl->Copy();
    // Saved after the copy, so the comparison after undo covers the paste alone.
    const QByteArray before = Saved(A.Doc);
    // The source text is still selected, yet a new element is expected, so pasting a text onto a
    // text adds a copy rather than replacing.
    A.Ctl->Paste();
    auto* pasted = dynamic_cast<TFBTextElement*>(A.View->Selection());
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, text);
    EXPECT_EQ(pasted->RTF(), text->RTF());
    EXPECT_TRUE(pasted->HasShadow());
    EXPECT_EQ(pasted->HorzAlign(), 2);
    EXPECT_EQ(pasted->VertAlign(), 1);
    EXPECT_EQ(pasted->Angle, 15.0f);
    // The copy keeps the source's CenterX, so it lands on the spot the source occupies.
    EXPECT_EQ(pasted->CenterX, text->CenterX);
    EXPECT_TRUE(A.Doc.Modified);
    GetUndoManager().Undo(A.Doc);
    EXPECT_EQ(Saved(A.Doc), before);
}

// Payloads as any program could offer them, pasted onto a selected frame
// (picture format) or into the view (element format).
TEST_F(ClipboardTest, HostilePayloadsPasteNothingOrOnlyWhatIsSound)
{
    // This frame's picture and store entry are what the hand-built payloads below refer to or
    // imitate.
    TFBPictureElement* stored = FilledFrame(A.Page(1));
    // Copied by value, so the metadata the cases write stays fixed while the store changes.
    const TBildManagerListItem storedItem = *A.Item(stored);
    A.View->Select(stored);
    A.Ctl->Copy();
    // A genuine frame payload, which the cut-off and trailing-zero cases alter.
    const QByteArray frame = Clip.Data.value(kFormatPic);
    auto* target = AddElement<TFBPictureElement>(A.Page(2), 30, 40, 50, 70);
    // Writes the picture keys in the same order a real frame payload uses. Empty bytes leave the
    // File key out, so the caller can write its own.
    const auto picture = [&](TCustomDataFile& f, const QByteArray& bytes) {
        f.WriteString(kPath, "FileName", storedItem.FileName);
        f.WriteInteger(kPath, "Age", storedItem.Age);
        f.WriteInteger(kPath, "FileSize", storedItem.FileSize);
        f.WriteFloat(kPath, "FileDate", storedItem.FileDate);
        f.WriteInteger(kPath, "PicWidth", storedItem.PicWidth);
        f.WriteInteger(kPath, "PicHeight", storedItem.PicHeight);
        if (!bytes.isEmpty())
            f.WriteBuffer(kPath, "File", bytes);
    };
    // Same 40 by 30 size as the stored picture but filled blue, so its metadata can match while
    // its bytes differ.
    QByteArray otherBytes;
    {
        QBuffer b(&otherBytes);
        b.open(QIODevice::WriteOnly);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        img.save(&b, "PNG");
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Nothing means the paste is declined quietly. Refused means Paste throws the malformed
    // message. Pasted means exactly one record, which the loop undoes.
    enum TOutcome { Nothing, Refused, Pasted };
    const struct {
        const char* Name;
        QString Format;
        QByteArray Bytes;
        TOutcome Outcome;
        std::function<void()> Check;
    } cases[] = {
        {"wrong class", kFormatPic,
         Payload([](TCustomDataFile& f) { f.WriteString(kPath, "Classname", "TFBTextElement"); }), Nothing, {}},
        {"other case", kFormatPic,
         Payload([&](TCustomDataFile& f) {
             // The class name is written in another letter case, and Zoom is 3. The case still
             // expects a paste that applies the zoom and reuses the stored entry.
             f.WriteString(kPath, "Classname", "tfbPICTUREelement");
             f.WriteFloat(kPath, "Zoom", 3);
             picture(f, storedItem.File);
         }),
         Pasted, [&] {
             EXPECT_EQ(target->Zoom(), 3.0f);
             EXPECT_EQ(target->RefIndex(), stored->RefIndex());
         }},
        {"cut off", kFormatPic, frame.left(frame.size() - 100), Refused, {}},
        {"not a data file", kFormatData, QByteArray("hello, clipboard"), Refused, {}},
        {"no class", kFormatData, Payload([](TCustomDataFile& f) { f.WriteFloat(kPath, "CenterX", 1); }), Refused, {}},
        {"trailing zeros", kFormatPic, frame + QByteArray(4096, '\0'), Pasted,
         [&] { EXPECT_EQ(target->RefIndex(), stored->RefIndex()); }},
        {"same metadata, other bytes", kFormatPic,
         Payload([&](TCustomDataFile& f) {
             f.WriteString(kPath, "Classname", "TFBPictureElement");
             picture(f, otherBytes);
         }),
         Pasted, [&] {
             // Metadata equal to the stored entry but with other bytes must not reuse it. A new
             // entry holds otherBytes, and the stored RefCount stays 1.
             ASSERT_NE(target->RefIndex(), stored->RefIndex());
             EXPECT_EQ(A.Item(target)->File, otherBytes);
             EXPECT_EQ(A.Item(stored)->RefCount, 1);
         }},
        {"sizes with empty bytes", kFormatPic,
         Payload([&](TCustomDataFile& f) {
             f.WriteString(kPath, "Classname", "TFBPictureElement");
             // The RefIndex written is A's own stored index. File is written once and empty,
             // because picture skips the key for empty bytes.
             f.WriteInteger(kPath, "RefIndex", stored->RefIndex());
             picture(f, {});
             f.WriteBuffer(kPath, "File", QByteArray());
         }),
         Pasted, [&] {
             // Neither the claimed size nor the other program's RefIndex
             // makes a picture out of nothing.
             EXPECT_FALSE(target->HasPicture());
             EXPECT_EQ(A.Item(stored)->RefCount, 1);
         }},
        {"NaN geometry", kFormatData,
         Payload([&](TCustomDataFile& f) {
             // Every geometry value and Zoom are NaN, yet the pasted text must end up with finite
             // geometry.
             f.WriteString(kPath, "Classname", "TFBTextElement");
             for (const char* key : {"CenterX", "CenterY", "Width", "Height", "Angle"})
                 f.WriteFloat(kPath, key, nan);
             f.WriteFloat(kPath, "Zoom", nan);
         }),
         Pasted, [&] {
             const TFBElement* e = A.View->Selection();
             // The selection must move to the new text, not stay on the frame that was selected.
             ASSERT_TRUE(e && e != target);
             for (float v : {e->CenterX, e->CenterY, e->Width, e->Height, e->Angle})
                 EXPECT_TRUE(std::isfinite(v));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from an empty, selected target and an empty undo stack, so its counts
        // and saved bytes are measured from this state alone.
        target->ClearPicture();
        A.View->Select(target);
        GetUndoManager().Clear();
        const QByteArray before = Saved(A.Doc);
        const int items = A.Store().Count();
        // The clipboard offers exactly this one format with this payload.
        Clip.Data = {{c.Format, c.Bytes}};
        if (c.Outcome == Refused) {
            try {
                A.Ctl->Paste();
                // A Refused case must throw, so reaching this line means Paste returned normally.
                ADD_FAILURE() << "no message";
            } catch (const Exception& e) {
                EXPECT_EQ(e.message(), ClipboardMalformedMessage());
            }
        } else {
            A.Ctl->Paste();
        }
        if (c.Outcome == Pasted) {
            EXPECT_EQ(GetUndoManager().Count(), 1);
            c.Check();
            GetUndoManager().Undo(A.Doc);
        } else {
            // Nothing and Refused push no record and leave target selected.
            EXPECT_EQ(GetUndoManager().Count(), 0);
            EXPECT_EQ(A.View->Selection(), target);
        }
        // For every outcome, including a Pasted one after its undo, the document bytes and store
        // size equal those saved before the case.
        EXPECT_EQ(Saved(A.Doc), before);
        EXPECT_EQ(A.Store().Count(), items);
    }

    TClipboardRecord::TStatus status = TClipboardRecord::TStatus::Ok;
    // A payload one byte over kMaxClipboardPayload is rejected as Malformed, whatever it contains.
    EXPECT_EQ(TClipboardRecord::Decode(kFormatPic, QByteArray(kMaxClipboardPayload + 1, '\0'), &status), nullptr);
    EXPECT_EQ(status, TClipboardRecord::TStatus::Malformed);
    // A valid frame payload offered under the calendar format decodes to nothing, with status
    // OtherClass.
    EXPECT_EQ(TClipboardRecord::Decode(kFormatKalender, frame, &status), nullptr);
    EXPECT_EQ(status, TClipboardRecord::TStatus::OtherClass);
}

TEST_F(ClipboardTest, CutDeletesOnlyWhatReachedTheClipboard)
{
    TFBTextElement* text = Text(A.Page(1));
    TFBPictureElement* frame = FilledFrame(A.Page(2));
    // Refuse makes the fake clipboard fail the write, so Cut throws before deleting: the text
    // stays and no record is pushed.
    Clip.Refuse = true;
    A.View->Select(text);
    EXPECT_THROW(A.Ctl->Cut(), Exception);
    EXPECT_EQ(A.Page(1)->Elementlist.Count(), 1);
    EXPECT_EQ(GetUndoManager().Count(), 0);

    Clip.Refuse = false;
    // Once the clipboard accepts, cutting the text removes it and offers it under the element
    // format.
    A.Ctl->Cut();
    EXPECT_EQ(A.Page(1)->Elementlist.Count(), 0);
    EXPECT_TRUE(Clip.Formats().contains(kFormatData));
    A.View->Select(frame);
    A.Ctl->Cut();
    EXPECT_FALSE(frame->HasPicture()) << "a frame is a slot: only its picture goes";
    // Cutting a frame offers the picture format only.
    EXPECT_EQ(Clip.Formats(), QStringList {kFormatPic});
    // One record per cut that reached the clipboard; the refused cut added none.
    EXPECT_EQ(GetUndoManager().Count(), 2);
}

TEST_F(ClipboardTest, PasteIsOfferedForWhatTheSelectionTakes)
{
    TFBPictureElement* frame = AddElement<TFBPictureElement>(A.Page(1), 10, 10, 5, 5);
    TFBElement* text = AddElement<TFBTextElement>(A.Page(1), 10, 10, 5, 5);
    TFBElement* calendar = AddElement<TFBKalenderElement>(A.Page(1), 10, 10, 5, 5);
    // Index 0 means no selection, matching the first column of each Expected row.
    TFBElement* selections[] = {nullptr, frame, text, calendar};
    const struct {
        QString Format;
        bool Expected[4]; // none, frame, text, calendar
    } cases[] = {
        {QString(), {false, false, false, false}},
        {kFormatPic, {false, true, false, false}},
        {kFormatKalender, {false, false, false, false}},
        {kFormatData, {true, true, true, true}},
    };
    // Every offered format meets every selection with a one-byte payload. The element format
    // answers true even with that payload, so CanPaste decides by format, not by content.
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(c.Format.toStdString() + " " + std::to_string(i));
            Clip.Data.clear();
            if (!c.Format.isEmpty())
                Clip.Data.insert(c.Format, QByteArray("x"));
            A.View->Select(selections[i]);
            EXPECT_EQ(A.Ctl->CanPaste(), c.Expected[i]);
        }
    // Pasting the calendar format does nothing, even with a calendar.
    Clip.Data = {{kFormatKalender, QByteArray("x")}};
    A.Ctl->Paste();
    EXPECT_EQ(GetUndoManager().Count(), 0);

    // Offered in both formats (by another program), a selected text takes
    // the element that CanPaste promised.
    A.View->Select(text);
    Clip.Data = {{kFormatPic, QByteArray("x")}, {kFormatData, EncodeClipboardPayload(*text)}};
    A.Ctl->Paste();
    EXPECT_EQ(GetUndoManager().Count(), 1);
    EXPECT_NE(A.View->Selection(), text);
}

} // namespace
