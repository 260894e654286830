// Saving and opening a 36-page project that holds 100 different 2272 x 1704
// JPEG photographs, side by side with what the work cannot go below:
// reading the same file's bytes, and decoding the 100 pictures once. The
// closing note gives the ratios. Opening should stay near the cost of the
// bytes plus the previews (one scaled decoding per picture, measured on
// one thread), far below decoding every picture.
//
//   bench_projectfile [benchmark flags]
//
// The photographs and the project are made in a temporary folder first.

#include "BenchSupport.h"

#include "imaging/PictureCodec.h"
#include "model/BildManager.h"
#include "model/MemoryProbe.h"
#include "model/ZadoveroDocument.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

// 28 pages of three frames and 8 pages of two give the 100 pictures, each used once.
constexpr int kPictures = 100;
constexpr int kPages = 36;

// Photograph-like: a gradient, shapes and noise, different for each seed,
// so JPEG has real detail to code.
QByteArray MakeJpeg(int seed)
{
    QImage img(2272, 1704, QImage::Format_RGB32);
    // One generator drives the colours, the discs and the noise, so each seed always yields the
    // same bytes.
    std::mt19937 random{unsigned(seed)};
    std::uniform_int_distribution<int> c(0, 255), x(0, 2272), y(0, 1704), r(20, 300);
    {
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, 1704);
        g.setColorAt(0, QColor(c(random), c(random), c(random)));
        g.setColorAt(1, QColor(c(random), c(random), c(random)));
        p.fillRect(img.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 60; ++i) {
            p.setBrush(QColor(c(random), c(random), c(random)));
            p.setPen(Qt::NoPen);
            const int radius = r(random);
            p.drawEllipse(QPoint(x(random), y(random)), radius, radius);
        }
    }
    // The same uniform offset from -12 to 12 goes to all three channels and is clamped to 0..255.
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int row = 0; row < img.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        for (int col = 0; col < img.width(); ++col) {
            const int n = noise(random);
            const QRgb v = line[col];
            line[col] = qRgb(qBound(0, qRed(v) + n, 255), qBound(0, qGreen(v) + n, 255), qBound(0, qBlue(v) + n, 255));
        }
    }
    // The buffer writes into bytes, so the JPEG is built in memory and kept for
    // BM_DecodeAllPictures as well as written to disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(img);
    return bytes;
}

// Built once on first use. Dir keeps the photographs and the project on disk while the benchmarks
// run, and Memory is shared with the store that BM_OpenProject makes. Members are destroyed in
// reverse order, so Doc goes before the Store it points to.
struct TFixture {
    QTemporaryDir Dir;
    std::vector<QByteArray> Jpegs;
    std::shared_ptr<TAmpleMemory> Memory = std::make_shared<TAmpleMemory>();
    std::unique_ptr<TBildmanager> Store;
    std::unique_ptr<TFBDocument> Doc;
    QString Project;

    TFixture()
    {
        // The store is made first because the document is given a pointer to it.
        Store = std::make_unique<TBildmanager>(Memory);
        Doc = std::make_unique<TFBDocument>(Store.get());
        Doc->ScreenMode = 1;
        Doc->PageWidth = 148.5f;
        Doc->PageHeight = 210;
        for (int i = 0; i < kPictures; ++i) {
            Jpegs.push_back(MakeJpeg(i));
            QFile f(Dir.filePath(QStringLiteral("photo%1.jpg").arg(i)));
            f.open(QIODevice::WriteOnly);
            f.write(Jpegs.back());
        }
        int next = 0;
        for (int p = 0; p < kPages; ++p) {
            TFBPage* page = Doc->Pages.Add(std::make_unique<TFBPage>(Doc.get()));
            const int frames = p < 28 ? 3 : 2; // 28 * 3 + 8 * 2 = 100
            for (int j = 0; j < frames; ++j) {
                auto frame = std::make_unique<TFBPictureElement>(page);
                frame->CenterX = 74.25f;
                // With a height of 65, centres at 35, 105 and 175 stack the frames 5 units apart.
                frame->CenterY = 35 + 70 * j;
                frame->Width = 130;
                frame->Height = 65;
                auto* raw = static_cast<TFBPictureElement*>(page->Piclist.Add(std::move(frame)));
                // next runs from 0 to 99 over the pages, so the modulo never wraps here and
                // picture i goes to frame i.
                raw->LoadPicture(Dir.filePath(QStringLiteral("photo%1.jpg").arg(next++ % kPictures)));
            }
        }
        Project = Dir.filePath(QStringLiteral("projekt.tpb"));
        // Saved once; opening and reading the bytes both use this file.
        Doc->SaveToFile(Project);
    }
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

// The save goes to a second file, so the project the other benchmarks read keeps its content.
// Throughput is counted in the project file's size.
void BM_SaveProject(benchmark::State& state)
{
    TFixture& f = Fixture();
    const QString target = f.Dir.filePath(QStringLiteral("kopie.tpb"));
    for (auto _ : state)
        f.Doc->SaveToFile(target);
    state.SetBytesProcessed(state.iterations() * QFile(f.Project).size());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenProject(benchmark::State& state)
{
    TFixture& f = Fixture();
    // A store of its own, sharing Memory with the fixture; the same document object is loaded into
    // on every iteration.
    TBildmanager store(f.Memory);
    TFBDocument doc(&store);
    for (auto _ : state) {
        doc.LoadFromFile(f.Project);
        benchmark::DoNotOptimize(doc.Pages.Count());
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.Project).size());
}
// Process CPU time: the previews are made on worker threads.
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The floor for opening: only the file's bytes, with no parsing or decoding.
void BM_ReadFileBytes(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        QFile file(f.Project);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every picture decoded at full size, one after another: the cost that opening should stay far
// below.
void BM_DecodeAllPictures(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state)
        for (const QByteArray& jpeg : f.Jpegs) {
            const TDecodedPicture picture = DecodePicture(jpeg);
            benchmark::DoNotOptimize(picture.Image.width());
        }
}
BENCHMARK(BM_DecodeAllPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

// What opening must do at least: one preview-sized decoding per picture,
// on one thread.
void BM_DecodeAllPreviews(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state)
        for (const QByteArray& jpeg : f.Jpegs) {
            // DecodePicture is passed in as the decoder and runs on the calling thread, so this
            // figure is one thread's work, unlike the worker threads BM_OpenProject uses.
            const TStoredPreview preview = TBildmanager::DecodeStoredPreview(
                jpeg, [](const QByteArray& b, const TDecodeOptions& o) { return DecodePicture(b, o); });
            benchmark::DoNotOptimize(preview.Thumbnail.width());
        }
}
BENCHMARK(BM_DecodeAllPreviews)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The ratios appear only when all four main timings are above zero, for example not when a filter
// left one out. The preview line also needs its own timing. With open 120 ms, read bytes 20 ms and
// previews 80 ms, the preview line prints 1.20.
int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        const double save = reporter.Ms("BM_SaveProject"), open = reporter.Ms("BM_OpenProject");
        const double bytes = reporter.Ms("BM_ReadFileBytes"), decode = reporter.Ms("BM_DecodeAllPictures");
        const double previews = reporter.Ms("BM_DecodeAllPreviews");
        if (save > 0 && open > 0 && bytes > 0 && decode > 0) {
            std::printf("\nProject of %d pages with %d pictures (%.1f MB):\n", kPages, kPictures,
                        double(QFile(Fixture().Project).size()) / 1e6);
            std::printf("  save / read bytes     %8.1f\n", save / bytes);
            std::printf("  open / read bytes     %8.1f\n", open / bytes);
            std::printf("  open / decode all     %8.2f\n", open / decode);
            std::printf("  save / decode all     %8.2f\n", save / decode);
            if (previews > 0)
                std::printf("  open / (read bytes + previews) %5.2f\n", open / (bytes + previews));
        }
    });
}
