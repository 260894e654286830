// Filling a 48-page A4 book from a folder of 12-megapixel camera files
// (JPEG with capture dates, landscape and portrait mixed) beside the bare
// AddFile of the same files in the same run: decoding dominates both, so
// the fill should stay within 1.2 times the bare loading. Beside them the
// layout alone (order, grouping, template choice) for 300 photos, which
// should stay under 50 ms. The fill reports the process's peak memory
// beside the picture store's own bound (its decoded window times one
// reduced picture).
//
//   AUTOFILL_PHOTOS=N bench_autofill [benchmark flags]   (default 300)
//   AUTOFILL_PHOTOS=N bench_autofill --make-photos=DIR    writes N varied
//       smaller photos (holiday-like dates, both orientations, a subject
//       off the middle) for trying the fill by hand
//
// The files are written once into a temporary folder.

#include "BenchDocument.h"
#include "BenchSupport.h"

#include "app/Services.h"
#include "browser/ExifThumbnail.h"
#include "editor/AutoFill.h"
#include "imaging/PictureCodec.h"
#include "model/BildManager.h"
#include "model/Undo.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

int PhotoCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("AUTOFILL_PHOTOS", &ok);
    return ok && n > 0 ? n : 300;
}

struct TCameraFiles {
    QTemporaryDir Dir;
    QStringList Paths;
    TCameraFiles()
    {
        // Two photographs, one of each orientation, written under many
        // names with their own dates: an hour apart, a day's pause every
        // forty photos.
        const QByteArray landscape = EncodeJpeg(BenchPhoto(3).scaled(4000, 3000), 90);
        const QByteArray portrait = EncodeJpeg(BenchPhoto(5).scaled(3000, 4000), 90);
        const QDateTime start(QDate(2025, 8, 1), QTime(8, 0));
        const int count = PhotoCount();
        for (int i = 0; i < count; ++i) {
            const QDateTime taken = start.addSecs(qint64(i) * 3600 + qint64(i / 40) * 86400);
            const QByteArray bytes =
                InsertExifCapture(i % 3 == 1 ? portrait : landscape, taken, {}, QStringLiteral("Bench"), 1);
            const QString path = Dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            Paths << path;
        }
    }
};

TCameraFiles& CameraFiles()
{
    static TCameraFiles files;
    return files;
}

class TGoOn : public IAutoFillHost {
public:
    void BeforeStructureChange() override {}
    bool Progress(int, int) override { return true; }
};

// The undo history and the template names' language, in a settings file
// of its own.
struct TBenchServices {
    QTemporaryDir Dir;
    std::unique_ptr<TServices> Services;
    TBenchServices()
    {
        TServices::TOptions options;
        options.SettingsFile = Dir.filePath(QStringLiteral("registry.json"));
        Services = std::make_unique<TServices>(options);
    }
};

double PeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void BM_FillBook(benchmark::State& state)
{
    const QStringList paths = CameraFiles().Paths;
    const TBenchServices services;
    int placed = 0;
    int window = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<TFBDocument>();
        ApplyProductSetup(*doc, 31, 48, 0);
        GetUndoManager().Clear();
        TGoOn host;
        state.ResumeTiming();
        placed = AutoFillDocument(*doc, paths, TAutoFillOptions{.WholeProduct = true}, host).Placed;
        state.PauseTiming();
        window = doc->Bildmanager().MaxImSpeicher();
        GetUndoManager().Clear();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["placed"] = placed;
    state.counters["peak_MB"] = PeakMB();
    // One reduced picture decoded: ReduceTarget pixels of four bytes.
    state.counters["store_bound_MB"] = double(window) * double(TBildmanager::ReduceTarget) * 4 / (1024 * 1024);
}

void BM_AddFileBare(benchmark::State& state)
{
    const QStringList paths = CameraFiles().Paths;
    BenchAddFilesToFreshStore(state, paths);
    state.counters["peak_MB"] = PeakMB();
}

// What the fill decides before it loads anything, for 300 photos on the
// book's pages.
void BM_Layout300(benchmark::State& state)
{
    const TBenchServices services;
    TFBDocument doc;
    ApplyProductSetup(doc, 31, 48, 0);
    std::vector<TAutoFillPhoto> photos;
    for (int i = 0; i < 300; ++i) {
        TAutoFillPhoto p;
        p.Path = QStringLiteral("/photos/IMG_%1.jpg").arg(299 - i);
        p.Time = QDateTime(QDate(2025, 8, 1), QTime(8, 0)).addSecs(qint64(i) * 3600 + qint64(i / 40) * 86400);
        p.Camera = QStringLiteral("Bench");
        p.Size = i % 3 == 1 ? QSize(3000, 4000) : QSize(4000, 3000);
        photos.push_back(p);
    }
    TAutoFillOptions options;
    options.WholeProduct = true;
    options.MaxPerPage = 6;
    for (auto _ : state) {
        std::vector<TAutoFillPhoto> ordered = photos;
        SortAutoFillPhotos(ordered, TAutoFillOrder::CaptureTime);
        const TAutoFillTemplates templates(doc);
        const std::vector<TFBPage*> pages = AutoFillPages(doc, options);
        const std::vector<int> groups =
            GroupAutoFillPhotos(ordered, int(pages.size()), templates.Sizes(options.MaxPerPage), options.GapSeconds, true);
        int next = 0;
        for (int k : groups) {
            std::vector<double> aspects;
            for (int i = 0; i < k; ++i)
                aspects.push_back(ordered[std::size_t(next + i)].Aspect());
            std::vector<int> assignment;
            benchmark::DoNotOptimize(templates.Choose(aspects, false, assignment));
            next += k;
        }
    }
}

} // namespace

BENCHMARK(BM_FillBook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_AddFileBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Layout300)->Unit(benchmark::kMillisecond)->UseRealTime();

// A varied photo: sky and ground in the seed's colours, a few shapes and a
// skin-toned subject away from the middle.
QImage VariedPhoto(int seed, bool portrait)
{
    QImage img(portrait ? 1200 : 1600, portrait ? 1600 : 1200, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 120, 235));
    sky.setColorAt(0.6, QColor::fromHsv((seed * 37 + 30) % 360, 60, 250));
    sky.setColorAt(0.61, QColor::fromHsv((seed * 53 + 90) % 360, 150, 120));
    sky.setColorAt(1, QColor::fromHsv((seed * 53 + 100) % 360, 170, 70));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor::fromHsv((seed * 29 + i * 61) % 360, 90, 140 + (i * 17) % 100));
        const int x = (seed * 131 + i * 257) % img.width(), y = img.height() * 3 / 5 - 40 - (i * 31) % 120;
        p.drawRoundedRect(x - 90, y, 180, 160 + (i * 43) % 200, 20, 20);
    }
    const QPoint subject(img.width() * (1 + seed % 3) / 4, img.height() * (2 + seed % 2) / 5);
    p.setBrush(QColor(225, 175, 145));
    p.drawEllipse(subject, img.width() / 14, img.width() / 11);
    p.setBrush(QColor(60, 40, 30));
    p.drawEllipse(subject + QPoint(0, -img.width() / 16), img.width() / 14, img.width() / 30);
    return img;
}

int MakePhotos(const QString& dir)
{
    const QDateTime start(QDate(2025, 8, 1), QTime(9, 0));
    qint64 at = 0;
    for (int i = 0; i < PhotoCount(); ++i) {
        // Mostly 20 minutes apart, a night every twelve photos, now and
        // then two in one second.
        at += i % 12 == 0 && i > 0 ? 14 * 3600 : (i % 7 == 3 ? 0 : 1200);
        const bool portrait = i % 5 == 1 || i % 5 == 3;
        const QByteArray bytes = InsertExifCapture(EncodeJpeg(VariedPhoto(i, portrait), 88), start.addSecs(at),
                                                   QStringLiteral("+02:00"), QStringLiteral("Demo"), 1);
        QFile f(dir + QStringLiteral("/DSC_%1.jpg").arg(i + 1));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (const QByteArray arg(argv[i]); arg.startsWith("--make-photos=")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication app(argc, argv);
            return MakePhotos(QString::fromLocal8Bit(arg.mid(14)));
        }
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        const double fill = r.Ms("BM_FillBook"), bare = r.Ms("BM_AddFileBare");
        if (fill > 0 && bare > 0)
            std::printf("fill / bare AddFile of %d photos: %.2f (goal <= 1.2)\n", PhotoCount(), fill / bare);
    });
}
