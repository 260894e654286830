#pragma once

#include "imaging/FilterSliderModel.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QLineEdit;

// The slider of the retouch dialogs: a track with ticks and a thumb, and a
// small edit at its right end that shows the value and takes typed ones.
// Keys on the slider: Left/Up and Right/Down step by the small step, Page
// Up/Down by the big one, Home and End go to the ends, R to the reset
// value. Changes are reported through OnChange after ChangeDelay
// milliseconds (every change restarts the wait), so dragging the thumb
// refilters a preview only when the mouse rests.
class TFilterSlider : public QWidget {
    Q_OBJECT
public:
    explicit TFilterSlider(QWidget* parent = nullptr);

    double Position() const { return Model.Position(); }
    // Clamped; the edit follows, a changed value is redrawn and reported.
    void SetPosition(double position);
    TSliderMode SliderMode() const { return Model.Mode(); }
    void SetSliderMode(TSliderMode mode);
    int ChangeDelay() const { return FChangeDelay; }
    void SetChangeDelay(int ms) { FChangeDelay = ms; }

    std::function<void()> OnChange;

    QLineEdit* Edit() const { return FEdit; }
    const TFilterSliderModel& SliderModel() const { return Model; }
    // Track ends in widget coordinates.
    int TrackLeft() const;
    int TrackRight() const;
    // Whether a change waits for its delay to run out.
    bool ChangePending() const { return Timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();
    void SyncEditText();
    void PlaceEdit();
    void FollowMouse(int x);
    int EditWidth() const;

    TFilterSliderModel Model;
    QLineEdit* FEdit;
    QTimer Timer;
    int FChangeDelay = 0;
    bool Dragging = false;
};
