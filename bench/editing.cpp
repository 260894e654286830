// Editing in the spread view: one mouse step of moving a shadowed text and
// of panning a 2272 x 1704 picture inside its frame, each with the repaint
// it causes, in a 1600 x 1000 view at zoom 1 and 2, beside the plain
// repaint of one element's rectangle (what bench_mainview measures); and 24
// dropped 12-megapixel JPEG files filling frames beside 24 bare AddFile
// calls of the same files. A mouse step has 16.7 ms (one frame at 60 Hz).
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "base/ServiceSlot.h"
#include "editor/EditController.h"
#include "editor/MainViewPainter.h"
#include "editor/Tracker.h"
#include "editor/ViewMapping.h"
#include "graphics/BitmapDrawContext.h"
#include "model/Undo.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr int kClientW = 1600;
constexpr int kClientH = 1000;

// The spread view without a window: invalidations gather into one
// rectangle that RepaintNow paints, as the widget's repaint does.
class TBenchView : public IEditView {
public:
    explicit TBenchView(TFBDocument& doc) : Map(Scroll)
    {
        Map.SetDocument(&doc);
        Map.Resize(kClientW, kClientH);
    }

    TViewMapping& Mapping() override { return Map; }
    TTracker& Tracker() override { return Track; }
    TFBElement* Selection() const override { return Sel; }
    void Select(TFBElement* element) override
    {
        Sel = element;
        Track.Visible = dynamic_cast<TFBSizeableElement*>(element) != nullptr;
        if (Track.Visible) {
            Track.X = element->CenterX;
            Track.Y = element->CenterY;
            Track.Width = element->Width;
            Track.Height = element->Height;
            Track.Angle = element->Angle;
        }
    }
    void SelectionContentChanged() override {}
    void InvalidateElement(const TFBElement* element) override
    {
        if (!element)
            return;
        const TViewInvalidation area = Map.ElementInvalidation(element);
        if (area.Whole)
            InvalidateAll();
        for (const TRect& r : area.Rects)
            Add(r);
    }
    void InvalidateHandles() override {}
    void InvalidateAll() override { Add(TRect {0, 0, kClientW, kClientH}); }
    void RepaintNow() override
    {
        if (!Dirty)
            return;
        TMainViewPainter::TScene scene;
        scene.Mapping = &Map;
        scene.Selection = Sel;
        scene.Tracker = &Track;
        Painter.Paint(Dc, scene, *Dirty);
        Dirty.reset();
    }
    void ScrollPositionsChanged() override { InvalidateAll(); }
    void ZoomAt(int x, int y, float zoom) override { Map.ZoomAt(x, y, zoom); }
    void ShowView(int index) override { Map.SetViewIndex(index); }
    int CursorId() const override { return 0; }
    void SetCursorId(int) override {}
    void TakeFocus() override {}
    void ShowMessagePanel(const QString&) override {}
    void HideMessagePanel() override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void Post(std::function<void()> work) override { work(); }
    void BeforeStructureChange() override { Sel = nullptr; }
    void AfterStructureChange() override { Map.ClampViewIndex(); }

    void Add(const TRect& r)
    {
        if (!Dirty) {
            Dirty = r;
            return;
        }
        Dirty->Left = std::min(Dirty->Left, r.Left);
        Dirty->Top = std::min(Dirty->Top, r.Top);
        Dirty->Right = std::max(Dirty->Right, r.Right);
        Dirty->Bottom = std::max(Dirty->Bottom, r.Bottom);
    }

    TScrollModel Scroll;
    TViewMapping Map;
    TTracker Track;
    TFBElement* Sel = nullptr;
    QImage Bitmap {OffscreenBitmapSize(QSize(), QSize(kClientW, kClientH)), QImage::Format_RGB32};
    TBitmapDrawContext Dc {&Bitmap};
    TMainViewPainter Painter;
    std::optional<TRect> Dirty;
};

// The book spread of bench_mainview: 24 decoded pictures, six shadowed
// texts and two clip-arts on view 1.
struct TEditBench {
    TFBDocument Doc;
    TUndoManager Undo;
    TServiceSlot<TUndoManager>::TInstall UndoSlot {[this]() -> TUndoManager& { return Undo; }};
    std::unique_ptr<TBenchView> View;
    std::unique_ptr<TEditController> Ctl;
    TFBTextElement* Text = nullptr;
    TFBPictureElement* Photo = nullptr;

    TEditBench()
    {
        BenchBuildBookSpread(
            Doc,
            [this](TFBPictureElement* el, int page, int row, int col) {
                Doc.Bildmanager().GetBitmap(el->RefIndex());
                if (page == 1 && row == 1 && col == 1)
                    Photo = el;
            },
            [this](TFBTextElement* text, int page, int index) {
                if (page == 2 && index == 1)
                    Text = text;
            });
        View = std::make_unique<TBenchView>(Doc);
        View->Map.SetViewIndex(1);
        Ctl = std::make_unique<TEditController>(*View, nullptr, View.get());
    }

    void SetZoom(float z)
    {
        Ctl->EndDrag();
        View->Map.ZoomAt(kClientW / 2, kClientH / 2, 1);
        View->Map.ZoomAt(kClientW / 2, kClientH / 2, z);
        // Scroll so the element is in the middle, then one full paint that
        // makes the text shadows.
        View->InvalidateAll();
        View->RepaintNow();
    }

    QPoint Centre(const TFBElement* el)
    {
        const TRect r = View->Map.ElementWindowRect(el);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    // Alternates the mouse between two points 12 pixels apart, so every
    // step moves and the element stays in view.
    void Steps(benchmark::State& state, const TFBElement* el)
    {
        // Every run starts from the same place, so the pan never sits at
        // the edge where a step changes nothing.
        Photo->SetOffsetX(0.5f);
        Photo->SetOffsetY(0.5f);
        Text->CenterX = 105;
        Text->CenterY = 148;
        View->InvalidateAll();
        View->RepaintNow();
        const QPoint start = Centre(el);
        Ctl->MouseDown(ebLeft, 0, start.x(), start.y());
        // 1 when the press took the element (and the steps measure a drag).
        state.counters["dragging"] = Ctl->DragMode() == TDragMode::None ? 0 : 1;
        int i = 0;
        for (auto _ : state) {
            const int dx = (i++ & 1) ? -6 : 6;
            Ctl->MouseMove(0, start.x() + dx, start.y() + dx / 2);
            benchmark::DoNotOptimize(View->Bitmap.constBits());
        }
        Ctl->MouseUp();
        Undo.Clear();
    }
};

TEditBench& Bench()
{
    static TEditBench bench;
    return bench;
}

float ZoomOf(const benchmark::State& state)
{
    return float(state.range(0));
}

void BM_MoveElementStep(benchmark::State& state)
{
    TEditBench& b = Bench();
    b.SetZoom(ZoomOf(state));
    b.Steps(state, b.Text);
}

void BM_PanPictureStep(benchmark::State& state)
{
    TEditBench& b = Bench();
    b.SetZoom(ZoomOf(state));
    b.Steps(state, b.Photo);
}

// What bench_mainview calls the one-element repaint: the rectangle of the
// frame in the middle, painted alone.
void BM_OneElementRepaint(benchmark::State& state)
{
    TEditBench& b = Bench();
    b.SetZoom(ZoomOf(state));
    const TRect r = b.View->Map.ElementWindowRect(b.Photo);
    for (auto _ : state) {
        b.View->Add(r);
        b.View->RepaintNow();
        benchmark::DoNotOptimize(b.View->Bitmap.constBits());
    }
}

// 24 camera files of 4000 x 3000 pixels, written once.
struct TDropFiles {
    QTemporaryDir Dir;
    QStringList Paths;
    TDropFiles()
    {
        QImage photo = BenchPhoto(3).scaled(4000, 3000);
        QByteArray bytes;
        {
            QImageWriter writer(Dir.filePath(QStringLiteral("template.jpg")), "jpeg");
            writer.setQuality(90);
            writer.write(photo);
        }
        QFile source(Dir.filePath(QStringLiteral("template.jpg")));
        source.open(QIODevice::ReadOnly);
        bytes = source.readAll();
        for (int i = 0; i < 24; ++i) {
            const QString path = Dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            Paths << path;
        }
    }
};

TDropFiles& DropFiles()
{
    static TDropFiles files;
    return files;
}

void BM_Drop24Files(benchmark::State& state)
{
    const QStringList paths = DropFiles().Paths;
    TFBDocument doc;
    TUndoManager undo;
    TServiceSlot<TUndoManager>::TInstall slot([&]() -> TUndoManager& { return undo; });
    doc.ScreenMode = 2;
    for (int p = 0; p < 12; ++p) {
        TFBPage* page = doc.Pages.Add(std::make_unique<TFBPage>(&doc));
        for (int i = 0; i < 2; ++i) {
            auto* frame = static_cast<TFBPictureElement*>(page->Piclist.Add(std::make_unique<TFBPictureElement>(page)));
            frame->CenterX = 60 + i * 90.0f;
            frame->CenterY = 100;
            frame->Width = 80;
            frame->Height = 60;
        }
    }
    TBenchView view(doc);
    TEditController ctl(view, nullptr, &view);
    auto* first = static_cast<TFBPictureElement*>(doc.Pages.Items(0)->Piclist.Items(0));
    for (auto _ : state) {
        ctl.LoadFilesIntoFrames(paths, first);
        state.PauseTiming();
        for (int p = 0; p < doc.Pages.Count(); ++p)
            for (int i = 0; i < 2; ++i)
                static_cast<TFBPictureElement*>(doc.Pages.Items(p)->Piclist.Items(i))->ClearPicture();
        undo.Clear();
        state.ResumeTiming();
    }
}

void BM_AddFile24(benchmark::State& state)
{
    const QStringList paths = DropFiles().Paths;
    BenchAddFilesToFreshStore(state, paths);
}

} // namespace

#define LUMARBO_EDIT_BENCH(fn)                                                                   \
    BENCHMARK(fn)->ArgName("zoom")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()
LUMARBO_EDIT_BENCH(BM_MoveElementStep);
LUMARBO_EDIT_BENCH(BM_PanPictureStep);
LUMARBO_EDIT_BENCH(BM_OneElementRepaint);
BENCHMARK(BM_Drop24Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_AddFile24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
