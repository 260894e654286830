#pragma once

// The spread view as the view benchmarks drive it without a window: its
// client bitmap, mapping and painter, and the paint of one update region.
#include "editor/MainViewPainter.h"
#include "editor/ViewMapping.h"
#include "graphics/BitmapDrawContext.h"
#include "model/ZadoveroDocument.h"

#include <QImage>

#include <algorithm>
#include <vector>

struct TBenchView {
    static constexpr int ClientW = 1600;
    static constexpr int ClientH = 1000;

    TScrollModel Scroll;
    TViewMapping Mapping {Scroll};
    QImage Bitmap {OffscreenBitmapSize(QSize(), QSize(ClientW, ClientH)), QImage::Format_RGB32};
    TBitmapDrawContext Dc {&Bitmap};
    TMainViewPainter Painter;

    void Paint(const TRect& update)
    {
        TMainViewPainter::TScene scene;
        scene.Mapping = &Mapping;
        Painter.Paint(Dc, scene, update);
    }

    // The elements' window rectangles merged into one, as the view's
    // invalidations merge into one paint; with shownOnly, elements on pages
    // the view does not show are left out. False when nothing is left.
    bool MergedWindowRect(const std::vector<TFBElement*>& elements, bool shownOnly, TRect& area)
    {
        Mapping.SetupTransformation();
        const std::vector<TFBPage*> pages = Mapping.Pages();
        bool any = false;
        for (const TFBElement* el : elements) {
            if (shownOnly && std::find(pages.begin(), pages.end(), el->Page) == pages.end())
                continue;
            const TRect r = Mapping.ElementWindowRect(el);
            if (!any)
                area = r;
            area.Left = std::min(area.Left, r.Left);
            area.Top = std::min(area.Top, r.Top);
            area.Right = std::max(area.Right, r.Right);
            area.Bottom = std::max(area.Bottom, r.Bottom);
            any = true;
        }
        return any;
    }
};
