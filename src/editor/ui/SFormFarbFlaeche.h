#pragma once

#include "editor/ElementPanels.h"
#include "editor/ui/SubForm.h"

class QFrame;
class QLabel;
class QPushButton;
class TFBPage;

// The colour-area panel: the colour of a frame filled with one colour, and
// the button that chooses another.
class TSFormFarbFlaeche : public TSubForm {
    Q_OBJECT
public:
    TSFormFarbFlaeche(TMulticaster* caster, QWidget* page);

    void SetElement(TFBElement* element);
    void ElementChanged(TFBPage* page, TFBElement* element);
    void SetSelectionQuery(TSelectionQuery query) { FLogic.SetSelectionQuery(std::move(query)); }

    TColorAreaPanelLogic& Logic() { return FLogic; }

    QLabel* lblR = nullptr;
    QLabel* lblG = nullptr;
    QLabel* lblB = nullptr;
    QFrame* panFarbe = nullptr;
    QWidget* pbFarbe = nullptr;
    QPushButton* BtnFarbeAendern = nullptr;

private:
    void ShowColor();

    TColorAreaPanelLogic FLogic;
};
