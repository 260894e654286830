#include "editor/ui/SplitterGrip.h"

#include "editor/ElementPanels.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

TGripSplitter::TGripSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    // The grip is five pixels deep; a thinner handle would cut it.
    setHandleWidth(std::max(handleWidth(), 6));
}

QSplitterHandle* TGripSplitter::createHandle()
{
    return new TGripSplitterHandle(orientation(), this);
}

void TGripSplitterHandle::paintEvent(QPaintEvent* event)
{
    // The grip replaces the style's own dots rather than adding to them.
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    const QRect grip = SplitterGripRect(orientation(), size());
    if (grip.isEmpty())
        return;
    // A raised inner edge: light on the top and left, dark on the bottom
    // and right.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(grip.topLeft(), grip.topRight());
    p.drawLine(grip.topLeft(), grip.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(grip.bottomLeft(), grip.bottomRight());
    p.drawLine(grip.topRight(), grip.bottomRight());
}
