/*
 * The red-eye dialog. A scroll view shows the picture at a zoom, draws an inverted brush outline,
 * and passes mouse, wheel, key and leave events to a TRedEyeViewState. It then carries out the
 * TRedEyeAction returned: painting the brush into its own copy of the picture, repainting changed
 * display areas, updating scroll ranges and scrolling. Around the view, the dialog offers a hand
 * tool and a brush tool, three brush sizes, OK and cancel. Picture() reads the view's copy, so
 * after OK the caller gets the painted picture. The view keeps tool and brush size when a new
 * picture replaces its state.
 */
#include "imaging/ui/DlgRoteAugen.h"

#include "base/Arith.h"
#include "base/ui/Command.h"
#include "imaging/RoteAugen.h"

#include <QButtonGroup>
#include <QCursor>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

// Warnings by default, so the qCDebug at OK stays silent unless this category is enabled.
Q_LOGGING_CATEGORY(lcRoteAugen, "lumarbo.imaging", QtWarningMsg)

// The layout in pixels at 96 dpi.
constexpr int DialogWidth = 625;
constexpr int DialogHeight = 445;
constexpr int Margin = 8;
constexpr int ToolSize = 36;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 25;
constexpr int IconSize = 24;
constexpr int ScrollStep = 20;

// The middle button and any other button map to Other.
TRedEyeButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return TRedEyeButton::Left;
    case Qt::RightButton:
        return TRedEyeButton::Right;
    case Qt::NoButton:
        return TRedEyeButton::None;
    default:
        return TRedEyeButton::Other;
    }
}

// Tool button pictures, drawn at the screen's pixel density.
QIcon DrawnIcon(qreal ratio, const std::function<void(QPainter&)>& draw)
{
    // Physical pixels are IconSize × ratio, e.g. 36 × 36 at ratio 1.5. The pixel ratio lets draw()
    // keep working in 24 × 24 logical coordinates.
    QPixmap pm(RoundHalfEven(IconSize * ratio), RoundHalfEven(IconSize * ratio));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

QIcon MoveIcon(qreal ratio)
{
    return DrawnIcon(ratio, [](QPainter& p) {
        // Four arrows from the centre: moving the picture around.
        QPainterPath path;
        // Each of the four turns adds an upward arrow head and a shaft, rotated by 90 × i degrees
        // about the icon's centre.
        const double c = IconSize / 2.0;
        for (int i = 0; i < 4; ++i) {
            QTransform t;
            t.translate(c, c);
            t.rotate(90 * i);
            QPolygonF head;
            head << QPointF(0, -10) << QPointF(-4, -5) << QPointF(4, -5);
            path.addPolygon(t.map(head));
            path.closeSubpath();
            path.addRect(t.mapRect(QRectF(-1, -6, 2, 6)));
        }
        p.fillPath(path, QColor(40, 40, 40));
    });
}

QIcon EyeIcon(qreal ratio)
{
    return DrawnIcon(ratio, [](QPainter& p) {
        QPainterPath eye;
        // Two quadratic curves between (2, 12) and (22, 12) form the eye's outline; a red iris and
        // a black pupil are drawn over it.
        eye.moveTo(2, 12);
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(Qt::white);
        p.drawPath(eye);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(12, 12), 2, 2);
    });
}

QIcon DotIcon(qreal ratio, double diameter)
{
    return DrawnIcon(ratio, [diameter](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        // The diameter is in logical pixels, so the three size buttons show dots of 5, 9 and 15.
        p.drawEllipse(QPointF(IconSize / 2.0, IconSize / 2.0), diameter / 2, diameter / 2);
    });
}

} // namespace

// ---------------------------------------------------------------------------
// TRedEyeScrollView

TRedEyeScrollView::TRedEyeScrollView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , FState(std::make_unique<TRedEyeViewState>(QSize()))
{
    // Strong focus lets the + and - keys reach keyPressEvent. Mouse tracking delivers moves with
    // no button held, so the brush outline follows the mouse.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole area it is asked to paint itself, so Qt skips clearing the
    // background.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(ScrollStep);
    verticalScrollBar()->setSingleStep(ScrollStep);
    // FState already exists from the initialiser list, with an empty size, so UpdateCursor can
    // read its tool.
    UpdateCursor();
}

void TRedEyeScrollView::SetPicture(const QImage& picture)
{
    // Any 32-bit layout the brush works on directly stays as it is (a
    // picture without alpha must not come back as one with it).
    const QImage::Format f = picture.format();
    // PaintRedEye reads each pixel as 32-bit 0xAARRGGBB. Other formats become ARGB32, while RGB32
    // stays as it is so that no alpha is added.
    FPicture = (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32)
                   ? picture
                   : picture.convertToFormat(QImage::Format_ARGB32);
    // The new state is built for the new size. Tool and brush size are copied over from the old
    // one, and everything else comes from a fresh state.
    const TRedEyeTool tool = FState->Tool();
    const int brush = FState->BrushSize();
    FState = std::make_unique<TRedEyeViewState>(FPicture.size());
    FState->SetTool(tool);
    FState->SetBrushSize(brush);
    FModified = false;
    // The scroll ranges follow the new display size before the view repaints.
    UpdateScrollBars();
    viewport()->update();
}

QPoint TRedEyeScrollView::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TRedEyeScrollView::SetTool(TRedEyeTool tool)
{
    // The old outline area is repainted after the tool change. When switching to the brush with
    // the mouse over the view, Move draws the outline at once instead of waiting for the next
    // mouse move.
    const QRect before = FState->Outline();
    FState->SetTool(tool);
    InvalidateDisplay(before);
    if (tool == TRedEyeTool::Brush) {
        const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
        if (viewport()->rect().contains(at))
            Move(at, false);
    }
    UpdateCursor();
}

void TRedEyeScrollView::SetBrushSize(int size)
{
    // Both the old and the new outline are repainted, since a size change alters the outline's
    // extent.
    const QRect before = FState->Outline();
    FState->SetBrushSize(size);
    InvalidateDisplay(before);
    InvalidateDisplay(FState->Outline());
}

void TRedEyeScrollView::UpdateCursor()
{
    // With the brush, the system cursor is hidden and the drawn outline stands in for it.
    if (FState->Tool() == TRedEyeTool::Brush)
        viewport()->setCursor(Qt::BlankCursor);
    else
        viewport()->setCursor(HandDragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void TRedEyeScrollView::UpdateScrollBars()
{
    const QSize display = FState->DisplaySize();
    const QSize client = viewport()->size();
    // Example: a display 900 wide in a client 500 wide scrolls from 0 to 400. A display narrower
    // than the client gets the range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, display.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, display.height() - client.height()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
}

TRedEyeMouse TRedEyeScrollView::Mouse(QPoint at) const
{
    return {at, ScrollPosition(), viewport()->size()};
}

// The rectangle is in display coordinates, and subtracting the scroll position turns it into
// viewport coordinates.
void TRedEyeScrollView::InvalidateDisplay(const QRect& display)
{
    if (display.isEmpty())
        return;
    // The pen's width and rounding around the outline.
    viewport()->update(display.translated(-ScrollPosition()).adjusted(-2, -2, 2, 2));
}

// The order matters. Scroll ranges are updated after a zoom but before setValue, because setValue
// clamps to the range, and the old range would cut off the new scroll.
void TRedEyeScrollView::Carry(const TRedEyeAction& action)
{
    if (action.Paint) {
        PaintRedEye(FPicture, FState->Brush(), action.PaintAt);
        FModified = true;
        // The painted square in picture pixels, using the same size / 2 offset as PaintRedEye.
        // floor and ceil cover partly covered display pixels: at zoom 1.5, PaintAt x 10 and size 5
        // give pixels 8 to 12 and display x 12 to ceil(19.5) = 20.
        const int d = FState->BrushSize() / 2;
        const double zoom = FState->Zoom();
        const QRect pixels(action.PaintAt.x() - d, action.PaintAt.y() - d, FState->BrushSize(),
                           FState->BrushSize());
        InvalidateDisplay(QRect(QPoint(int(std::floor(pixels.left() * zoom)),
                                       int(std::floor(pixels.top() * zoom))),
                                QPoint(int(std::ceil((pixels.right() + 1) * zoom)),
                                       int(std::ceil((pixels.bottom() + 1) * zoom)))));
    }
    if (action.OutlineMoved) {
        InvalidateDisplay(action.OldOutline);
        InvalidateDisplay(action.NewOutline);
    }
    if (action.Zoomed)
        UpdateScrollBars();
    if (action.SetScroll) {
        horizontalScrollBar()->setValue(action.Scroll.x());
        verticalScrollBar()->setValue(action.Scroll.y());
    }
    if (action.Zoomed) {
        // After a zoom the whole viewport is repainted, because every visible pixel has changed
        // scale.
        viewport()->update();
        // The outline comes back at the new scale where the mouse is.
        const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
        if (FState->Tool() == TRedEyeTool::Brush && viewport()->rect().contains(at))
            Carry(FState->MouseMove(Mouse(at), false));
    }
}

void TRedEyeScrollView::Press(QPoint at, TRedEyeButton button)
{
    // The hand cursor closes only while the left button drags with the hand tool. The cursor
    // changes before the state handles the press.
    HandDragging = FState->Tool() == TRedEyeTool::Hand && button == TRedEyeButton::Left;
    UpdateCursor();
    Carry(FState->MouseDown(Mouse(at), button));
}

void TRedEyeScrollView::Move(QPoint at, bool leftHeld)
{
    Carry(FState->MouseMove(Mouse(at), leftHeld));
}

void TRedEyeScrollView::Release(QPoint at, TRedEyeButton button)
{
    // The drag ends on any button release, before the state's action is carried out.
    HandDragging = false;
    UpdateCursor();
    Carry(FState->MouseUp(Mouse(at), button));
}

bool TRedEyeScrollView::WheelAt(QPoint at, int delta, bool ctrl)
{
    TRedEyeAction action;
    // The state decides whether it uses the wheel. When it does not, the caller falls back to
    // ordinary scrolling.
    if (!FState->Wheel(Mouse(at), delta, ctrl, action))
        return false;
    Carry(action);
    return true;
}

void TRedEyeScrollView::mousePressEvent(QMouseEvent* event)
{
    // The positions are in viewport coordinates, and Mouse() adds the scroll position and client
    // size for the state.
    RunCommand([&] { Press(event->position().toPoint(), ButtonOf(event->button())); });
}

void TRedEyeScrollView::mouseMoveEvent(QMouseEvent* event)
{
    // buttons() reports the buttons currently held, unlike button(), which is the one that
    // changed. A held left button makes a move a brush stroke or a drag.
    RunCommand([&] { Move(event->position().toPoint(), event->buttons() & Qt::LeftButton); });
}

void TRedEyeScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    RunCommand([&] { Release(event->position().toPoint(), ButtonOf(event->button())); });
}

void TRedEyeScrollView::wheelEvent(QWheelEvent* event)
{
    // Only the vertical wheel angle is passed on. A wheel the state does not use scrolls the view
    // as usual.
    if (WheelAt(event->position().toPoint(), event->angleDelta().y(),
                event->modifiers() & Qt::ControlModifier))
        event->accept();
    else
        QAbstractScrollArea::wheelEvent(event);
}

void TRedEyeScrollView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
        const QPoint middle(viewport()->width() / 2, viewport()->height() / 2);
        // The keys act as a Ctrl-wheel at the viewport's centre. + sends delta -1 and - sends +1,
        // which is the sign convention the state's Wheel uses for zooming.
        WheelAt(middle, key == Qt::Key_Plus ? -1 : 1, true);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool TRedEyeScrollView::viewportEvent(QEvent* event)
{
    // Leaving the viewport goes to the state, and its action is carried out like any other before
    // normal event handling.
    if (event->type() == QEvent::Leave)
        Carry(FState->Leave());
    return QAbstractScrollArea::viewportEvent(event);
}

void TRedEyeScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the client size, so they are recomputed after the base class has
    // resized the viewport.
    UpdateScrollBars();
}

void TRedEyeScrollView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    // Required by WA_OpaquePaintEvent: everything outside the picture gets the palette's dark
    // colour.
    p.fillRect(event->rect(), palette().color(QPalette::Dark));
    const QPoint scroll = ScrollPosition();
    const QSize display = FState->DisplaySize();
    const double zoom = FState->Zoom();
    // The part of the zoomed picture inside the viewport, in display coordinates. It is empty when
    // the scroll lies beyond the picture.
    const QRect visible = QRect(scroll, viewport()->size()) & QRect(QPoint(0, 0), display);
    if (!visible.isEmpty() && !FPicture.isNull()) {
        // The picture pixels under the visible part, from the scroll
        // position rounded down to a whole pixel.
        const int x0 = int(std::floor(visible.left() / zoom));
        const int y0 = int(std::floor(visible.top() / zoom));
        // Example: zoom 2, scroll x 15 and viewport width 100 give visible x 15 to 114. That means
        // picture columns 7 to 58 (exclusive) drawn at x -1, with the clip cutting off the
        // overhang.
        const int x1 = std::min(FPicture.width(), int(std::ceil((visible.right() + 1) / zoom)));
        const int y1 = std::min(FPicture.height(), int(std::ceil((visible.bottom() + 1) / zoom)));
        const QRect source(x0, y0, x1 - x0, y1 - y0);
        const QRectF target(x0 * zoom - scroll.x(), y0 * zoom - scroll.y(), source.width() * zoom,
                            source.height() * zoom);
        p.save();
        p.setClipRect(visible.translated(-scroll));
        // Nearest-neighbour scaling, so zoomed-in pixels stay sharp blocks for precise brushing.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, FPicture, source);
        p.restore();
    }
    const QRect outline = FState->Outline();
    if (!outline.isEmpty()) {
        // Inverted, so it shows on any colour.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        // The adjustment by -1 keeps the 1-pixel pen inside the outline, whose right and bottom
        // are exclusive.
        p.drawEllipse(outline.translated(-scroll).adjusted(0, 0, -1, -1));
    }
}

// ---------------------------------------------------------------------------
// TDlgRoteAugen

TDlgRoteAugen::TDlgRoteAugen(QWidget* parent)
    : QDialog(parent)
    , TLocalizerForm(this, QStringLiteral("TDlgRoteAugen"))
{
    setObjectName(QStringLiteral("DlgRoteAugen"));
    setWindowTitle(QStringLiteral("Bildnachbearbeitung"));
    // The same scale rule as the filter dialogs: at least 1, and 1.5 at 144 dpi.
    const double scale = std::max(1.0, logicalDpiX() / 96.0);
    const auto s = [scale](int v) { return RoundHalfEven(v * scale); };
    setFixedSize(s(DialogWidth), s(DialogHeight));
    const qreal ratio = devicePixelRatioF();

    ScrollBox = new TRedEyeScrollView(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));

    // The last argument is stored as the button's Tag. For the size buttons it is the brush size
    // (3, 5, 9) that BtnPinselClick passes on.
    BtnDrag = AddTool("BtnDrag", "Bild verschieben (Klick: vergrößern, Rechtsklick: verkleinern)",
                      MoveIcon(ratio), 0);
    BtnRedEye = AddTool("BtnRedEye", "Rote Augen übermalen", EyeIcon(ratio), 1);
    BtnPinsel1 = AddTool("BtnPinsel1", "Kleiner Pinsel", DotIcon(ratio, 5), 3);
    BtnPinsel3 = AddTool("BtnPinsel3", "Mittlerer Pinsel", DotIcon(ratio, 9), 5);
    BtnPinsel5 = AddTool("BtnPinsel5", "Großer Pinsel", DotIcon(ratio, 15), 9);
    // QButtonGroup is exclusive by default, so exactly one tool and one size button can be
    // checked.
    auto* tools = new QButtonGroup(this);
    tools->addButton(BtnDrag);
    tools->addButton(BtnRedEye);
    auto* sizes = new QButtonGroup(this);
    sizes->addButton(BtnPinsel1);
    sizes->addButton(BtnPinsel3);
    sizes->addButton(BtnPinsel5);
    BtnDrag->setChecked(true);
    BtnPinsel3->setChecked(true);

    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    BtnAbbrechen->setObjectName(QStringLiteral("BtnAbbrechen"));

    connect(BtnDrag, &QToolButton::clicked, this, [this] { BtnDragClick(); });
    connect(BtnRedEye, &QToolButton::clicked, this, [this] { BtnRedEyeClick(); });
    for (QToolButton* b : {BtnPinsel1, BtnPinsel3, BtnPinsel5})
        connect(b, &QToolButton::clicked, this, [this, b] { BtnPinselClick(b->property("Tag").toInt()); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // The tool buttons are stacked 4 pixels apart, with a further 16 pixels before the size
    // buttons.
    int y = s(Margin);
    for (QToolButton* b : {BtnDrag, BtnRedEye}) {
        b->setGeometry(s(Margin), y, s(ToolSize), s(ToolSize));
        y += s(ToolSize + 4);
    }
    y += s(16);
    for (QToolButton* b : {BtnPinsel1, BtnPinsel3, BtnPinsel5}) {
        b->setGeometry(s(Margin), y, s(ToolSize), s(ToolSize));
        y += s(ToolSize + 4);
    }
    // The view lies right of the tool column, reaches the right margin, and ends one margin above
    // the buttons.
    const int left = s(2 * Margin + ToolSize);
    const int buttonsY = s(DialogHeight - Margin - ButtonHeight);
    ScrollBox->setGeometry(left, s(Margin), s(DialogWidth - Margin) - left,
                           buttonsY - s(2 * Margin));
    BtnAbbrechen->setGeometry(s(DialogWidth - Margin - ButtonWidth), buttonsY, s(ButtonWidth),
                              s(ButtonHeight));
    // OK sits left of cancel with a one-margin gap: 625 - 16 - 180 = 429 at scale 1.
    BtnOK->setGeometry(s(DialogWidth - 2 * Margin - 2 * ButtonWidth), buttonsY, s(ButtonWidth),
                       s(ButtonHeight));

    // Runs after every widget exists and has its object name.
    InitLocalizer();
}

QToolButton* TDlgRoteAugen::AddTool(const char* name, const char* hint, const QIcon& icon, int tag)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(icon);
    b->setIconSize(QSize(IconSize, IconSize));
    b->setCheckable(true);
    b->setAutoRaise(true);
    // Read back by BtnPinselClick's connection and its loop.
    b->setProperty("Tag", tag);
    return b;
}

void TDlgRoteAugen::SetPicture(const QImage& bitmap)
{
    ScrollBox->SetPicture(bitmap);
}

const QImage& TDlgRoteAugen::Picture() const
{
    // A reference into the view's copy, valid while the dialog lives and until the next
    // SetPicture.
    return ScrollBox->Picture();
}

void TDlgRoteAugen::BtnOKClick()
{
    qCDebug(lcRoteAugen) << "TDlgRoteAugen.BtnOKClick";
    accept();
}

void TDlgRoteAugen::BtnDragClick()
{
    // Checking here means a direct call, not only a click, also updates the button.
    BtnDrag->setChecked(true);
    ScrollBox->SetTool(TRedEyeTool::Hand);
}

void TDlgRoteAugen::BtnRedEyeClick()
{
    BtnRedEye->setChecked(true);
    ScrollBox->SetTool(TRedEyeTool::Brush);
}

void TDlgRoteAugen::BtnPinselClick(int size)
{
    // Checks the size button whose Tag equals size, so a direct call keeps the buttons in line
    // with the brush.
    for (QToolButton* b : {BtnPinsel1, BtnPinsel3, BtnPinsel5})
        if (b->property("Tag").toInt() == size)
            b->setChecked(true);
    ScrollBox->SetBrushSize(size);
}
