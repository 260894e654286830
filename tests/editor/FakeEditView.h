#pragma once

// A spread view without a window for the edit controller: the real mapping
// and tracker, a selection that behaves like the view's, and counters for
// what the controller asks of the window. Posted work waits until the test
// runs it, as it would wait for the event loop.

#include "base/Arith.h"
#include "editor/EditController.h"
#include "editor/Tracker.h"
#include "editor/ViewMapping.h"
#include "model/ZadoveroDocument.h"

#include <QPoint>
#include <QStringList>

#include <functional>
#include <vector>

class TFakeEditView : public IEditView {
public:
    explicit TFakeEditView(TFBDocument* doc, int width = 800, int height = 600) : Map(Scroll)
    {
        Map.SetDocument(doc);
        Map.Resize(width, height);
    }

    TViewMapping& Mapping() override { return Map; }
    TTracker& Tracker() override { return Track; }
    TFBElement* Selection() const override { return Sel; }
    void Select(TFBElement* element) override
    {
        Track.Visible = false;
        if (element != Sel) {
            Sel = element;
            ++SelectionChanges;
        }
        if (dynamic_cast<TFBSizeableElement*>(element)) {
            Track.X = element->CenterX;
            Track.Y = element->CenterY;
            Track.Width = element->Width;
            Track.Height = element->Height;
            Track.Angle = element->Angle;
            Track.Visible = true;
        }
    }
    void SelectionContentChanged() override { ++SelectionChanges; }
    void InvalidateElement(const TFBElement*) override { ++Invalidations; }
    void InvalidateHandles() override {}
    void InvalidateAll() override { ++Invalidations; }
    void RepaintNow() override { ++Repaints; }
    void ScrollPositionsChanged() override {}
    void ZoomAt(int x, int y, float zoom) override { Map.ZoomAt(x, y, zoom); }
    void ShowView(int index) override
    {
        if (index != Map.ViewIndex()) {
            Select(nullptr);
            Map.SetViewIndex(index);
        }
    }
    int CursorId() const override { return Cursor; }
    void SetCursorId(int id) override { Cursor = id; }
    void TakeFocus() override {}
    void ShowMessagePanel(const QString& text) override
    {
        Panels.append(text);
        PanelShown = true;
    }
    void HideMessagePanel() override { PanelShown = false; }
    void BeginBusy() override { ++Busy; }
    void EndBusy() override { --Busy; }
    void Post(std::function<void()> work) override { Posted.push_back(std::move(work)); }
    void BeforeStructureChange() override
    {
        ++StructureChanges;
        if (Controller)
            Controller->EndDrag();
        Track.Visible = false;
        Sel = nullptr;
        if (Controller)
            Controller->NoteStructureChange();
    }
    void AfterStructureChange() override
    {
        Map.ClampViewIndex();
        if (Controller)
            Controller->NoteStructureChange();
    }

    // Runs the work that drops queued, as the event loop would.
    void RunPosted()
    {
        std::vector<std::function<void()>> work;
        work.swap(Posted);
        for (auto& w : work)
            w();
    }

    // The window pixel of a page point in the current view.
    QPoint At(const TFBPage* page, float x, float y)
    {
        Map.SetupTransformation();
        TTransformation t;
        Map.PageTransformation(page, t);
        const TPointF p = t.TransformPoint(PointF(x, y));
        return QPoint(RoundHalfEven(p.X), RoundHalfEven(p.Y));
    }

    TScrollModel Scroll;
    TViewMapping Map;
    TTracker Track;
    TFBElement* Sel = nullptr;
    TEditController* Controller = nullptr;
    int SelectionChanges = 0;
    int Invalidations = 0;
    int Repaints = 0;
    int Cursor = 0;
    int Busy = 0;
    int StructureChanges = 0;
    bool PanelShown = false;
    QStringList Panels;
    std::vector<std::function<void()>> Posted;
};
