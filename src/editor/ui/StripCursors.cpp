/*
 * Draws the page strip's two drag cursors on the tracker's blank cursor pixmap: first the page or
 * picture, then the arrow on top. Any other id gives a null pixmap, which StripCursor turns into
 * Qt's arrow cursor.
 */
#include "editor/ui/StripCursors.h"

#include "editor/PageStripModel.h"
#include "editor/ui/TrackerCursors.h"

#include <QPainter>
#include <QPolygonF>


namespace {

void DrawArrow(QPainter& p)
{
    // The tip is at (1, 1), the same point that StripCursor passes as the hot spot. The white rim
    // keeps the black arrow visible on dark backgrounds.
    const QPolygonF arrow {{1, 1}, {1, 17}, {5, 13}, {8, 20}, {11, 19}, {8, 12}, {13, 12}};
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
}

// A page with a folded corner below right of the arrow.
void DrawPage(QPainter& p)
{
    const QPolygonF page {{15, 14}, {25, 14}, {29, 18}, {29, 30}, {15, 30}};
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.drawPolyline(QPolygonF {{25, 14}, {25, 18}, {29, 18}});
}

// A small landscape photo: sky, a hill and the sun.
void DrawPicture(QPainter& p)
{
    const QRectF box(13, 16, 17, 13);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(QColor(120, 180, 235));
    p.drawRect(box);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 150, 60));
    p.drawPolygon(QPolygonF {{13.6, 28.4}, {19, 22}, {23, 25}, {26, 23}, {29.4, 28.4}});
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QPointF(25.5, 19.5), 1.8, 1.8);
}

} // namespace

QPixmap StripCursorPixmap(int cursorId, qreal devicePixelRatio)
{
    if (cursorId != crStripView && cursorId != crStripPicture)
        return QPixmap();
    QPixmap pixmap = BlankCursorPixmap(devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (cursorId == crStripView)
        DrawPage(p);
    else
        DrawPicture(p);
    // Drawn last so the arrow lies over the page or picture it carries.
    DrawArrow(p);
    return pixmap;
}

QCursor StripCursor(int cursorId, qreal devicePixelRatio)
{
    const QPixmap pixmap = StripCursorPixmap(cursorId, devicePixelRatio);
    if (pixmap.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(pixmap, 1, 1);
}
