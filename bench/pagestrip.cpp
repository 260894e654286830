// The page strip's repaint: a 40-page book (21 spreads, three 2272 x 1704
// pictures a page, their previews made) in a strip 1200 x 168 pixels, so
// that eight cells of 150 pixels are in sight. Three things the user does
// all the time are timed, each with the cell cache and the plain way that
// renders every visible cell again:
//   - one element changes (its page's cell is out of date);
//   - the strip scrolls by one step;
//   - the view-move mark goes to the next gap during a drag.
// The closing note prints the ratios and the cold first paint.
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "editor/DragFormats.h"
#include "editor/Multicaster.h"
#include "editor/PageStripModel.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 168;

class TNullHost : public IPageStripHost {
public:
    void InvalidateStrip() override {}
    void InvalidateRect(const QRect&) override {}
    void ScrollChanged() override {}
    void Post(std::function<void()> work) override { work(); }
    void BeforeStructureChange() override {}
};

struct TStripBench {
    TFBDocument Doc;
    TMulticaster Caster;
    TNullHost Host;
    TPageStripModel Strip {Host, &Caster, &Host};
    QImage Bitmap {kWidth, kHeight, QImage::Format_RGB32};
    TFBPictureElement* Changing = nullptr;
    int Sender = 0;

    TStripBench()
    {
        Doc.ScreenMode = 1;
        for (int p = 0; p < 40; ++p) {
            TFBPage* page = Doc.Pages.Add(std::make_unique<TFBPage>(&Doc));
            for (int i = 0; i < 3; ++i) {
                TFBPictureElement* frame =
                    BenchAddPicture(Doc, page, 50 + i * 55, 60 + i * 80, 90, 68, i == 1 ? 8.0f : 0.0f, p * 3 + i);
                // The previews are made when a picture comes in, as the
                // picture list's loading does.
                Doc.Bildmanager().GetThumbnail(frame->RefIndex());
            }
        }
        Strip.Resize(kWidth, kHeight);
        Strip.SetDocument(&Doc);
        Strip.SelectView(2, false);
        Changing = static_cast<TFBPictureElement*>(Doc.Pages.Items(3)->Piclist.Items(0));
    }

    // The visible strip, or the part of it given in client pixels.
    void Paint(QRect clip = QRect(0, 0, kWidth, kHeight))
    {
        QPainter p(&Bitmap);
        p.setClipRect(clip);
        p.fillRect(clip, Qt::white);
        p.translate(-Strip.ScrollPos(), 0);
        Strip.Paint(p, clip.translated(Strip.ScrollPos(), 0), QFont());
    }

    void ChangeOneElement()
    {
        Changing->CenterX += Changing->CenterX > 60 ? -1 : 1;
        Caster.ElementChanged(&Sender, Changing, Changing->Page);
    }
};

TStripBench& Bench()
{
    static TStripBench bench;
    return bench;
}

// cached: the cache as built; otherwise every visible cell is rendered again.
void ElementChange(benchmark::State& state, bool cached)
{
    TStripBench& b = Bench();
    b.Paint();
    for (auto _ : state) {
        b.ChangeOneElement();
        if (!cached)
            b.Strip.DropCache();
        b.Paint();
        benchmark::DoNotOptimize(b.Bitmap.constBits());
    }
}

void ScrollStep(benchmark::State& state, bool cached)
{
    TStripBench& b = Bench();
    b.Strip.SetScrollPos(0);
    b.Paint();
    int direction = 1;
    for (auto _ : state) {
        // Back and forth over a few steps, as a held scroll button does.
        if (b.Strip.ScrollPos() >= 5 * b.Strip.ScrollStep())
            direction = -1;
        else if (b.Strip.ScrollPos() == 0)
            direction = 1;
        b.Strip.SetScrollPos(b.Strip.ScrollPos() + direction * b.Strip.ScrollStep());
        if (!cached)
            b.Strip.DropCache();
        b.Paint();
        benchmark::DoNotOptimize(b.Bitmap.constBits());
    }
    b.Strip.SetScrollPos(0);
}

void MarkMove(benchmark::State& state, bool cached)
{
    TStripBench& b = Bench();
    b.Strip.SetScrollPos(0);
    b.Paint();
    QMimeData mime;
    SetViewIndex(mime, 3);
    const TStripDrop drop = TPageStripModel::DecodeDrop(mime);
    const int w = b.Strip.CellWidth();
    int gap = 1;
    for (auto _ : state) {
        const QRect old = b.Strip.Mark() == TPageStripModel::NoMark ? QRect() : b.Strip.MarkRect(b.Strip.Mark());
        gap = gap == 1 ? 6 : 1;
        b.Strip.DragOver(drop, gap * w, 50, false);
        if (cached) {
            // The two narrow rectangles the mark left and entered.
            b.Paint(old);
            b.Paint(b.Strip.MarkRect(gap));
        } else {
            b.Strip.DropCache();
            b.Paint();
        }
        benchmark::DoNotOptimize(b.Bitmap.constBits());
    }
    b.Strip.DragLeave();
}

void BM_Strip_ElementChange(benchmark::State& state) { ElementChange(state, true); }
void BM_Plain_ElementChange(benchmark::State& state) { ElementChange(state, false); }
void BM_Strip_ScrollStep(benchmark::State& state) { ScrollStep(state, true); }
void BM_Plain_ScrollStep(benchmark::State& state) { ScrollStep(state, false); }
void BM_Strip_MarkMove(benchmark::State& state) { MarkMove(state, true); }
void BM_Plain_MarkMove(benchmark::State& state) { MarkMove(state, false); }

} // namespace

// Real time: the bitmap context hands large boxes to a second thread.
#define LUMARBO_STRIP_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()
LUMARBO_STRIP_BENCH(BM_Strip_ElementChange);
LUMARBO_STRIP_BENCH(BM_Plain_ElementChange);
LUMARBO_STRIP_BENCH(BM_Strip_ScrollStep);
LUMARBO_STRIP_BENCH(BM_Plain_ScrollStep);
LUMARBO_STRIP_BENCH(BM_Strip_MarkMove);
LUMARBO_STRIP_BENCH(BM_Plain_MarkMove);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        const auto line = [&r](const char* what, const char* cached, const char* plain) {
            const double c = r.Ms(cached), p = r.Ms(plain);
            if (c > 0 && p > 0)
                std::printf("%-16s cached %8.3f ms   every cell %8.3f ms   %6.1fx\n", what, c, p, p / c);
        };
        std::printf("\n");
        line("element change", "BM_Strip_ElementChange", "BM_Plain_ElementChange");
        line("scroll step", "BM_Strip_ScrollStep", "BM_Plain_ScrollStep");
        line("mark move", "BM_Strip_MarkMove", "BM_Plain_MarkMove");
        TStripBench& b = Bench();
        b.Strip.DropCache();
        QElapsedTimer timer;
        timer.start();
        b.Paint();
        std::printf("cold first paint (8 cells) %.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
    });
}
