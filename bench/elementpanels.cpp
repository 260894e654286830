// One step of the picture panel's zoom slider on a 2272 x 1704 picture in a
// frame linked across the spine: the frame and its partner take the zoom,
// the change is reported, and the view repaints the area of the reported
// frames. Beside it, the view's repaint of one frame's area alone (what
// bench_mainview calls the one-element repaint), so the cost of the slider
// step over a plain repaint shows in one run. A slider step has to stay
// well inside one frame of a 60 Hz screen (16.7 ms).
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "BenchView.h"
#include "editor/ElementPanels.h"
#include "editor/MainViewPainter.h"
#include "editor/Multicaster.h"
#include "editor/Tracker.h"
#include "editor/ViewMapping.h"
#include "graphics/BitmapDrawContext.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kClientW = TBenchView::ClientW;
constexpr int kClientH = TBenchView::ClientH;

struct TPanelBench : TBenchView {
    TFBDocument Doc;
    TMulticaster Caster;
    int View = 0; // the view's address as a receiver
    int Panel = 0;
    TPicturePanelLogic Logic {&Caster, &Panel};
    TFBPictureElement* Left = nullptr;
    TFBPictureElement* Right = nullptr;
    std::vector<TFBElement*> Reported;

    TPanelBench()
    {
        BenchBuildBookSpread(Doc, [this](TFBPictureElement* el, int page, int row, int col) {
            // The top frames at the spine: the right column of the left
            // page and the left column of the right page.
            if (row == 0 && page == 1 && col == 2)
                Left = el;
            if (row == 0 && page == 2 && col == 0)
                Right = el;
        });
        TFBPictureLink* link = Doc.AddPictureLink();
        link->Add(Left);
        link->Add(Right);
        Left->Sync();
        Mapping.SetDocument(&Doc);
        Mapping.Resize(kClientW, kClientH);
        Mapping.SetViewIndex(1);
        Mapping.SetupTransformation();
        TMulticaster::TReceiver view;
        view.ElementChanged = [this](const void*, TFBElement* element, TFBPage*) { Reported.push_back(element); };
        Caster.Connect(&View, view);
        Logic.SetElement(Left);
        Paint(kNoUpdateRect);
    }

    // The bounding rectangle of the reported frames, as the view's
    // invalidations merge into one paint.
    TRect ReportedArea()
    {
        TRect area;
        MergedWindowRect(Reported, false, area);
        return area;
    }
};

TPanelBench& Bench()
{
    static TPanelBench bench;
    return bench;
}

void BM_PanelZoomStep(benchmark::State& state)
{
    TPanelBench& b = Bench();
    int position = 100;
    for (auto _ : state) {
        // Up and down the slider, one step each time.
        position = position >= 400 ? 101 : position + 1;
        b.Reported.clear();
        b.Logic.ZoomTo(position);
        b.Paint(b.ReportedArea());
        benchmark::DoNotOptimize(b.Bitmap.constBits());
    }
    state.counters["reports"] = double(b.Reported.size());
}

void BM_MainView_OneElement(benchmark::State& state)
{
    TPanelBench& b = Bench();
    b.Mapping.SetupTransformation();
    const TRect r = b.Mapping.ElementWindowRect(b.Left);
    state.counters["pixels"] = double(r.Width()) * r.Height();
    for (auto _ : state) {
        b.Paint(r);
        benchmark::DoNotOptimize(b.Bitmap.constBits());
    }
}

} // namespace

// Real time: the bitmap context hands work to other threads.
BENCHMARK(BM_PanelZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainView_OneElement)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
