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

#include "imaging/RetouchDialogs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int PicW = 2272;
constexpr int PicH = 1704;
const QSize PreviewBox(300, 225);
// The dialog's progress bar at 96 dpi.
const QSize BarSize(609, 16);
const char* const Convert = "/usr/bin/convert";
constexpr double FrameMs = 1000.0 / 60;

// Smooth gradients, a soft highlight and sensor noise: colours vary as in
// a photograph, so the HSL filter meets every kind of pixel.
const QImage& Photo()
{
    static const QImage pic = [] {
        QImage img(PicW, PicH, QImage::Format_RGB32);
        std::mt19937 rng(7);
        std::normal_distribution<float> grain(0, 5);
        const auto byte = [](float f) { return int(std::clamp(f, 0.0f, 255.0f)); };
        for (int y = 0; y < PicH; ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            const float v = float(y) / PicH;
            for (int x = 0; x < PicW; ++x) {
                const float u = float(x) / PicW;
                const float light = std::exp(-((u - 0.6f) * (u - 0.6f) + (v - 0.4f) * (v - 0.4f)) * 9);
                row[x] = qRgb(byte(70 + 140 * u * (1 - v) + 50 * light + grain(rng)),
                              byte(110 + 60 * std::cos(u * 7) * v + 30 * light + grain(rng)),
                              byte(160 - 120 * v + 60 * light + grain(rng)));
            }
        }
        return img;
    }();
    return pic;
}

const QImage& BeforePreview()
{
    static const QImage preview = MakeFilterPreview(Photo(), 0, PreviewBox);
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

std::map<std::string, double>& Results()
{
    static std::map<std::string, double> r;
    return r;
}

// Best times of the OK runs: with the progress bar, bare (ms).
std::map<std::string, std::pair<double, double>>& Counters()
{
    static std::map<std::string, std::pair<double, double>> c;
    return c;
}

// "Preview/HSL", "Open/angle:90": without the iteration and timing parts.
std::string Key(const benchmark::BenchmarkName& name)
{
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

class TCollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0 && !run.error_occurred && run.run_type == Run::RT_Iteration)
                Results()[Key(run.run_name)] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

template <typename F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
            const QImage preview = MakeFilterPreview(Photo(), angle, PreviewBox);
            benchmark::DoNotOptimize(preview.constBits());
        }));
    }
}

// OK: the full picture with the progress bar and the bare filter, taken in
// turns so that both meet the same load; the best run of each counts.
void Ok(benchmark::State& state, const TDialogCase& c)
{
    const QImage& pic = Photo();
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

// Both pictures as MPC files (ImageMagick's memory-mapped cache) in memory
// when there is a memory folder, so the disk takes no part.
struct TMagickFiles {
    std::unique_ptr<QTemporaryDir> Dir;
    std::string Full, Small, Out;
    bool Ok = false;
};

const TMagickFiles& MagickFiles()
{
    static const TMagickFiles files = [] {
        TMagickFiles f;
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        f.Dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/lumarbo-dlgbench-XXXXXX"));
        if (!f.Dir->isValid() || !QFile::exists(QString::fromLatin1(Convert)))
            return f;
        const auto store = [&](const QImage& img, const char* name, std::string& mpc) {
            const QString ppm = f.Dir->filePath(QString::fromLatin1(name) + QStringLiteral(".ppm"));
            if (!img.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM"))
                return false;
            mpc = f.Dir->filePath(QString::fromLatin1(name) + QStringLiteral(".mpc")).toStdString();
            const std::string cmd = std::string(Convert) + " '" + ppm.toStdString() + "' '" + mpc + "'";
            return std::system(cmd.c_str()) == 0;
        };
        f.Out = f.Dir->filePath(QStringLiteral("out.mpc")).toStdString();
        f.Ok = store(Photo(), "full", f.Full) && store(BeforePreview(), "small", f.Small);
        return f;
    }();
    return files;
}

void Magick(benchmark::State& state, bool full, const char* operation)
{
    const TMagickFiles& files = MagickFiles();
    if (!files.Ok) {
        state.SkipWithError("ImageMagick's convert is not available");
        return;
    }
    const std::string cmd = std::string(Convert) + " '" + (full ? files.Full : files.Small) + "' " +
                            operation + " '" + files.Out + "'";
    for (auto _ : state) {
        int rc = 0;
        state.SetIterationTime(Seconds([&] { rc = std::system(cmd.c_str()); }));
        if (rc != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary();
    benchmark::Shutdown();
    return 0;
}
