#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;

// The file menu's "Zuletzt geöffnete Projekte": one item per project of the
// settings' list, numbered 1 to 8 for the keyboard, filled anew whenever
// the list may have changed.
class TRecentProjectsMenu : public QObject {
    Q_OBJECT
public:
    TRecentProjectsMenu(QMenu* menu, std::function<void(const QString&)> open);

    void Rebuild();

private:
    QMenu* FMenu;
    std::function<void(const QString&)> FOpen;
};
