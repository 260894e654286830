#pragma once

#include <QFrame>
#include <QImage>

// A before or after preview of the filter dialogs: one picture, fitted to
// the panel and centred on the panel's colour.
class TFilterPic : public QFrame {
    Q_OBJECT
public:
    explicit TFilterPic(QWidget* parent = nullptr);

    // The picture turned by angle (0, 90, 180, 270) and fitted to the
    // panel's inside, made at the screen's pixel density.
    void SetPicture(const QImage& bitmap, int angle);
    // A copy of what is shown, to filter for the other panel.
    QImage GetCopy() const;
    void SetImage(const QImage& bitmap);
    const QImage& Image() const { return FImage; }

    void SetBackground(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FImage;
    QColor Background;
};
