/*
 * Draws the panel button pictures with QPainter paths at whatever size Qt asks for. PanelGlyph
 * wraps a TGlyphEngine in a QIcon. Qt calls the engine's paint or scaledPixmap, and paint picks
 * one of three drawing functions by the glyph. Each drawing function takes its coordinates as
 * fractions of the target rectangle's width. The engine holds nothing but the glyph, so clone only
 * copies that value.
 */
#include "editor/ui/PanelGlyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

void DrawTurn(QPainter& p, const QRectF& r, bool left)
{
    // A three-quarter arc ending in an arrow head, mirrored for the left turn.
    p.save();
    // Translating by twice the centre x and then scaling x by -1 maps each x to 2·cx − x, a mirror
    // about the rect's vertical centre line; for a 32-wide rect at 0, x = 4 becomes 28.
    if (left) {
        p.translate(r.center().x() * 2, 0);
        p.scale(-1, 1);
    }
    const qreal w = r.width();
    // The arc is inset by 18% of the width on each side, which leaves room for the pen and the
    // head; at 32 pixels it is 20.48 wide with a 3.2-pixel pen.
    const QRectF arc = r.adjusted(w * 0.18, w * 0.18, -w * 0.18, -w * 0.18);
    QPen pen(QColor(40, 80, 160), w * 0.1, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree, counter-clockwise; a negative span runs clockwise,
    // so 150 − 270 ends at −120, which is 240.
    p.drawArc(arc, 150 * 16, -270 * 16);
    // The arc ends at 240 degrees (lower left); the head points on
    // clockwise along the arc.
    const QPointF end(arc.center().x() + arc.width() / 2 * std::cos(M_PI * 240 / 180),
                      arc.center().y() - arc.height() / 2 * std::sin(M_PI * 240 / 180));
    // The triangle's corners are offsets from the arc's end point, as fractions of the width, so
    // the head scales with the icon.
    QPainterPath head;
    head.moveTo(end + QPointF(-w * 0.16, -w * 0.02));
    head.lineTo(end + QPointF(w * 0.12, -w * 0.12));
    head.lineTo(end + QPointF(w * 0.02, w * 0.16));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 80, 160));
    p.drawPath(head);
    p.restore();
}

void DrawFilter(QPainter& p, const QRectF& r)
{
    // A funnel over three colour drops.
    const qreal w = r.width();
    QPainterPath funnel;
    // Both x and y offsets are fractions of the width, so the shape keeps its proportions only in
    // a square rect, which is what the icon engine is normally given.
    funnel.moveTo(r.left() + w * 0.1, r.top() + w * 0.12);
    funnel.lineTo(r.right() - w * 0.1, r.top() + w * 0.12);
    funnel.lineTo(r.left() + w * 0.58, r.top() + w * 0.5);
    funnel.lineTo(r.left() + w * 0.58, r.top() + w * 0.75);
    funnel.lineTo(r.left() + w * 0.42, r.top() + w * 0.82);
    funnel.lineTo(r.left() + w * 0.42, r.top() + w * 0.5);
    funnel.closeSubpath();
    p.setPen(QPen(QColor(60, 60, 60), w * 0.05));
    p.setBrush(QColor(230, 230, 230));
    p.drawPath(funnel);
    const QColor drops[] = {QColor(220, 40, 40), QColor(40, 170, 60), QColor(40, 80, 200)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(drops[i]);
        // The three drops sit at 22%, 50% and 78% of the width across the funnel's rim, each with
        // a radius of 8%.
        p.drawEllipse(QPointF(r.left() + w * (0.22 + 0.28 * i), r.top() + w * 0.27), w * 0.08, w * 0.08);
    }
}

void DrawMagnifier(QPainter& p, const QRectF& r)
{
    const qreal w = r.width();
    p.setPen(QPen(QColor(60, 60, 60), w * 0.16, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, so the lens's filled circle covers the handle's inner
    // end.
    p.drawLine(QPointF(r.left() + w * 0.62, r.top() + w * 0.62), QPointF(r.right() - w * 0.1, r.bottom() - w * 0.1));
    p.setPen(QPen(QColor(60, 60, 60), w * 0.1));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(QRectF(r.left() + w * 0.08, r.top() + w * 0.08, w * 0.56, w * 0.56));
}

class TGlyphEngine : public QIconEngine {
public:
    explicit TGlyphEngine(TPanelGlyph glyph) : FGlyph(glyph) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // save and restore wrap every drawing function, so their pens, brushes, opacity and
        // transforms never leak into the caller's painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        const QRectF r(rect);
        switch (FGlyph) {
        case TPanelGlyph::TurnLeft: DrawTurn(*painter, r, true); break;
        case TPanelGlyph::TurnRight: DrawTurn(*painter, r, false); break;
        case TPanelGlyph::Filter: DrawFilter(*painter, r); break;
        case TPanelGlyph::Magnifier: DrawMagnifier(*painter, r); break;
        }
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap is allocated in device pixels and then tagged with the ratio, so its logical
        // size stays the requested one; 32×32 at scale 2 becomes a 64×64 pixmap with ratio 2.
        QPixmap pm(size * scale);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            paint(&p, QRect(QPoint(0, 0), pm.size()), mode, state);
        }
        pm.setDevicePixelRatio(scale);
        return pm;
    }
    QIconEngine* clone() const override { return new TGlyphEngine(FGlyph); }

private:
    TPanelGlyph FGlyph;
};

} // namespace

QIcon PanelGlyph(TPanelGlyph glyph)
{
    // QIcon takes ownership of the engine.
    return QIcon(new TGlyphEngine(glyph));
}
