// The main window's own costs on a 24-spread photo book:
// - the menu's "Seiten als Bilder exportieren..." (progress window with
//   Cancel, events handled between spreads) beside the bare export that
//   --export-png runs, so the price of the progress and cancel shows;
// - the command-state update the window runs whenever it goes idle beside
//   an empty slot on the same signal.

#include "BenchSupport.h"

#include "app/Services.h"
#include "app/ui/Mainform.h"
#include "base/Prompts.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"
#include "render/PageExport.h"
#include "render/ui/PngExportRunner.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kDpi = 50;

// One window with its book for all runs.
struct TWindow {
    QTemporaryDir Dir;
    std::unique_ptr<TServices> Services;
    std::unique_ptr<TMaster> Master;
    QString Out;

    TWindow()
    {
        TServices::TOptions o;
        o.SettingsFile = Dir.filePath(QStringLiteral("registry.json"));
        Services = std::make_unique<TServices>(o);
        Services->SetPrompter(std::make_unique<TConsolePrompter>());
        Master = std::make_unique<TMaster>();
        TFBDocument& doc = Master->Document();
        ApplyProductSetup(doc, 31, 46, 0);
        for (int i = 0; i < doc.Pages.Count(); ++i)
            doc.Pages.Items(i)->Seitenfarbe = TColor(0x203040 + i * 0x010203);
        Master->RefreshAfterProjectChange();
        Out = Dir.filePath(QStringLiteral("out"));
    }
    // Each run writes into an empty folder: no question about old files.
    void Clear() { QDir(Out).removeRecursively(); }
};

TWindow& Window()
{
    static TWindow w;
    return w;
}

void BM_ExportBare(benchmark::State& state)
{
    TWindow& w = Window();
    for (auto _ : state) {
        state.PauseTiming();
        w.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ExportSpreadsAsPng(w.Master->Document(), w.Out, kDpi));
    }
    state.counters["spreads"] = w.Master->Document().SpreadCount();
}
BENCHMARK(BM_ExportBare)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportFromMenu(benchmark::State& state)
{
    TWindow& w = Window();
    for (auto _ : state) {
        state.PauseTiming();
        w.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunPngExport(w.Master.get(), w.Master->Document(), w.Out, kDpi));
    }
}
BENCHMARK(BM_ExportFromMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the window adds to every idle moment, called the way the event
// dispatcher's signal calls its slots: through a stored function.
void BM_IdleEmptySlot(benchmark::State& state)
{
    std::function<void()> slot = [] {};
    for (auto _ : state) {
        slot();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IdleEmptySlot)->Unit(benchmark::kMicrosecond);

void BM_IdleCommandState(benchmark::State& state)
{
    TWindow& w = Window();
    // A selected text element: every rule of the state has work to do.
    w.Master->BtnTextEinfuegen->click();
    std::function<void()> slot = [&w] { w.Master->ApplyCommandState(); };
    for (auto _ : state) {
        slot();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IdleCommandState)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv, [](const TRatioReporter& reporter) {
        const double bare = reporter.Ms("BM_ExportBare");
        const double menu = reporter.Ms("BM_ExportFromMenu");
        if (bare > 0 && menu > 0)
            std::printf("menu export / bare export: %.3f\n", menu / bare);
        const double empty = reporter.Ms("BM_IdleEmptySlot");
        const double idle = reporter.Ms("BM_IdleCommandState");
        if (empty > 0 && idle > 0)
            std::printf("idle update: %.3f us beside an empty slot's %.4f us\n", idle * 1000, empty * 1000);
        // The window goes while the application still runs.
        Window().Master.reset();
    });
}
