// Cut, copy and paste with a 12-megapixel JPEG in the frame: copying (the
// record with the whole file, put on the clipboard), pasting into a
// document whose store already holds the picture among 50 (shared, no
// decoding) and into an empty one (decoded and previewed), beside a plain
// copy of the payload's bytes and adding the JPEG file to a store.
//
//   bench_clipboard [benchmark flags]

#include "../tests/editor/ClipboardEditor.h"
#include "base/ServiceSlot.h"
#include "editor/EditController.h"
#include "model/BildManager.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Builds the test JPEG on the first call only and returns the same path afterwards. Seed 3 gives
// the same pixels each run; red is 120 + col / 40 + noise, so at col 0 it spans 108 to 132 and at
// col 3999 it spans 207 to 231. Blue at row 2999 is 2999 / 12 = 249.
QString JpegFile()
{
    // Static, so the directory and the file in it last until the process exits.
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage img(4000, 3000, QImage::Format_RGB32);
        QPainter(&img).fillRect(img.rect(), QLinearGradient(0, 0, 4000, 3000));
        std::mt19937 random(3);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int row = 0; row < img.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
            for (int col = 0; col < img.width(); ++col) {
                const int v = qBound(0, 120 + col / 40 + noise(random), 255);
                line[col] = qRgb(v, qBound(0, 255 - v + noise(random), 255), (row / 12) & 0xFF);
            }
        }
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        img.save(file, "JPG", 90);
        return file;
    }();
    return path;
}

// View 1 with a frame on each of its pages.
struct TEditor : TClipboardEditor {
    // Two 100 x 100 frames at 60, 60: one on page 1, one on page 2.
    TEditor() : TClipboardEditor(nullptr, 3)
    {
        for (int page : {1, 2})
            Frames.push_back(AddElement<TFBPictureElement>(Page(page), 60, 60, 100, 100));
    }
    std::vector<TFBPictureElement*> Frames;
};

// On the first call, loads the JPEG into frame 0 and selects it. Later calls return the same
// editor and skip the load.
TEditor& Source()
{
    static TEditor editor;
    static bool loaded = false;
    if (!loaded) {
        editor.Frames[0]->LoadPicture(JpegFile());
        editor.View->Select(editor.Frames[0]);
        loaded = true;
    }
    return editor;
}

// Each iteration copies the selected frame. The counter is the size of the first clipboard entry,
// in megabytes.
void BM_CopyFrame(benchmark::State& state)
{
    TEditor& source = Source();
    for (auto _ : state) {
        source.Ctl->Copy();
        benchmark::DoNotOptimize(source.Clip.Data);
    }
    state.counters["payload_MB"] = double(source.Clip.Data.first().size()) / 1e6;
}

// Baseline: copies the bytes of the same payload, with the frame copied once outside the timed
// loop.
void BM_PayloadByteCopy(benchmark::State& state)
{
    TEditor& source = Source();
    source.Ctl->Copy();
    const QByteArray payload = source.Clip.Data.first();
    for (auto _ : state) {
        QByteArray copy(payload.constData(), payload.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

// Puts the source's clipboard data into the target and selects frame 1. Each timed paste is undone
// with the clock paused, so every iteration pastes into the same store.
void Paste(benchmark::State& state, TEditor& target)
{
    TEditor& source = Source();
    source.Ctl->Copy();
    target.Clip.Data = source.Clip.Data;
    target.View->Select(target.Frames[1]);
    for (auto _ : state) {
        target.Ctl->Paste();
        state.PauseTiming();
        GetUndoManager().Undo(target.Doc);
        state.ResumeTiming();
    }
    // The store's picture count after the last undo.
    state.counters["store"] = target.Doc.Bildmanager().Count();
}

// Fills the store with 49 small pictures, then pastes the JPEG into frame 0 so the store already
// holds it. Clearing the undo stack keeps that setup paste out of reach of the loop's undo.
void BM_PasteIntoStoreHoldingIt(benchmark::State& state)
{
    TEditor target;
    // 49 other pictures and the same one in the other frame.
    for (int i = 0; i < 49; ++i) {
        QImage small(64, 48, QImage::Format_RGB32);
        // Hues i * 7 run from 0 to 336, staying below 360.
        small.fill(QColor::fromHsv(i * 7, 200, 200));
        target.Doc.Bildmanager().AddBitmap(small);
    }
    Source().Ctl->Copy();
    target.Clip.Data = Source().Clip.Data;
    target.View->Select(target.Frames[0]);
    target.Ctl->Paste();
    GetUndoManager().Clear();
    Paste(state, target);
}

void BM_PasteIntoEmptyStore(benchmark::State& state)
{
    TEditor target;
    Paste(state, target);
}

// Times AddFile alone; each reference is released with the clock paused.
void BM_AddFileOfTheJpeg(benchmark::State& state)
{
    const QString file = JpegFile();
    TBildmanager store;
    for (auto _ : state) {
        const int ref = store.AddFile(file);
        state.PauseTiming();
        store.DecRefCount(ref);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayloadByteCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteIntoStoreHoldingIt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteIntoEmptyStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddFileOfTheJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen platform, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The undo manager reached by GetUndoManager, installed through the service slot for as long
    // as main runs.
    TUndoManager undo;
    TServiceSlot<TUndoManager>::TInstall slot([&undo]() -> TUndoManager& { return undo; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
