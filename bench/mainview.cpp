// The spread view's repaint: a book spread with 24 decoded pictures, six
// texts with shadows and two clip-arts in a 1600 x 1000 view at zoom 1, 2
// and 8, painted whole and limited to one picture frame's rectangle (what
// dragging repaints), beside a plain QPainter doing the same visible work:
// background, page rectangles, the pictures turned and smoothly scaled,
// cached text shadows, the texts and the clip-arts.
//
// LUMARBO_BENCH_PNG=<folder> saves each zoom's view and baseline as PNG.
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "BenchView.h"
#include "editor/MainViewPainter.h"
#include "editor/Tracker.h"
#include "editor/ViewMapping.h"
#include "graphics/BitmapDrawContext.h"
#include "graphics/ShadowBitmap.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>

namespace {

// The view's middle, kClientW / 2 and kClientH / 2, is both the point SetZoom zooms about and the
// point OneElementRect measures frame distances from.
constexpr int kClientW = TBenchView::ClientW;
constexpr int kClientH = TBenchView::ClientH;

struct TViewBench : TBenchView {
    TFBDocument Doc;
    std::vector<TFBPictureElement*> Frames;
    std::vector<QImage> Pictures; // decoded, shared with the store

    TViewBench()
    {
        // Frames and Pictures grow together in the order the spread builder reports picture
        // frames; BaselinePaint walks the pages' Piclist with one running index into Pictures, so
        // it relies on that order matching page and list order.
        BenchBuildBookSpread(Doc, [this](TFBPictureElement* el, int, int, int) {
            Frames.push_back(el);
            Pictures.push_back(Doc.Bildmanager().GetBitmap(el->RefIndex()));
        });
        Mapping.SetDocument(&Doc);
        Mapping.Resize(kClientW, kClientH);
        Mapping.SetViewIndex(1);
    }

    void SetZoom(float z)
    {
        // Zooms about the window's middle, so the centre frame stays near the centre at every
        // zoom.
        Mapping.ZoomAt(kClientW / 2, kClientH / 2, z);
        // The first paint makes the text shadows; later ones reuse them.
        Paint(kNoUpdateRect);
    }

    // The window rectangle of the frame nearest to the window's middle.
    TRect OneElementRect()
    {
        // The transformation is brought up to date first so that ElementWindowRect reflects the
        // zoom just set.
        Mapping.SetupTransformation();
        TRect best;
        // Starting at the largest double lets the first frame always win; with no frames a default
        // TRect comes back.
        double bestDistance = std::numeric_limits<double>::max();
        for (const TFBPictureElement* f : Frames) {
            const TRect r = Mapping.ElementWindowRect(f);
            // Squared distance from the middle: a frame centred at (middle.x + 100, middle.y + 60)
            // scores 100² + 60² = 13600; the strict < keeps the earlier frame on a tie.
            const double dx = (r.Left + r.Right) / 2.0 - kClientW / 2.0;
            const double dy = (r.Top + r.Bottom) / 2.0 - kClientH / 2.0;
            if (dx * dx + dy * dy < bestDistance) {
                bestDistance = dx * dx + dy * dy;
                best = r;
            }
        }
        return best;
    }
};

// One view built on first use and shared by all four benchmarks; each of them sets its own zoom
// first, because the zoom left by the previous one stays in the mapping.
TViewBench& Bench()
{
    static TViewBench bench;
    return bench;
}

// The same visible content through one QPainter, with nothing cached but
// the decoded pictures and the text shadows.
void BaselinePaint(TViewBench& b, QImage& img, const QRect& clip)
{
    QPainter p(&img);
    p.setClipRect(clip);
    QLinearGradient g(0, 0, img.width(), img.height());
    g.setColorAt(0, QColor(252, 252, 254));
    g.setColorAt(1, QColor(244, 243, 238));
    // The gradient spans the whole image, but only the clip rectangle is filled, so a one-frame
    // run paints just that part.
    p.fillRect(clip, g);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    b.Mapping.SetupTransformation();
    const auto toQt = [](const TTransformation& t) {
        const auto& m = t.Matrix();
        // The matrix is read as x' = m[0]x + m[1]y + m[2], y' = m[3]x + m[4]y + m[5], which is
        // QTransform's (m11, m12, m21, m22, dx, dy) order after the reshuffle.
        return QTransform(m[0], m[3], m[1], m[4], m[2], m[5]);
    };
    float dw = 0, dh = 0;
    b.Mapping.DisplaySize(dw, dh);
    p.setTransform(toQt(b.Mapping.Transformation()));
    // A grey rectangle 2 units down and right of the display area, then the area itself over it,
    // gives the drop shadow.
    p.fillRect(QRectF(2, 2, dw, dh), QColor(160, 160, 160));
    p.fillRect(QRectF(0, 0, dw, dh), QColor(240, 240, 240));
    std::size_t picture = 0;
    for (TFBPage* page : b.Mapping.Pages()) {
        TTransformation pt;
        b.Mapping.PageTransformation(page, pt);
        const QTransform pageT = toQt(pt);
        p.setTransform(pageT);
        // ReplaceClip undoes the previous page's page-rectangle intersection; the next line then
        // keeps this page's elements inside its own page.
        p.setClipRect(clip, Qt::ReplaceClip);
        p.fillRect(QRectF(0, 0, b.Doc.PageWidth, b.Doc.PageHeight), Qt::white);
        p.setClipRect(QRectF(0, 0, b.Doc.PageWidth, b.Doc.PageHeight), Qt::IntersectClip);
        for (int i = 0; i < page->Piclist.Count(); ++i) {
            const auto* el = static_cast<const TFBPictureElement*>(page->Piclist.Items(i));
            const TRect src = el->SourceRect(0);
            p.setTransform(pageT);
            p.translate(el->CenterX, el->CenterY);
            p.rotate(el->Angle);
            // After translating to the element's centre and rotating, the frame is drawn centred
            // on the origin, with SourceRect choosing the part of the picture shown.
            p.drawImage(QRectF(-el->Width / 2, -el->Height / 2, el->Width, el->Height),
                        b.Pictures[picture++],
                        QRectF(src.Left, src.Top, src.Width(), src.Height()));
        }
        for (int i = 0; i < page->Elementlist.Count(); ++i) {
            TFBElement* el = page->Elementlist.Items(i);
            p.setTransform(pageT);
            p.translate(el->CenterX, el->CenterY);
            p.rotate(el->Angle);
            if (auto* text = dynamic_cast<TFBTextElement*>(el)) {
                // The cached shadow goes first so the text is drawn over it.
                if (TShadowBitmap* shadow = text->ShadowBitmap())
                    p.drawImage(QRectF(-text->ShadowBitmapWidth / 2 + 0.5,
                                       -text->ShadowBitmapHeight / 2 + 0.5,
                                       text->ShadowBitmapWidth, text->ShadowBitmapHeight),
                                shadow->Image());
                // 24 points drawn as a 100-unit font scaled to millimetres.
                constexpr double emMm = 24 * 25.4 / 72;
                // emMm = 24 × 25.4 / 72 ≈ 8.47 mm, so k ≈ 11.8; scaling by 1/k makes the 100-pixel
                // font 8.47 units tall, and the text rectangle is multiplied by k to cancel the
                // same scaling.
                constexpr double k = 100 / emMm;
                QFont font(QStringLiteral("Arial"));
                font.setPixelSize(100);
                p.scale(1 / k, 1 / k);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(QRectF(-el->Width / 2 * k, -el->Height / 2 * k, el->Width * k,
                                  el->Height * k),
                           Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Ein Sommer am See"));
            } else if (auto* art = dynamic_cast<TFBClipartElement*>(el)) {
                // The clip-art bitmap is fetched from the store on every paint, unlike the
                // pictures kept in Pictures.
                p.drawImage(QRectF(-el->Width / 2, -el->Height / 2, el->Width, el->Height),
                            b.Doc.Bildmanager().GetBitmap(art->RefIndex()));
            }
        }
    }
}

QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

float ZoomOf(const benchmark::State& state)
{
    // The first benchmark argument is the zoom: 1, 2 or 8.
    return float(state.range(0));
}

void SaveIfAsked(const QImage& img, const char* what, float zoom)
{
    const QString dir = qEnvironmentVariable("LUMARBO_BENCH_PNG");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // For example "view-zoom2.png"; only the client-sized top-left part of the image is saved.
    const QString name = QStringLiteral("%1-zoom%2.png").arg(QLatin1String(what)).arg(zoom);
    img.copy(0, 0, kClientW, kClientH).save(QDir(dir).filePath(name));
}

void BM_MainView_Full(benchmark::State& state)
{
    TViewBench& b = Bench();
    // SetZoom paints once, so the text shadows exist before timing and the saved PNG comes from
    // that untimed paint.
    b.SetZoom(ZoomOf(state));
    SaveIfAsked(b.Bitmap, "view", ZoomOf(state));
    for (auto _ : state) {
        b.Paint(kNoUpdateRect);
        benchmark::DoNotOptimize(b.Bitmap.constBits());
    }
}

void BM_MainView_OneElement(benchmark::State& state)
{
    TViewBench& b = Bench();
    b.SetZoom(ZoomOf(state));
    const TRect r = b.OneElementRect();
    // Area of the repainted rectangle, for example 300 × 200 = 60000, to set the one-element time
    // against the whole view.
    state.counters["pixels"] = double(r.Width()) * r.Height();
    for (auto _ : state) {
        b.Paint(r);
        benchmark::DoNotOptimize(b.Bitmap.constBits());
    }
}

void BM_QPainter_Full(benchmark::State& state)
{
    TViewBench& b = Bench();
    b.SetZoom(ZoomOf(state));
    QImage img(b.Bitmap.size(), QImage::Format_RGB32);
    // One untimed paint before the loop gives the PNG to save and warms the same path the loop
    // times.
    BaselinePaint(b, img, img.rect());
    SaveIfAsked(img, "baseline", ZoomOf(state));
    for (auto _ : state) {
        BaselinePaint(b, img, img.rect());
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_QPainter_OneElement(benchmark::State& state)
{
    TViewBench& b = Bench();
    b.SetZoom(ZoomOf(state));
    const QRect r = ToQRect(b.OneElementRect());
    QImage img(b.Bitmap.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        BaselinePaint(b, img, r);
        benchmark::DoNotOptimize(img.constBits());
    }
}

} // namespace

// Each benchmark runs at zoom 1, 2 and 8 and reports milliseconds.
#define LUMARBO_VIEW_BENCH(fn)                                                                   \
    BENCHMARK(fn)->ArgName("zoom")->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)       \
        ->UseRealTime()
// Real time: the bitmap context and QPainter both hand work to other threads.
LUMARBO_VIEW_BENCH(BM_MainView_Full);
LUMARBO_VIEW_BENCH(BM_QPainter_Full);
LUMARBO_VIEW_BENCH(BM_MainView_OneElement);
LUMARBO_VIEW_BENCH(BM_QPainter_OneElement);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
