/*
 * Provides the dialog that sets how far the meeting edge of a borderless spread lies from the
 * fold. A drawn picture explains the task. The two arrow buttons step a TFoldShift, and the
 * calibration button turns a measured number into a shift. Every change, by button, SetShift or
 * calibration, ends in UpdateShift, which rewrites the label and enables each arrow only while the
 * fold shift can still step that way. The two label formats are registered for translation and
 * re-read after each translation.
 */
#include "printing/ui/DruckpositionKnickDlg.h"

#include "base/ui/Command.h"
#include "printing/CalibrationRun.h"
#include "printing/PrinterSupport.h"
#include "printing/ui/Kalibrierung.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTransform>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kClass = QStringLiteral("TDruckpositionKnickDlg");
// Both formats go through Tr before Fold.Label gets them, and RegisterTexts registers them with
// the localizer.
const QString kLeft = QStringLiteral("%.1f mm nach links");
const QString kRight = QStringLiteral("%.1f mm nach rechts");

// A filled arrow pointing left (or right) in the box.
QPainterPath ArrowPath(QRectF box, bool left)
{
    const qreal midY = box.center().y();
    // The head takes 45% of the width and the shaft 44% of the height. For the icon's box
    // (2,5,20,14) the tip is at (2,12), the head's back at x 11, and the shaft spans y 8.92 to
    // 15.08 out to x 22.
    const qreal head = box.width() * 0.45;
    const qreal shaft = box.height() * 0.22;
    QPainterPath p;
    p.moveTo(box.left(), midY);
    p.lineTo(box.left() + head, box.top());
    p.lineTo(box.left() + head, midY - shaft);
    p.lineTo(box.right(), midY - shaft);
    p.lineTo(box.right(), midY + shaft);
    p.lineTo(box.left() + head, midY + shaft);
    p.lineTo(box.left() + head, box.bottom());
    p.closeSubpath();
    if (left)
        return p;
    // Mirrored about the box's vertical centre line.
    const qreal cx = box.center().x();
    // The matrix maps x to 2·cx − x: for the icon box cx is 12, so the tip at x 2 moves to x 22.
    return QTransform(-1, 0, 0, 1, 2 * cx, 0).map(p);
}

// Drawn at the screen's pixel ratio so that the arrow stays sharp on
// high-density screens.
QIcon ArrowIcon(bool left, qreal ratio)
{
    const QSize size(24, 24);
    // The pixmap has device pixels (48×48 at ratio 2), while setDevicePixelRatio keeps the
    // painter's coordinates at 24×24.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined contents, so it is cleared before the arrow is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x50, 0xa0));
    p.drawPath(ArrowPath(QRectF(2, 5, 20, 14), left));
    return QIcon(pixmap);
}

// Two pictures meeting at the fold of an opened book, the meeting edge
// beside the fold and arrows showing which way it may be moved.
class TFoldPicture : public QWidget {
public:
    explicit TFoldPicture(QWidget* parent) : QWidget(parent) { setMinimumSize(300, 150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The larger bottom margin leaves room for the arrows drawn 8 px below the sheet and 18 px
        // high.
        const QRectF area = QRectF(rect()).adjusted(20, 10, -20, -34);
        const qreal foldX = area.center().x();
        // The edge sits 4% of the width left of the fold so the picture shows the two apart. At
        // the minimum width of 300 the area is 260 wide, so the edge is 10.4 px left of the fold.
        const qreal edgeX = foldX - area.width() * 0.04;
        // The sheet.
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(Qt::white);
        p.drawRect(area);
        // Left picture: sky over land; right picture: a warm evening.
        const QRectF left(area.left() + 12, area.top() + 12, edgeX - area.left() - 12,
                          area.height() - 24);
        // The right picture starts at the edge, not the fold, so the two pictures meet where the
        // edge is drawn.
        const QRectF right(edgeX, area.top() + 12, area.right() - 12 - edgeX, area.height() - 24);
        QLinearGradient sky(left.topLeft(), left.bottomLeft());
        sky.setColorAt(0, QColor(0x7a, 0xb6, 0xe8));
        sky.setColorAt(0.65, QColor(0xd8, 0xea, 0xf8));
        // Stops 0.65 and 0.66 lie so close that the horizon shows as a hard line.
        sky.setColorAt(0.66, QColor(0x5f, 0x9e, 0x4a));
        sky.setColorAt(1, QColor(0x3c, 0x72, 0x30));
        p.setPen(Qt::NoPen);
        p.fillRect(left, sky);
        QLinearGradient dusk(right.topLeft(), right.bottomLeft());
        dusk.setColorAt(0, QColor(0xf2, 0xa0, 0x50));
        dusk.setColorAt(0.6, QColor(0xf8, 0xd8, 0x90));
        dusk.setColorAt(0.61, QColor(0x8a, 0x62, 0x3a));
        dusk.setColorAt(1, QColor(0x5a, 0x3e, 0x24));
        p.fillRect(right, dusk);
        // The fold, dashed, through the whole sheet.
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5, Qt::DashLine));
        p.drawLine(QPointF(foldX, area.top() - 4), QPointF(foldX, area.bottom() + 4));
        // Arrows below: the edge moves left or right.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x50, 0xa0));
        const qreal y = area.bottom() + 8;
        // The arrows lie on either side of the edge, 6 px from it, because the edge is what moves.
        p.drawPath(ArrowPath(QRectF(edgeX - 46, y, 40, 18), true));
        p.drawPath(ArrowPath(QRectF(edgeX + 6, y, 40, 18), false));
    }
};

} // namespace

TDruckpositionKnickDlg::TDruckpositionKnickDlg(QWidget* parent)
    : QDialog(parent), TLocalizerForm(this, kClass)
{
    setObjectName(QStringLiteral("DruckpositionKnickDlg"));
    setWindowTitle(QStringLiteral("Bilder-Sto\u00dfkante"));

    lblErklaerung = new QLabel(
        QStringLiteral("Das gew\u00e4hlte Format wird mit \"Randlos-Einstellung\" gedruckt. Drucken Sie "
                       "zuerst einen einzelnen Bogen um festzustellen, ob sich die Sto\u00dfkante beider "
                       "Bilder mit der Faltung deckt. Wenn nicht, betrachten Sie den Ausdruck wie "
                       "gezeigt und verschieben Sie die Kante."),
        this);
    lblErklaerung->setObjectName(QStringLiteral("lblErklaerung"));
    lblErklaerung->setWordWrap(true);
    imgStosskante = new TFoldPicture(this);
    imgStosskante->setObjectName(QStringLiteral("imgStosskante"));
    lblStosskante = new QLabel(QStringLiteral("Sto\u00dfkante verschieben"), this);
    lblStosskante->setObjectName(QStringLiteral("lblStosskante"));
    lblStosskante->setAlignment(Qt::AlignCenter);

    // The icons are drawn once, at the ratio the dialog has when it is constructed.
    const qreal ratio = devicePixelRatioF();
    BtnNachLinks = new QToolButton(this);
    BtnNachLinks->setObjectName(QStringLiteral("BtnNachLinks"));
    BtnNachLinks->setAutoRaise(true);
    BtnNachLinks->setIcon(ArrowIcon(true, ratio));
    BtnNachLinks->setIconSize(QSize(24, 24));
    BtnNachRechts = new QToolButton(this);
    BtnNachRechts->setObjectName(QStringLiteral("BtnNachRechts"));
    BtnNachRechts->setAutoRaise(true);
    BtnNachRechts->setIcon(ArrowIcon(false, ratio));
    BtnNachRechts->setIconSize(QSize(24, 24));
    lblVerschiebung = new QLabel(this);
    lblVerschiebung->setObjectName(QStringLiteral("lblVerschiebung"));
    lblVerschiebung->setAlignment(Qt::AlignCenter);
    lblVerschiebung->setMinimumWidth(160);
    BtnNachLinks->setAccessibleName(QStringLiteral("Nach links"));
    BtnNachRechts->setAccessibleName(QStringLiteral("Nach rechts"));

    BtnJustage = new QPushButton(QStringLiteral("Automatische Druckerjustage"), this);
    BtnJustage->setObjectName(QStringLiteral("BtnJustage"));
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    BtnAbbrechen->setObjectName(QStringLiteral("BtnAbbrechen"));

    connect(BtnNachLinks, &QToolButton::clicked, this, [this] {
        Fold.StepLeft();
        UpdateShift();
    });
    connect(BtnNachRechts, &QToolButton::clicked, this, [this] {
        Fold.StepRight();
        UpdateShift();
    });
    connect(BtnJustage, &QPushButton::clicked, this,
            [this] { RunCommand([this] { BtnJustageClick(); }); });
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    auto* shiftRow = new QHBoxLayout;
    shiftRow->addStretch();
    shiftRow->addWidget(BtnNachLinks);
    shiftRow->addWidget(lblVerschiebung);
    shiftRow->addWidget(BtnNachRechts);
    shiftRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnJustage);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnAbbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblErklaerung);
    layout->addWidget(imgStosskante, 1);
    layout->addWidget(lblStosskante);
    layout->addLayout(shiftRow);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFixedSize(462, 410);

    // Without printer support, Support stays null and BtnJustageClick returns at once.
    if (HasPrinterSupport())
        Support = &PrinterSupport();
    // Support is dereferenced only when the lambda runs, and BtnJustageClick checks it first.
    Calibrate = [this](QWidget* owner) { return RunKalibrierung(owner, *Support); };

    InitLocalizer();
}

void TDruckpositionKnickDlg::SetShift(float shift)
{
    // Fold applies its limits first, so the label and the arrows show the value actually kept.
    Fold.SetShift(shift);
    UpdateShift();
}

void TDruckpositionKnickDlg::UpdateShift()
{
    lblVerschiebung->setText(Fold.Label(Tr(kLeft), Tr(kRight)));
    // At a limit the arrow for that direction is disabled, so clicks cannot push past it.
    BtnNachLinks->setEnabled(Fold.CanStepLeft());
    BtnNachRechts->setEnabled(Fold.CanStepRight());
}

void TDruckpositionKnickDlg::BtnJustageClick()
{
    if (!Calibrate || !Support)
        return;
    // With this dialog as the calibration's owner. An empty result, a cancelled calibration,
    // leaves the shift as it was.
    if (const std::optional<int> number =
            CalibrateWithPrinterRestored(*Support, [this] { return Calibrate(this); }))
        SetShift(ShiftForCalibrationNumber(*number));
}

void TDruckpositionKnickDlg::RegisterTexts()
{
    // Both formats are registered under this form's class so that Tr can find their translations.
    for (const QString& t : {kLeft, kRight})
        Localizer().RegisterFormText(FormClass(), t);
}

void TDruckpositionKnickDlg::AfterTranslate()
{
    // The label is built from translated formats, so it must be rebuilt after a language change.
    UpdateShift();
}

void TDruckpositionKnickDlg::showEvent(QShowEvent* event)
{
    // Centred over the owner's top-level window each time it is shown, before the base class
    // handles the event.
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
