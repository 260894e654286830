// Decoding a 12-megapixel phone photograph (4032 x 3024, with the 320 x 240
// thumbnail phones embed) as HEIC beside the same photograph as JPEG: the
// full decoding the store does when a picture is added, and the 192-pixel
// preview the browser and the store make.
//
//   HEIFBENCH_HEIC=FILE HEIFBENCH_JPEG=FILE bench_heifdecode [benchmark flags]
//
// bench/heifdecode-compare.sh makes both files and times heif-convert on
// the same HEIC in the same run.

#include "BenchSupport.h"
#include "imaging/PictureCodec.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray ReadEnv(const char* name)
{
    QFile f(QString::fromLocal8Bit(qgetenv(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray& Heic()
{
    static const QByteArray bytes = ReadEnv("HEIFBENCH_HEIC");
    return bytes;
}

const QByteArray& Jpeg()
{
    static const QByteArray bytes = ReadEnv("HEIFBENCH_JPEG");
    return bytes;
}

void FullDecode(benchmark::State& state, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        state.SkipWithError("set HEIFBENCH_HEIC and HEIFBENCH_JPEG");
        return;
    }
    for (auto _ : state) {
        const TDecodedPicture d = DecodePicture(bytes);
        if (d.Status != TPictureStatus::Ok)
            state.SkipWithError("does not decode");
        benchmark::DoNotOptimize(d.Image.constBits());
    }
}

void Preview(benchmark::State& state, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        state.SkipWithError("set HEIFBENCH_HEIC and HEIFBENCH_JPEG");
        return;
    }
    for (auto _ : state) {
        const QImage preview = DecodePreview(bytes, QSize(192, 192));
        if (preview.isNull())
            state.SkipWithError("no preview");
        benchmark::DoNotOptimize(preview.constBits());
    }
}

void BM_HeicFullDecode(benchmark::State& state) { FullDecode(state, Heic()); }
void BM_JpegFullDecode(benchmark::State& state) { FullDecode(state, Jpeg()); }
void BM_HeicPreview192(benchmark::State& state) { Preview(state, Heic()); }
void BM_JpegPreview192(benchmark::State& state) { Preview(state, Jpeg()); }

BENCHMARK(BM_HeicFullDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_JpegFullDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_HeicPreview192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegPreview192)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
