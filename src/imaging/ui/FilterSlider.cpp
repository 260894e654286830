/*
 * Draws and drives a slider whose numbers come from TFilterSliderModel: the model holds position
 * and mode, turns mouse x and keys into positions, and places the thumb and ticks. The widget
 * forwards mouse, key and edit input to the model. Whenever the model reports a change, it syncs
 * the edit text, repaints and calls Changed, which either calls OnChange at once or restarts a
 * single-shot timer. The track ends left of the edit, so PlaceEdit must have run before TrackRight
 * gives a usable value.
 */
#include "imaging/ui/FilterSlider.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QValidator>
#include <qdrawutil.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Groove and thumb geometry in widget pixels; the knob is GrooveTop + GrooveHeight + 4 = 12 pixels
// tall from y=1, so it stands out past the groove at top and bottom.
constexpr int GrooveTop = 4;
constexpr int GrooveHeight = 4;
constexpr int ThumbWidth = 6;
constexpr int EditGap = 12; // between the edit and the right edge

// Lets through only what the slider's model accepts, also when pasted.
class TCharValidator : public QValidator {
public:
    TCharValidator(const TFilterSliderModel& model, QObject* parent)
        : QValidator(parent)
        , Model(model)
    {
    }
    // A single refused character makes the whole input Invalid, so a paste containing one stray
    // character is rejected as a whole.
    State validate(QString& input, int&) const override
    {
        for (QChar c : input)
            if (!Model.AcceptsChar(c))
                return Invalid;
        return Acceptable;
    }

private:
    const TFilterSliderModel& Model;
};

} // namespace

TFilterSlider::TFilterSlider(QWidget* parent)
    : QWidget(parent)
    , Model(smLinear, QLocale().decimalPoint().isEmpty() ? QChar(u'.') : QLocale().decimalPoint().at(0))
{
    setFocusPolicy(Qt::StrongFocus);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("Edit"));
    // The validator is parented to the edit, so it is deleted with it.
    FEdit->setValidator(new TCharValidator(Model, FEdit));
    FEdit->setAlignment(Qt::AlignRight);
    FEdit->installEventFilter(this);
    // textEdited fires only for user edits, not for setText, so the rewrite below does not call
    // this handler again. A null Rewrite means the typed text is left as it is.
    connect(FEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const TFilterSliderModel::TEditResult r = Model.EditChanged(text);
        if (!r.Rewrite.isNull())
            FEdit->setText(r.Rewrite);
        if (r.Changed) {
            update();
            Changed();
        }
    });
    // Single-shot and restarted by every Changed call, so OnChange runs once, FChangeDelay ms
    // after the last change.
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, [this] {
        if (OnChange)
            OnChange();
    });
    // The edit is placed at a fixed starting size, so TrackRight has a real edit position before
    // the first layout.
    SyncEditText();
    resize(300, 40);
    PlaceEdit();
}

QSize TFilterSlider::sizeHint() const
{
    return QSize(300, fontMetrics().height() + 10);
}

int TFilterSlider::EditWidth() const
{
    // Wide enough for the sample text "10,00" in the current font, plus 10 pixels.
    return fontMetrics().horizontalAdvance(QStringLiteral("10,00")) + 10;
}

int TFilterSlider::TrackLeft() const
{
    return TFilterSliderModel::TrackLeft();
}

int TFilterSlider::TrackRight() const
{
    // The right track end depends on the edit's x, so it only moves when PlaceEdit moves the edit.
    return TFilterSliderModel::TrackRight(FEdit->x());
}

void TFilterSlider::PlaceEdit()
{
    const int w = EditWidth();
    const int h = std::min(FEdit->sizeHint().height(), height());
    // Example: width 300, EditGap 12 and an edit 50 wide put the edit at x = 238.
    FEdit->setGeometry(width() - EditGap - w, 0, w, h);
}

void TFilterSlider::SyncEditText()
{
    const QString text = Model.Text();
    // setText moves the cursor to the end, so equal text is skipped to leave a typing user's
    // cursor alone.
    if (FEdit->text() != text)
        FEdit->setText(text);
}

void TFilterSlider::Changed()
{
    // A delay of zero or less reports at once and stops the timer, so an older pending report
    // cannot fire afterwards.
    if (FChangeDelay <= 0) {
        Timer.stop();
        if (OnChange)
            OnChange();
        return;
    }
    Timer.start(FChangeDelay);
}

void TFilterSlider::SetPosition(double position)
{
    const bool changed = Model.SetPosition(position);
    // Synced even when the value stays, so edit text the model did not take is replaced by the
    // current value.
    SyncEditText();
    if (changed) {
        update();
        Changed();
    }
}

void TFilterSlider::SetSliderMode(TSliderMode mode)
{
    const double before = Model.Position();
    Model.SetMode(mode);
    SyncEditText();
    // Always redrawn; the change is reported only if switching the mode moved the position.
    update();
    if (Model.Position() != before)
        Changed();
}

void TFilterSlider::FollowMouse(int x)
{
    SetPosition(Model.PositionAt(x, TrackLeft(), TrackRight()));
}

void TFilterSlider::keyPressEvent(QKeyEvent* event)
{
    TSliderKey key;
    switch (event->key()) {
    // Left and Up step down while Right and Down step up.
    case Qt::Key_Left:
    case Qt::Key_Up:
        key = TSliderKey::SmallDown;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        key = TSliderKey::SmallUp;
        break;
    case Qt::Key_PageUp:
        key = TSliderKey::BigDown;
        break;
    case Qt::Key_PageDown:
        key = TSliderKey::BigUp;
        break;
    case Qt::Key_Home:
        key = TSliderKey::Minimum;
        break;
    case Qt::Key_End:
        key = TSliderKey::Maximum;
        break;
    case Qt::Key_R:
        key = TSliderKey::Reset;
        break;
    default:
        // Unmapped keys go to QWidget, which ignores them so they propagate to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    if (Model.ApplyKey(key)) {
        SyncEditText();
        update();
        Changed();
    }
    // Mapped keys are accepted even when the model makes no change (already at an end), so they
    // never reach the parent.
    event->accept();
}

void TFilterSlider::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken for any button, so keys work after any click.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const int x = event->position().toPoint().x();
    // Clicks more than a thumb width right of the track end (towards the edit) start no drag.
    if (x > TrackRight() + ThumbWidth)
        return;
    Dragging = true;
    // On the thumb the value stays until the mouse moves; elsewhere the
    // thumb jumps under the mouse.
    const int thumb = Model.ThumbCenter(TrackLeft(), TrackRight());
    // With ThumbWidth 6, a click within 3 pixels of the thumb centre leaves the value alone.
    if (std::abs(x - thumb) > ThumbWidth / 2)
        FollowMouse(x);
}

void TFilterSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (Dragging)
        FollowMouse(event->position().toPoint().x());
}

void TFilterSlider::mouseReleaseEvent(QMouseEvent*)
{
    // Any button's release ends the drag.
    Dragging = false;
}

void TFilterSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceEdit();
}

void TFilterSlider::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font changes EditWidth and sizeHint, so the edit is placed again and the layout is
    // told.
    if (event->type() == QEvent::FontChange) {
        PlaceEdit();
        updateGeometry();
    }
}

bool TFilterSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Enter confirms the typed value and goes back to the slider;
            // it must not reach the dialog's default button.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                setFocus(Qt::OtherFocusReason);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // On leaving the edit, text that the model did not accept is replaced by the current
            // value.
            SyncEditText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFilterSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const int left = TrackLeft();
    const int right = TrackRight();
    // When the edit leaves no room for a track, nothing at all is drawn.
    if (right <= left)
        return;
    const int bottom = height() - 3;

    // The groove, filled from the middle (the neutral value) to the thumb.
    const QRect groove(left, GrooveTop, right - left + 1, GrooveHeight);
    qDrawShadePanel(&p, groove, pal, true, 1);
    const int thumb = Model.ThumbCenter(left, right);
    // With left 10 and right 210 the middle is 110; a thumb at 60 fills x 60 to 110, a thumb at
    // 170 fills 110 to 170.
    const int middle = left + (right - left) / 2;
    const QRect fill = QRect(QPoint(std::min(middle, thumb), GrooveTop + 1),
                             QPoint(std::max(middle, thumb), GrooveTop + GrooveHeight - 2));
    p.fillRect(fill, pal.color(QPalette::Highlight));

    // Ticks below the groove.
    const int tickTop = GrooveTop + GrooveHeight + 2;
    // Full ticks are at least 2 pixels long, half ticks half of that.
    const int full = std::max(bottom - tickTop, 2);
    p.setPen(pal.color(QPalette::WindowText));
    for (const TSliderTick& t : Model.Ticks(left, right))
        p.drawLine(t.X, tickTop, t.X, tickTop + (t.Full ? full : full / 2));

    // The thumb over the groove.
    const QRect knob(thumb - ThumbWidth / 2, 1, ThumbWidth, GrooveTop + GrooveHeight + 4);
    const QBrush highlight(pal.color(QPalette::Highlight));
    qDrawShadePanel(&p, knob, pal, false, 1, &highlight);

    // Drawn by hand: some styles show focus frames only after the
    // keyboard moved the focus, but a clicked slider takes keys as well.
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The focus frame extends 4 pixels beyond each track end.
        p.drawRect(QRect(left - 4, 0, right - left + 8, height() - 1));
    }
}
