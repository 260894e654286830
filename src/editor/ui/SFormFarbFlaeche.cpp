/*
 * Shows the colour of the element held by the logic object as R, G and B labels and a filled
 * swatch, and lets one button choose another colour. The swatch keeps a reference to the panel's
 * logic and asks it for the colour on every paint, so ShowColor only has to rewrite the labels and
 * request a repaint. SetElement and ElementChanged both hand the element to the logic and then
 * refresh; a notice about an element the logic does not concern itself with is ignored. The button
 * runs ChangeColor inside RunCommand and refreshes only when it reports a change.
 */
#include "editor/ui/SFormFarbFlaeche.h"

#include "base/ui/Command.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The swatch: the shown colour over the whole area, nothing without one.
class TSwatch : public QWidget {
public:
    TSwatch(const TColorAreaPanelLogic& logic, QWidget* parent) : QWidget(parent), FLogic(logic) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // With no colour nothing is painted, so the frame's background shows through.
        if (const std::optional<TColor> color = FLogic.Color())
            QPainter(this).fillRect(rect(), ToQColor(*color));
    }

private:
    // Read live on each paint instead of holding a copied colour, so an update() is enough to show
    // a new value.
    const TColorAreaPanelLogic& FLogic;
};

QLabel* Label(QWidget* parent, const char* name, const QString& text, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
    // Value labels start empty; the minimum width keeps them from collapsing before the first
    // ShowColor.
    label->setMinimumWidth(24);
    label->adjustSize();
    return label;
}

} // namespace

TSFormFarbFlaeche::TSFormFarbFlaeche(TMulticaster* caster, QWidget* page)
    : TSubForm(page, QStringLiteral("TSFormFarbFlaeche"))
    , FLogic(caster, this)
{
    Label(this, "Label1", QStringLiteral("R:"), {96, 12});
    Label(this, "Label2", QStringLiteral("G:"), {96, 30});
    Label(this, "Label3", QStringLiteral("B:"), {96, 48});
    lblR = Label(this, "lblR", QString(), {114, 12});
    lblG = Label(this, "lblG", QString(), {114, 30});
    lblB = Label(this, "lblB", QString(), {114, 48});

    panFarbe = new QFrame(this);
    panFarbe->setObjectName(QStringLiteral("panFarbe"));
    panFarbe->setGeometry(6, 6, 73, 73);
    panFarbe->setFrameStyle(QFrame::Box | QFrame::Plain);
    panFarbe->setLineWidth(1);
    pbFarbe = new TSwatch(FLogic, panFarbe);
    pbFarbe->setObjectName(QStringLiteral("pbFarbe"));
    // The swatch box never changes size, so its inside is filled once.
    pbFarbe->setGeometry(panFarbe->contentsRect());

    BtnFarbeAendern = new QPushButton(QStringLiteral("Farbe ändern"), this);
    BtnFarbeAendern->setObjectName(QStringLiteral("BtnFarbeAendern"));
    BtnFarbeAendern->setGeometry(6, 84, 109, 25);
    connect(BtnFarbeAendern, &QPushButton::clicked, this, [this] {
        RunCommand([this] {
            // ChangeColor returning false means nothing changed, so the labels and swatch stay as
            // they are.
            if (FLogic.ChangeColor())
                ShowColor();
        });
    });

    FinishCreation();
}

void TSFormFarbFlaeche::SetElement(TFBElement* element)
{
    FLogic.SetElement(element);
    ShowColor();
}

void TSFormFarbFlaeche::ElementChanged(TFBPage*, TFBElement* element)
{
    if (FLogic.Concerns(element))
        SetElement(element);
}

void TSFormFarbFlaeche::ShowColor()
{
    for (QLabel* label : {lblR, lblG, lblB}) {
        // Component index 0, 1, 2 for R, G, B; adjustSize follows so longer numbers are not
        // clipped.
        label->setText(FLogic.ComponentText(label == lblR ? 0 : label == lblG ? 1 : 2));
        label->adjustSize();
    }
    pbFarbe->update();
}
