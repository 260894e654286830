#include "editor/ui/SplitterGrip.h"

#include "editor/ElementPanels.h"

#include <QPainter>

QSplitterHandle* TGripSplitter::createHandle()
{
    return new TGripSplitterHandle(orientation(), this);
}

void TGripSplitterHandle::paintEvent(QPaintEvent* event)
{
    QSplitterHandle::paintEvent(event);
    const QRect grip = SplitterGripRect(orientation(), size());
    if (grip.isEmpty())
        return;
    QPainter p(this);
    // A raised inner edge: light on the top and left, dark on the bottom
    // and right.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(grip.topLeft(), grip.topRight());
    p.drawLine(grip.topLeft(), grip.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(grip.bottomLeft(), grip.bottomRight());
    p.drawLine(grip.topRight(), grip.bottomRight());
}
