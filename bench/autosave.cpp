// What a recovery copy of a 100-picture project costs the window, beside a
// plain save of the same project: the GUI thread's share of one copy (the
// snapshot and handing it to the writer), the whole copy including the
// worker's write, and a save as the save command does it. The closing note
// gives the share of a plain save that the window still pays per copy.
//
//   bench_autosave [benchmark flags]

#include "BenchDocument.h"
#include "BenchSupport.h"

#include "app/Autosave.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPictures = 100;

struct TFixture {
    QTemporaryDir Dir;
    std::unique_ptr<TBildmanager> Store = std::make_unique<TBildmanager>(std::make_shared<TAmpleMemory>());
    std::unique_ptr<TFBDocument> Doc = std::make_unique<TFBDocument>(Store.get());
    qint64 Now = 0;
    std::unique_ptr<TAutosaver> Saver;

    TFixture()
    {
        Doc->ScreenMode = 1;
        for (int i = 0; i < kPictures; ++i) {
            TFBPage* page = i % 3 == 0 ? Doc->Pages.Add(std::make_unique<TFBPage>(Doc.get()))
                                       : Doc->Pages.Items(Doc->Pages.Count() - 1);
            BenchAddPicture(*Doc, page, 74, 35 + 70 * (i % 3), 130, 65, 0, i);
        }
        Saver = std::make_unique<TAutosaver>(*Doc, TRecoveryFolder(Dir.filePath(QStringLiteral("recovery"))), 1,
                                             [this] { return Now; });
    }

    // One change, so the next copy has something new to keep.
    void Change()
    {
        TFBPage* page = Doc->Pages.Items(0);
        page->Seitenfarbe = page->Seitenfarbe == 0xFFFFFF ? 0x00FF00 : 0xFFFFFF;
        Doc->Modified = true;
    }
    // Lets the interval pass and ticks: a copy starts.
    void TickDue()
    {
        Saver->Tick(false); // notices the changes
        Now += 61 * 1000;
        Saver->Tick(false);
    }
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

void BM_AutosaveGuiThread(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.Change();
        f.Saver->Tick(false);
        f.Now += 61 * 1000;
        state.ResumeTiming();
        f.Saver->Tick(false);
        state.PauseTiming();
        f.Saver->WaitForWriter();
        state.ResumeTiming();
    }
    if (!f.Saver->LastError().isEmpty())
        state.SkipWithError("the copy failed");
}
// Each copy is waited for outside the timing; a fixed count keeps that short.
BENCHMARK(BM_AutosaveGuiThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_AutosaveWholeCopy(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        f.Change();
        f.TickDue();
        f.Saver->WaitForWriter();
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.Saver->File()).size());
}
BENCHMARK(BM_AutosaveWholeCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSave(benchmark::State& state)
{
    TFixture& f = Fixture();
    const QString target = f.Dir.filePath(QStringLiteral("projekt.tpb"));
    for (auto _ : state)
        f.Doc->SaveToFile(target);
    state.SetBytesProcessed(state.iterations() * QFile(target).size());
}
BENCHMARK(BM_PlainSave)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        const double gui = reporter.Ms("BM_AutosaveGuiThread"), whole = reporter.Ms("BM_AutosaveWholeCopy");
        const double save = reporter.Ms("BM_PlainSave");
        if (gui > 0 && whole > 0 && save > 0) {
            std::printf("\nProject with %d pictures (%.1f MB):\n", kPictures,
                        double(QFile(Fixture().Saver->File()).size()) / 1e6);
            std::printf("  window's share of a copy   %8.2f ms  (%.1f %% of a plain save)\n", gui, 100 * gui / save);
            std::printf("  whole copy / plain save    %8.2f\n", whole / save);
        }
    });
}
