#pragma once

#include <QSplitter>

// A splitter whose handles carry a short raised grip in their middle, so
// that the user finds where to drag; the grip is drawn from the palette.
class TGripSplitter : public QSplitter {
    Q_OBJECT
public:
    TGripSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

class TGripSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent* event) override;
};
