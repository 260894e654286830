// What the user waits for in the filter dialogs, on a picture of the
// largest size the picture store keeps (2272 x 1704):
//
//   Preview/<dialog>    a slider change (after its delay): a fresh copy of the
//                       300 x 225 before preview filtered with the sliders'
//                       values, ready to be shown; the goal is well within a
//                       60-Hz frame (16.7 ms);
//   Open/<angle>        making the before preview when the dialog opens;
//   OK/<dialog>         OK on the full picture with the progress bar
//                       following (a bar of the dialog's size painted as the
//                       dialog's throttle asks) against the bare filter;
//   IM/...              ImageMagick's convert doing the same kind of work on
//                       the preview-sized and on the full picture, as a whole
//                       process and net of its read and write (the same
//                       command without an operation, "baseline").
//
//   nice bench_filterdialogs                       (summary at the end)

#include "FilterBench.h"
#include "imaging/RetouchDialogs.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace filterbench;

const QSize PreviewBox(300, 225);
// The dialog's progress bar at 96 dpi.
const QSize BarSize(609, 16);
constexpr double FrameMs = 1000.0 / 60;

const QImage& BeforePreview()
{
    static const QImage preview = MakeFilterPreview(Picture(), 0, PreviewBox);
    return preview;
}

struct TDialogCase {
    const char* Name;
    TRetouchDialog Dialog;
    std::vector<double> Values; // slider positions
    const char* Magick;         // the same kind of work for convert
};

const TDialogCase Cases[] = {
    {"HKIG", TRetouchDialog::HKIG, {20, 10, 0, 1.5}, "-brightness-contrast 20x10 -gamma 1.5"},
    {"HSL", TRetouchDialog::HSL, {20, 20, 5}, "-modulate 105,120,120"},
    {"SWCol", TRetouchDialog::SWCol, {-80, -40}, "-colorspace gray -fill 'hsl(36,30%,50%)' -tint 100"},
};

// Best times of the OK runs: with the progress bar, bare (ms).
std::map<std::string, std::pair<double, double>>& Counters()
{
    static std::map<std::string, std::pair<double, double>> c;
    return c;
}

// ---- Ours ----------------------------------------------------------------------

void Preview(benchmark::State& state, const TDialogCase& c)
{
    const QImage& before = BeforePreview();
    for (auto _ : state) {
        state.SetIterationTime(Seconds([&] {
            QImage after = before.copy();
            ApplyFilterDialog(c.Dialog, after, c.Values);
            benchmark::DoNotOptimize(after.constBits());
        }));
    }
}

void Open(benchmark::State& state)
{
    const int angle = int(state.range(0));
    for (auto _ : state) {
        state.SetIterationTime(Seconds([&] {
            const QImage preview = MakeFilterPreview(Picture(), angle, PreviewBox);
            benchmark::DoNotOptimize(preview.constBits());
        }));
    }
}

// OK: the full picture with the progress bar and the bare filter, taken in
// turns so that both meet the same load; the best run of each counts.
void Ok(benchmark::State& state, const TDialogCase& c)
{
    const QImage& pic = Picture();
    QImage work = pic.copy();
    QImage bar(BarSize, QImage::Format_ARGB32_Premultiplied);
    int repaints = 0;
    double bestBare = 1e9, bestBar = 1e9;
    bool barFirst = false;
    for (auto _ : state) {
        const auto bare = [&] {
            std::memcpy(work.bits(), pic.constBits(), std::size_t(pic.sizeInBytes()));
            const double t = Seconds([&] { ApplyFilterDialog(c.Dialog, work, c.Values); });
            bestBare = std::min(bestBare, t);
            return t;
        };
        const auto withBar = [&] {
            std::memcpy(work.bits(), pic.constBits(), std::size_t(pic.sizeInBytes()));
            TProgressThrottle throttle([&](int percent) {
                QPainter p(&bar);
                p.fillRect(bar.rect(), QColor(230, 230, 230));
                p.fillRect(QRect(0, 0, BarSize.width() * percent / 100, BarSize.height()),
                           QColor(40, 110, 200));
                ++repaints;
            });
            const double t = Seconds([&] { ApplyFilterDialog(c.Dialog, work, c.Values, std::ref(throttle)); });
            bestBar = std::min(bestBar, t);
            return t;
        };
        barFirst = !barFirst;
        const double t = barFirst ? withBar() + bare() : bare() + withBar();
        state.SetIterationTime(t);
    }
    state.counters["bare_ms"] = bestBare * 1e3;
    state.counters["progress_ms"] = bestBar * 1e3;
    state.counters["repaints"] = double(repaints) / double(state.iterations());
    Counters()[std::string("OK/") + c.Name] = {bestBar * 1e3, bestBare * 1e3};
}

// ---- ImageMagick -----------------------------------------------------------------

void Magick(benchmark::State& state, bool full, const char* operation)
{
    static TMagickFiles files;
    static const std::string fullIn = files.Stage(Picture(), "full");
    static const std::string smallIn = files.Stage(BeforePreview(), "small");
    RunMagick(state, full ? fullIn : smallIn, files.Output(), operation);
}

void Register()
{
    for (const TDialogCase& c : Cases) {
        const std::string n = c.Name;
        benchmark::RegisterBenchmark(("Preview/" + n).c_str(), Preview, c)
            ->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("OK/" + n).c_str(), Ok, c)
            ->UseManualTime()->Iterations(c.Dialog == TRetouchDialog::HSL ? 10 : 40)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Open", Open)
        ->ArgName("angle")->Arg(0)->Arg(90)
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    for (bool full : {false, true}) {
        const std::string size = full ? "full" : "preview";
        benchmark::RegisterBenchmark(("IM/" + size + "/baseline").c_str(), Magick, full, "")
            ->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
        for (const TDialogCase& c : Cases)
            benchmark::RegisterBenchmark(("IM/" + size + "/" + c.Name).c_str(), Magick, full, c.Magick)
                ->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
    }
}

// ---- Summary ---------------------------------------------------------------------

double Ms(const std::string& name)
{
    const auto it = Results().find(name);
    return it == Results().end() ? -1 : it->second * 1e3;
}

void PrintSummary()
{
    std::printf("\nSlider change -> after preview (%d x %d preview of %d x %d), ms; frame = %.1f ms\n",
                PreviewBox.width(), PreviewBox.height(), PicW, PicH, FrameMs);
    std::printf("%-6s %8s %8s %12s %12s %10s\n", "dialog", "ours", "frame %", "IM whole", "IM net",
                "IM net/ours");
    const double smallBase = Ms("IM/preview/baseline");
    for (const TDialogCase& c : Cases) {
        const double ours = Ms(std::string("Preview/") + c.Name + "");
        const double im = Ms(std::string("IM/preview/") + c.Name + "");
        const double net = im > 0 && smallBase > 0 ? im - smallBase : -1;
        std::printf("%-6s %8.3f %7.1f%% %12.1f %12.2f %10.1f\n", c.Name, ours, 100 * ours / FrameMs, im,
                    net, net > 0 && ours > 0 ? net / ours : -1.0);
    }
    std::printf("\nOK on the full picture, ms (best of the runs taken in turns)\n");
    std::printf("%-6s %10s %10s %10s %12s %12s\n", "dialog", "progress", "bare", "overhead", "IM whole",
                "IM net");
    const double fullBase = Ms("IM/full/baseline");
    for (const TDialogCase& c : Cases) {
        const auto [withBar, bare] = Counters()[std::string("OK/") + c.Name];
        const double im = Ms(std::string("IM/full/") + c.Name + "");
        std::printf("%-6s %10.2f %10.2f %9.1f%% %12.1f %12.1f\n", c.Name, withBar, bare,
                    bare > 0 ? 100 * (withBar - bare) / bare : -1.0, im,
                    im > 0 && fullBase > 0 ? im - fullBase : -1.0);
    }
    std::printf("\nOpening (before preview made from the full picture): %.2f ms upright, %.2f ms turned\n",
                Ms("Open/angle:0"), Ms("Open/angle:90"));
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    return filterbench::RunAndSummarize(argc, argv, PrintSummary);
}
