// Thumbnails of a folder of photographs, as the picture list makes them.
//
//   bench_thumbnails --generate=DIR      writes the test folders DIR/12mp
//                                        and DIR/24mp with 100 photos each,
//                                        JPEG q90, every fourth with a
//                                        camera preview
//   bench_thumbnails --load=DIR [--exif=0|1] [--cache=ROOT]
//                                        lists DIR in the picture list's
//                                        loader and prints one line: count,
//                                        seconds to the first 24, seconds
//                                        for all, thumbnails per second
//   bench_thumbnails [benchmark flags]   one 12-megapixel photo, with and
//                                        without its camera preview
//
// bench/thumbnails-compare.sh runs the folder against outside tools.

#include "browser/ExifThumbnail.h"
#include "browser/ThumbLoader.h"
#include "browser/ThumbMaker.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Daylight colours in broad bands with blobs, under sensor noise: enough
// detail that JPEG decoding costs what it costs on real photographs.
QImage MakePhoto(QSize size, unsigned seed)
{
    QImage img(size, QImage::Format_RGB32);
    std::mt19937 random(seed);
    // Channels stay within 20..235, which leaves headroom for the noise added later.
    std::uniform_int_distribution<int> c(20, 235);
    {
        // The painter lives in an inner block so it is destroyed before the scanlines are written
        // directly.
        QPainter p(&img);
        const int bands = 6;
        // Each band is height / 6 + 1 tall, which covers rounding. For a height of 4000 the tops
        // are 0, 666, 1333, 2000, 2666 and 3333, and the last band of 667 reaches 4000.
        for (int b = 0; b < bands; ++b)
            p.fillRect(QRect(0, b * size.height() / bands, size.width(), size.height() / bands + 1),
                       QColor(c(random), c(random), c(random)));
        // Radii run from width / 60 to width / 8, which is 66..500 at a width of 4000. Centres may
        // sit on the edge, so blobs can be clipped.
        std::uniform_int_distribution<int> x(0, size.width()), y(0, size.height()), r(size.width() / 60, size.width() / 8);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 60; ++i) {
            p.setBrush(QColor(c(random), c(random), c(random)));
            const int radius = r(random);
            p.drawEllipse(QPoint(x(random), y(random)), radius, radius);
        }
    }
    std::normal_distribution<float> noise(0.0f, 7.0f);
    for (int row = 0; row < img.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        for (int col = 0; col < img.width(); ++col) {
            // The same offset goes to all three channels, so the noise is grey. qBound keeps each
            // channel in 0..255.
            const int n = int(noise(random));
            const QRgb px = line[col];
            line[col] = qRgb(qBound(0, qRed(px) + n, 255), qBound(0, qGreen(px) + n, 255), qBound(0, qBlue(px) + n, 255));
        }
    }
    return img;
}

QByteArray Jpeg(const QImage& image, int quality)
{
    QByteArray out;
    // The buffer writes into out, which is returned once the writer has finished.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return out;
}

QByteArray PhotoFile(QSize size, unsigned seed, bool withPreview)
{
    const QImage photo = MakePhoto(size, seed);
    QByteArray bytes = Jpeg(photo, 90);
    // Cameras store 160 x 120 for 4:3 and 160 x 107 for 3:2 pictures.
    const QSize preview = QSize(160, 160 * size.height() / size.width());
    // Without a preview an empty array is passed. With one, the scaled picture is encoded at
    // quality 85 and embedded.
    return InsertExifBlock(bytes, withPreview ? Jpeg(photo.scaled(preview, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 85)
                                              : QByteArray(),
                           false, 1);
}

int Generate(const QString& dir)
{
    // Photos 0..99 go to 12mp at 4000 x 3000 and 100..199 go to 24mp at 6000 x 4000. Seeds i + 1
    // make each photo different but repeatable. With i % 4 == 0, each folder gets 25 previews, and
    // the file names keep the running number (photo100 is the first in 24mp).
    for (int i = 0; i < 200; ++i) {
        const bool small = i < 100;
        const QSize size = small ? QSize(4000, 3000) : QSize(6000, 4000);
        const QString sub = QDir(dir).filePath(small ? QStringLiteral("12mp") : QStringLiteral("24mp"));
        if (!QDir().mkpath(sub))
            return 1;
        QFile f(QDir(sub).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        // A failed open, or a write of zero bytes or less, ends generation with exit code 1.
        if (!f.open(QIODevice::WriteOnly) || f.write(PhotoFile(size, unsigned(i + 1), i % 4 == 0)) <= 0)
            return 1;
    }
    return 0;
}

int Load(const QString& dir, bool exif, const QString& cache)
{
    TThumbnailFolder folder;
    const TThumbOptions options {exif, cache};
    // The lambda copies options, so it does not depend on this stack frame for the options.
    folder.SetMaker([options](const QString& path, int max) { return MakeThumbnail(path, max, options); });
    int ready = 0;
    double first24 = 0;
    QElapsedTimer clock;
    // first24 is set on the 24th signal only; with fewer than 24 thumbnails it stays 0.
    QObject::connect(&folder, &TThumbnailFolder::ThumbReady, [&](int) {
        if (++ready == 24)
            first24 = clock.nsecsElapsed() / 1e9;
    });
    // The clock starts before LoadFolder, so listing the folder counts in both times.
    clock.start();
    folder.LoadFolder(dir);
    // The loop waits until listing has ended and every entry has signalled ready. Each wait for
    // events lasts at most 50 ms.
    while (folder.Loading() || ready < folder.Count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double all = clock.nsecsElapsed() / 1e9;
    int failed = 0;
    for (int i = 0; i < folder.Count(); ++i)
        failed += folder.Entry(i).Thumbnail.isNull() ? 1 : 0;
    // Prints count, first-24 seconds, total seconds, thumbnails per second and failures. For
    // example, 100 in 4.0 s prints 25.0.
    std::printf("%d %.3f %.3f %.1f %d\n", folder.Count(), first24, all, folder.Count() / all, failed);
    return failed == 0 ? 0 : 1;
}

const QByteArray& BenchPhoto()
{
    // Built once on first call, with seed 99 and a camera preview, then reused by both arguments.
    static const QByteArray bytes = PhotoFile(QSize(4000, 3000), 99, true);
    return bytes;
}

void BM_Thumbnail12MP(benchmark::State& state)
{
    const bool exif = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeThumbnailFromBytes(BenchPhoto(), 92, exif));
}
BENCHMARK(BM_Thumbnail12MP)->Arg(0)->Arg(1)->ArgName("exif")->Unit(benchmark::kMillisecond);

QString Option(int argc, char** argv, const char* name)
{
    const std::size_t n = std::strlen(name);
    // A match needs the exact name followed by "=", so "--exif" does not match "--exifx=1". The
    // first match wins. When the option is absent, an empty string is returned.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=')
            return QString::fromLocal8Bit(argv[i] + n + 1);
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    // The platform must be set before QGuiApplication is constructed, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // --generate is checked before --load. An empty value counts as absent and falls through to
    // the benchmarks.
    if (const QString dir = Option(argc, argv, "--generate"); !dir.isEmpty())
        return Generate(dir);
    if (const QString dir = Option(argc, argv, "--load"); !dir.isEmpty())
        return Load(dir, Option(argc, argv, "--exif") != QLatin1String("0"), Option(argc, argv, "--cache"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
