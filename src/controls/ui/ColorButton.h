#pragma once

#include "base/Colors.h"

#include <QToolButton>

#include <vector>

class QMenu;

// The colour pop-up button of the dialogs and panels: it shows a colour and,
// when pressed, offers the default colour, a grid of standard colours, the
// user's custom colours and an entry for any other colour, which opens the
// colour question (AskColor) at the button's colour. ColorChanged tells the
// choice.
class TVQColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit TVQColorButton(QWidget* parent = nullptr);

    TColor Color() const { return FColor; }
    // Shows the colour; clNoColor shows none.
    void SetColor(TColor color);
    // The colour of the default entry; clNoColor offers "no colour".
    TColor DefaultColor() const { return FDefault; }
    void SetDefaultColor(TColor color) { FDefault = color; }

    // The entries of the pop-up, as pressing the button builds them; each
    // sets the colour and reports it.
    void ChooseDefault();
    // The colour question at the button's colour; false when cancelled.
    bool ChooseMore();
    // The colours offered in the grid, standard ones first, then the
    // custom colours that are set.
    std::vector<TColor> OfferedColors() const;
    QMenu* PopupMenu() const { return FMenu; }

signals:
    void ColorChanged(TColor color);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Choose(TColor color);
    void BuildMenu();
    void UpdateSwatch();

    TColor FColor = clBlack;
    TColor FDefault = clBlack;
    QMenu* FMenu = nullptr;
};
