// Fuzzes pasting: untrusted bytes offered under each clipboard format and
// pasted through the editing controller into a small document, once with a
// frame of a link selected, once with a text selected and once with nothing.
// Afterwards every held picture is counted at least once per holder, every
// link member points back to its link, all geometry is finite, and undoing
// the record the paste pushed (if any) gives the saved document back; a
// paste that pushed nothing changed nothing.
//
// Build and run (clang, ASan/UBSan):
//   CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DLUMARBO_FUZZ=ON \
//       -DLUMARBO_TESTS=OFF -DLUMARBO_BENCH=OFF -DLUMARBO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   ninja -C build-fuzz fuzz_clipboardpaste
//   cp -r fuzz/corpus/clipboardpaste /tmp/clipboardpaste-corpus
//   build-fuzz/fuzz/fuzz_clipboardpaste -max_total_time=600 -rss_limit_mb=2048 /tmp/clipboardpaste-corpus
// Seeds: the payloads of a frame, a colour area, a text and a clip-art
// (written by the editor tests when LUMARBO_CLIPBOARD_SEEDS names a folder).

#include "../tests/editor/ClipboardEditor.h"
#include "base/Errors.h"
#include "base/ServiceSlot.h"
#include "editor/Clipboard.h"
#include "editor/EditController.h"
#include "model/BildManager.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "storage/DataFile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckConsistent(const TFBDocument& doc)
{
    QHash<int, int> holders;
    for (int p = 0; p < doc.Pages.Count(); ++p) {
        const TFBPage* page = doc.Pages.Items(p);
        for (int list = 0; list < 3; ++list) {
            const TFBElementList& elements =
                list == 0 ? page->Piclist : list == 1 ? page->Elementlist : page->Kalenderlist;
            for (int i = 0; i < elements.Count(); ++i) {
                const TFBElement* e = elements.Items(i);
                Check(e->Page == page);
                for (float v : {e->CenterX, e->CenterY, e->Width, e->Height, e->Angle})
                    Check(std::isfinite(v));
                if (const auto* frame = dynamic_cast<const TFBPictureElement*>(e)) {
                    Check(std::isfinite(frame->Zoom()) && std::isfinite(frame->OffsetX())
                          && std::isfinite(frame->OffsetY()) && std::isfinite(frame->BorderWidth()));
                    if (frame->RefIndex() != -1)
                        ++holders[frame->RefIndex()];
                    if (frame->Link)
                        Check(std::find(frame->Link->List.begin(), frame->Link->List.end(), frame)
                              != frame->Link->List.end());
                } else if (const auto* clip = dynamic_cast<const TFBClipartElement*>(e);
                           clip && clip->RefIndex() != -1) {
                    ++holders[clip->RefIndex()];
                }
            }
        }
    }
    for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
        const TBildManagerListItem* item = doc.Bildmanager().Find(it.key());
        Check(item && item->RefCount >= it.value());
    }
    for (const auto& link : doc.PictureLinks)
        for (const TFBPictureElement* member : link->List)
            Check(member->Link == link.get());
}

// View 1 of a book: pages 1 and 2, a frame on each, linked, with a small
// picture; a text on page 1.
struct TSmallDocument : TClipboardEditor {
    TSmallDocument() : TClipboardEditor(nullptr, 3)
    {
        Left = AddElement<TFBPictureElement>(Page(1), 50, 50, 40, 40);
        TFBPictureElement* right = AddElement<TFBPictureElement>(Page(2), 50, 50, 40, 40);
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const int ref = Doc.Bildmanager().AddBitmap(picture);
        Left->SetRefIndex(ref);
        Doc.Bildmanager().DecRefCount(ref);
        TFBPictureLink* link = Doc.AddPictureLink();
        link->Add(Left);
        link->Add(right);
        Left->Sync();
        Text = AddElement<TFBTextElement>(Page(1), 20, 20, 30, 10);
    }
    TFBPictureElement* Left = nullptr;
    TFBElement* Text = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static TUndoManager undo;
    static TServiceSlot<TUndoManager>::TInstall slot([]() -> TUndoManager& { return undo; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TUndoManager& undo = GetUndoManager();
    for (int selection = 0; selection < 3; ++selection) {
        TSmallDocument small;
        for (const QString& format : ClipboardFormats()) {
            undo.Clear();
            small.View->Select(selection == 0 ? small.Left : selection == 1 ? small.Text : nullptr);
            const QByteArray before = Saved(small.Doc);
            small.Clip.Put(format, input);
            try {
                small.Ctl->Paste();
            } catch (const Exception&) {
            }
            CheckConsistent(small.Doc);
            Check(undo.Count() <= 1);
            if (undo.Count() == 1)
                undo.Undo(small.Doc);
            CheckConsistent(small.Doc);
            Check(Saved(small.Doc) == before);
        }
    }
    undo.Clear();
    return 0;
}
