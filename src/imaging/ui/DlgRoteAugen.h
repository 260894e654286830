#pragma once

#include "i18n/ui/LocalizerForm.h"
#include "imaging/RedEyeView.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>

#include <memory>

class QButtonGroup;
class QPushButton;
class QToolButton;

// The zoomable, scrollable picture of the red-eye dialog. Only the visible
// part is drawn, nearest-neighbour, so pixels show as squares and a zoom
// of 20 never needs a picture 20 times the size. The brush outline is drawn
// over the picture in the paint event, with the mouse cursor hidden. "+"
// and "-" zoom at the middle of the view, for the keyboard.
class TRedEyeScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TRedEyeScrollView(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    QImage& Picture() { return FPicture; }
    TRedEyeViewState& State() { return *FState; }
    QPoint ScrollPosition() const;
    // Whether a brush stroke changed any pixel.
    bool Modified() const { return FModified; }

    void SetTool(TRedEyeTool tool);
    void SetBrushSize(int size);
    // The mouse actions in viewport coordinates (the events call these).
    void Press(QPoint at, TRedEyeButton button);
    void Move(QPoint at, bool leftHeld);
    void Release(QPoint at, TRedEyeButton button);
    bool WheelAt(QPoint at, int delta, bool ctrl);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    TRedEyeMouse Mouse(QPoint at) const;
    void Carry(const TRedEyeAction& action);
    void UpdateScrollBars();
    void UpdateCursor();
    void InvalidateDisplay(const QRect& display);

    QImage FPicture;
    std::unique_ptr<TRedEyeViewState> FState;
    bool FModified = false;
    bool HandDragging = false;
};

// Paints over red eyes with a small round brush: the picture is shown
// zoomable, a hand tool moves it around, the brush takes the red out of
// reddish pixels under it.
class TDlgRoteAugen : public QDialog, public TLocalizerForm {
    Q_OBJECT
public:
    explicit TDlgRoteAugen(QWidget* parent = nullptr);

    TRedEyeScrollView* ScrollBox;
    QToolButton* BtnDrag;
    QToolButton* BtnRedEye;
    QToolButton* BtnPinsel1;
    QToolButton* BtnPinsel3;
    QToolButton* BtnPinsel5;
    QPushButton* BtnOK;
    QPushButton* BtnAbbrechen;

    // Keeps a 32-bit copy (shared until the first stroke).
    void SetPicture(const QImage& bitmap);
    const QImage& Picture() const;
    bool Modified() const { return ScrollBox->Modified(); }

    void BtnOKClick();
    void BtnDragClick();
    void BtnRedEyeClick();
    void BtnPinselClick(int size);

private:
    QToolButton* AddTool(const char* name, const char* hint, const QIcon& icon, int tag);
};
