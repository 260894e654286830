#pragma once

#include "editor/ElementPanels.h"
#include "editor/ui/SubForm.h"

class QAction;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class TFBPage;

// The picture panel: zoom of the picture in its frame, quarter turns, the
// filters and the print resolution with its traffic light.
class TSFormBild : public TSubForm {
    Q_OBJECT
public:
    TSFormBild(TMulticaster* caster, QWidget* page);

    // Shows the frame (none: forgets it) without writing anything back.
    void SetElement(TFBPictureElement* frame);
    // Another sender changed an element: refreshes when it is this frame.
    void ElementChanged(TFBPage* page, TFBElement* element);
    void SetSelectionQuery(TSelectionQuery query) { FLogic.SetSelectionQuery(std::move(query)); }
    void SetFilterRunner(TFilterRunner runner) { FFilters = std::move(runner); }

    TPicturePanelLogic& Logic() { return FLogic; }

    QSlider* ZoomTrackbar = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* pbAmpel = nullptr;
    QLabel* lbldpi = nullptr;
    QToolButton* BtnBildDrehenLinks = nullptr;
    QToolButton* BtnBildDrehenRechts = nullptr;
    QToolButton* BtnBildFilter = nullptr;
    QMenu* pmBildFilter = nullptr;
    QAction* mnuHKIG = nullptr;
    QAction* mnuHSL = nullptr;
    QAction* mnuSWCol = nullptr;
    QAction* mnuRedEye = nullptr;

protected:
    void RegisterTexts() override;
    void AfterTranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void RefreshResolution();
    void ShowZoom();
    void RunFilter(TPictureFilter filter);

    TPicturePanelLogic FLogic;
    TFilterRunner FFilters;
};
