#pragma once

#include "editor/PageStripModel.h"
#include "editor/ui/SubForm.h"

#include <QAbstractScrollArea>
#include <QPoint>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TFBDocument;
class TMulticaster;
class TSFormSeiten;

// The scroll box of the strip: it only hands its events to the panel.
class TStripScrollBox : public QAbstractScrollArea {
public:
    explicit TStripScrollBox(TSFormSeiten& strip, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TSFormSeiten& FStrip;
};

// The page strip on the "Seiten" tab: every view of the document as a small
// preview in a row; the logic is TPageStripModel's.
class TSFormSeiten : public TSubForm, private IPageStripHost {
    Q_OBJECT
public:
    TSFormSeiten(TMulticaster* caster, QWidget* page);
    ~TSFormSeiten() override;

    TPageStripModel& Model() { return *FModel; }
    void SetDocument(TFBDocument* document);
    // After pages came or went.
    void RebuildStrip();
    // Another control chose the view: selected here without a notice.
    void SelectView(int view);
    // Another control changed the document.
    void Refresh();
    // Undo, language and shadows change what no notice names.
    void DropCache();
    // Run before the strip frees or replaces pages or elements; without
    // one, nothing else needs to let go.
    void SetStructureChangeHook(std::function<void()> hook) { FStructureHook = std::move(hook); }

    QAbstractScrollArea* ScrollBox() const { return sb; }
    QMenu* ContextMenu() const { return pmSeiten; }
    // Later commands add themselves to the context menu here, at the end.
    void AppendMenuAction(QAction* action);

protected:
    void AfterTranslate() override;

private:
    friend class TStripScrollBox;

    void InvalidateStrip() override;
    void InvalidateRect(const QRect& rect) override;
    void ScrollChanged() override;
    void Post(std::function<void()> work) override;
    void BeforeStructureChange() override;

    // Scroll-box events, in client pixels.
    void Paint(QPaintEvent* event);
    void Resized();
    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    bool Key(QKeyEvent* event);
    void DragEnter(QDragEnterEvent* event);
    void DragMove(QDragMoveEvent* event);
    void Drop(QDropEvent* event);
    void StartDrag();
    void ShowMenu(const QPoint& global);
    int ContentX(int x) const;
    void SetCursorId(int id);

    TStripScrollBox* sb = nullptr;
    QMenu* pmSeiten = nullptr;
    QAction* mnuSeiteVorAktuellerEinfuegen = nullptr;
    QAction* mnuSeiteNachAktuellerEinfuegen = nullptr;
    QAction* mnuSeiteloeschen = nullptr;

    std::unique_ptr<TPageStripModel> FModel;
    std::function<void()> FStructureHook;
    TStripDrop FDrop;
    TStripPress FPress = TStripPress::None;
    QPoint FPressPoint;
    bool FUpdatingBar = false;
    int FCursorId = -1;
};
