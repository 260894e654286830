// Opening the calendar settings dialog (four font boxes filled from the one
// shared font list, fifteen colour buttons, 55 float edits) beside a plain
// QDialog with as many plain widgets in a grid. Both are built, laid out,
// shown and closed under the offscreen platform. Goal: under 150 ms.
#include "BenchSupport.h"
#include "app/Services.h"
#include "editor/Multicaster.h"
#include "editor/ui/KalenderPropDlg.h"
#include "model/ZadoveroDocument.h"
#include "model/ZadoveroDocumentHelper.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct TDialogBench {
    TFBDocument Doc;
    TMulticaster Caster;
    TFBKalenderElement* Calendar = nullptr;
    int WidgetCount = 0;

    TDialogBench()
    {
        ApplyProductSetup(Doc, 61, 12, 2025);
        Calendar = static_cast<TFBKalenderElement*>(Doc.Pages.Items(0)->Kalenderlist.Items(0));
        // The first dialog reads the installed fonts once for the run.
        TKalenderPropDlg first(*Calendar, &Caster);
        WidgetCount = int(first.findChildren<QWidget*>().size());
    }
};

TDialogBench& Bench()
{
    static TDialogBench bench;
    return bench;
}

void BM_KalenderPropDlg_Open(benchmark::State& state)
{
    TDialogBench& b = Bench();
    for (auto _ : state) {
        TKalenderPropDlg dlg(*b.Calendar, &b.Caster);
        dlg.show();
        QCoreApplication::processEvents();
        dlg.close();
    }
    state.counters["widgets"] = b.WidgetCount;
}

void BM_PlainDialog_Open(benchmark::State& state)
{
    TDialogBench& b = Bench();
    for (auto _ : state) {
        QDialog dlg;
        auto* grid = new QGridLayout(&dlg);
        for (int i = 0; i < b.WidgetCount; ++i)
            grid->addWidget(new QLineEdit(&dlg), i / 8, i % 8);
        dlg.show();
        QCoreApplication::processEvents();
        dlg.close();
    }
    state.counters["widgets"] = b.WidgetCount;
}

} // namespace

BENCHMARK(BM_KalenderPropDlg_Open)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainDialog_Open)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and data of a throw-away user.
    QTemporaryDir home;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(var, home.path().toUtf8());
    QApplication app(argc, argv);
    TServices services;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.Ms("BM_PlainDialog_Open");
    if (plain > 0)
        std::printf("settings dialog opens in %.1f ms, %.2f x a plain dialog of as many widgets\n",
                    reporter.Ms("BM_KalenderPropDlg_Open"), reporter.Ms("BM_KalenderPropDlg_Open") / plain);
    benchmark::Shutdown();
    return 0;
}
