// The calendar commands on the 12-page A4 calendar product with a photo
// on every page, in a 1600 x 1000 view of one page: "OK für alle" (one
// undo record of all twelve calendars, the settings copied into each, the
// notices) and a click on the panel's year button (one undo record, the
// start moved for all calendars), each followed by the repaint of what the
// notices touch on the shown page; beside them the plain full repaint of
// that page. A click has to stay inside one frame of a 60 Hz screen
// (16.7 ms) on top of its repaint.
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "BenchView.h"
#include "base/ServiceSlot.h"
#include "calendar/Kalender.h"
#include "editor/KalenderPanel.h"
#include "editor/MainViewPainter.h"
#include "editor/Multicaster.h"
#include "editor/ViewMapping.h"
#include "graphics/BitmapDrawContext.h"
#include "model/Undo.h"
#include "model/ZadoveroDocumentHelper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kClientW = TBenchView::ClientW;
constexpr int kClientH = TBenchView::ClientH;
constexpr int kA4Calendar = 61;

struct TCalendarBench : TBenchView {
    TUndoManager Undo;
    TServiceSlot<TUndoManager>::TInstall UndoSlot {[this]() -> TUndoManager& { return Undo; }};
    TFBDocument Doc;
    TMulticaster Caster;
    int View = 0;   // the view's address as a receiver
    int Sender = 0; // the dialog's or the panel's
    std::vector<TFBElement*> Reported;
    TFBKalenderElement* Shown = nullptr;

    TCalendarBench()
    {
        ApplyProductSetup(Doc, kA4Calendar, 12, 2025);
        for (int p = 0; p < Doc.Pages.Count(); ++p) {
            const TFBPage* page = Doc.Pages.Items(p);
            for (int i = 0; i < page->Piclist.Count(); ++i)
                static_cast<TFBPictureElement*>(page->Piclist.Items(i))
                    ->SetRefIndex(Doc.Bildmanager().AddBitmap(BenchPhoto(p)));
        }
        Mapping.SetDocument(&Doc);
        Mapping.Resize(kClientW, kClientH);
        Mapping.SetViewIndex(3);
        Mapping.SetupTransformation();
        Shown = static_cast<TFBKalenderElement*>(Mapping.Pages().front()->Kalenderlist.Items(0));
        TMulticaster::TReceiver view;
        view.ElementChanged = [this](const void*, TFBElement* element, TFBPage*) { Reported.push_back(element); };
        Caster.Connect(&View, view);
        Paint(kNoUpdateRect);
    }

    // What the view repaints for the notices: the rectangles of the
    // reported elements on the shown page, merged.
    void RepaintReported()
    {
        TRect area;
        if (MergedWindowRect(Reported, true, area))
            Paint(area);
        Reported.clear();
    }
};

TCalendarBench& Bench()
{
    static TCalendarBench bench;
    return bench;
}

void BM_Calendar_OkForAll(benchmark::State& state)
{
    TCalendarBench& b = Bench();
    TKalenderPropCommands dialog(*b.Shown, QLocale::c(), &b.Caster, &b.Sender);
    int n = 0;
    for (auto _ : state) {
        // A changed cell colour each time, so every calendar is rewritten.
        dialog.Model().Colors[kfColorZellen] = (++n & 1) ? TColor(0xE0F0FF) : TColor(0xFFF0E0);
        dialog.ApplyToAll();
        b.RepaintReported();
        benchmark::DoNotOptimize(b.Bitmap.constBits());
        if (n % 64 == 0)
            b.Undo.Clear();
    }
    b.Undo.Clear();
}

void BM_Calendar_YearClick(benchmark::State& state)
{
    TCalendarBench& b = Bench();
    TKalenderPanelLogic panel(&b.Caster, &b.Sender);
    panel.SetElement(b.Shown);
    int n = 0;
    for (auto _ : state) {
        if (++n & 1)
            panel.Plus();
        else
            panel.Minus();
        b.RepaintReported();
        benchmark::DoNotOptimize(b.Bitmap.constBits());
        if (n % 64 == 0)
            b.Undo.Clear();
    }
    b.Undo.Clear();
}

void BM_MainView_FullRepaint(benchmark::State& state)
{
    TCalendarBench& b = Bench();
    for (auto _ : state) {
        b.Paint(kNoUpdateRect);
        benchmark::DoNotOptimize(b.Bitmap.constBits());
    }
}

} // namespace

// Real time: the bitmap context hands work to other threads.
BENCHMARK(BM_Calendar_OkForAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Calendar_YearClick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainView_FullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        const double full = r.Ms("BM_MainView_FullRepaint");
        if (full <= 0)
            return;
        std::printf("OK für alle + repaint: %.2f ms (%.2f x full repaint); year click + repaint: %.2f ms (%.2f x)\n",
                    r.Ms("BM_Calendar_OkForAll"), r.Ms("BM_Calendar_OkForAll") / full,
                    r.Ms("BM_Calendar_YearClick"), r.Ms("BM_Calendar_YearClick") / full);
    });
}
