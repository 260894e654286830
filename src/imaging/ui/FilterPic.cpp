/*
 * Shows one preview picture centred in a sunken panel over a background colour. SetPicture asks
 * MakeFilterPreview for a picture sized in device pixels, tags it with the screen's pixel ratio
 * and hands it to SetImage, which stores it and schedules a repaint. paintEvent fills the inside
 * with Background and centres the picture by its logical size.
 */
#include "imaging/ui/FilterPic.h"

#include "base/Arith.h"
#include "imaging/RetouchDialogs.h"

#include <QPainter>

TFilterPic::TFilterPic(QWidget* parent)
    : QFrame(parent)
    , Background(palette().color(QPalette::Window))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void TFilterPic::SetPicture(const QImage& bitmap, int angle)
{
    const qreal ratio = devicePixelRatioF();
    const QSize inside = contentsRect().size();
    // For an inside of 200×150 at ratio 1.5 the preview box is 300×225 device pixels; the ratio
    // set below makes it paint as 200×150 logical pixels again.
    const QSize box(RoundHalfEven(inside.width() * ratio), RoundHalfEven(inside.height() * ratio));
    QImage preview = MakeFilterPreview(bitmap, angle, box);
    preview.setDevicePixelRatio(ratio);
    SetImage(preview);
}

QImage TFilterPic::GetCopy() const
{
    // copy() detaches the result, so filtering it leaves the shown picture untouched.
    return FImage.copy();
}

void TFilterPic::SetImage(const QImage& bitmap)
{
    FImage = bitmap;
    update();
}

void TFilterPic::SetBackground(const QColor& colour)
{
    Background = colour;
    update();
}

void TFilterPic::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect inside = contentsRect();
    p.fillRect(inside, Background);
    if (FImage.isNull())
        return;
    // A picture larger than the inside gets a negative offset and overhangs equally on both sides.
    const QSizeF shown = FImage.deviceIndependentSize();
    const QPointF at(inside.x() + (inside.width() - shown.width()) / 2,
                     inside.y() + (inside.height() - shown.height()) / 2);
    p.drawImage(at, FImage);
}
