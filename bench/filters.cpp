// The pixel filters on a picture of the largest size the picture store keeps
// (2272 x 1704), side by side with ImageMagick doing the same kind of work on
// the same picture, and a plain copy of the picture as the floor.
//
// ImageMagick runs as a process on an MPC file (its own memory-mapped cache
// format) in a temporary folder; "IM/baseline" is the same command without
// an operation (read and write only) and is subtracted in the summary, so
// that only the filter work is compared. Our loops run with each path and
// thread count to show what the vector code and the second thread buy.
//
//   nice bench_filters                      (summary at the end)
//   nice bench_filters --benchmark_filter=Lumarbo

#include "FilterBench.h"
#include "imaging/FilterRows.h"
#include "imaging/PictureFilter.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace filterbench;

// ---- The floor -------------------------------------------------------------

void Memcpy(benchmark::State& state)
{
    const QImage& pic = Picture();
    std::vector<uchar> dst(std::size_t(pic.sizeInBytes()));
    std::memset(dst.data(), 1, dst.size());
    for (auto _ : state) {
        state.SetIterationTime(Seconds([&] {
            std::memcpy(dst.data(), pic.constBits(), dst.size());
            benchmark::ClobberMemory();
        }));
    }
    state.SetBytesProcessed(state.iterations() * pic.sizeInBytes());
}
BENCHMARK(Memcpy)->Name("Floor/memcpy")->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// ---- Our filters -------------------------------------------------------------

enum TFilter { HKIG, HSL, SWCol };

void RunFilter(TFilter filter, QImage& img)
{
    switch (filter) {
    case HKIG:
        FilterHKIG(img, {}, 0.1f, 0.2f, 0.05f, 1.3f);
        break;
    case HSL:
        FilterHSL(img, {}, 0.05f, 0.2f, 0.05f);
        break;
    case SWCol:
        FilterSWCol(img, {}, 0.1f, 0.5f);
        break;
    }
}

// Arguments: path (0 scalar, 1 AVX2, 2 AVX-512), threads.
void Lumarbo(benchmark::State& state, TFilter filter)
{
    const auto path = FilterKernels::TPath(state.range(0));
    if (!FilterKernels::Supported(path)) {
        state.SkipWithError("path not supported by this processor");
        return;
    }
    const TFilterEngine saved = FilterEngine();
    FilterEngine().Path = path;
    FilterEngine().Threads = int(state.range(1));
    const QImage& pic = Picture();
    QImage work = pic.copy();
    for (auto _ : state) {
        // Every run starts from the same pixels; the copy is not timed.
        std::memcpy(work.bits(), pic.constBits(), std::size_t(pic.sizeInBytes()));
        state.SetIterationTime(Seconds([&] { RunFilter(filter, work); }));
    }
    FilterEngine() = saved;
    state.SetBytesProcessed(state.iterations() * pic.sizeInBytes());
}

void Paths(benchmark::internal::Benchmark* b, int iterations, bool avx512)
{
    b->ArgNames({"path", "threads"});
    for (int path : {0, 1, 2})
        if (path < 2 || avx512)
            for (int threads : {1, 2})
                b->Args({path, threads});
    b->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(Lumarbo, HKIG, HKIG)->Apply([](auto* b) { Paths(b, 30, true); });
BENCHMARK_CAPTURE(Lumarbo, HSL, HSL)->Apply([](auto* b) { Paths(b, 8, false); });
BENCHMARK_CAPTURE(Lumarbo, SWCol, SWCol)->Apply([](auto* b) { Paths(b, 30, true); });

// ---- ImageMagick ---------------------------------------------------------------

void Magick(benchmark::State& state, const char* operation)
{
    static TMagickFiles files;
    static const std::string in = files.Stage(Picture(), "in");
    RunMagick(state, in, files.Output(), operation);
}

BENCHMARK_CAPTURE(Magick, baseline, "")
    ->Name("IM/baseline")->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Magick, HKIG, "-brightness-contrast 10x20 -gamma 1.3")
    ->Name("IM/HKIG")->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Magick, HSL, "-modulate 105,120,109")
    ->Name("IM/HSL")->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Magick, SWCol, "-colorspace gray -fill 'hsl(36,50%,50%)' -tint 100")
    ->Name("IM/SWCol")->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// ---- Summary ---------------------------------------------------------------------

double Find(const std::string& name)
{
    const auto it = Results().find(name);
    return it == Results().end() ? -1 : it->second;
}

// The fastest of our runs of a filter and its arguments.
std::pair<double, std::string> Best(const std::string& filter)
{
    std::pair<double, std::string> best{-1, ""};
    for (const auto& [name, secs] : Results())
        if (name.rfind("Lumarbo/" + filter + "/", 0) == 0 && (best.first < 0 || secs < best.first))
            best = {secs, name};
    return best;
}

void PrintSummary()
{
    const double floor = Find("Floor/memcpy");
    const double base = Find("IM/baseline");
    std::printf("\nSummary (ms per picture of %d x %d; IM filter = IM run - IM baseline %.1f ms)\n",
                PicW, PicH, base * 1e3);
    std::printf("%-6s %9s %9s %9s %10s %10s %12s   %s\n", "filter", "ours", "scalar1T",
                "IM run", "IM filter", "IM / ours", "ours/memcpy", "our fastest run");
    for (const char* f : {"HKIG", "HSL", "SWCol"}) {
        const auto [ours, name] = Best(f);
        const double scalar = Find(std::string("Lumarbo/") + f + "/path:0/threads:1");
        const double im = Find(std::string("IM/") + f);
        if (ours <= 0)
            continue;
        const double imWork = im > 0 && base > 0 ? im - base : -1;
        std::printf("%-6s %9.2f %9.2f %9.1f %10.1f %10.1f %12.2f   %s\n", f, ours * 1e3,
                    scalar * 1e3, im * 1e3, imWork * 1e3, imWork > 0 ? imWork / ours : -1.0,
                    floor > 0 ? ours / floor : -1.0, name.c_str());
    }
    std::printf("memcpy of the picture: %.2f ms\n", floor * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    return filterbench::RunAndSummarize(argc, argv, PrintSummary);
}
