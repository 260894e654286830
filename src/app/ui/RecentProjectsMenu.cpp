/*
 * Fills a QMenu with one action per path from the recent-projects list read through the settings
 * registry. It rebuilds the menu each time it is about to show, so it never needs an explicit
 * refresh. Each action carries its path and hands it to the open callback when triggered.
 */
#include "app/ui/RecentProjectsMenu.h"

#include "app/RecentProjects.h"
#include "base/VQRegistry.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

TRecentProjectsMenu::TRecentProjectsMenu(QMenu* menu, std::function<void(const QString&)> open)
    : QObject(menu)
    , FMenu(menu)
    , FOpen(std::move(open))
{
    FMenu->setToolTipsVisible(true);
    connect(FMenu, &QMenu::aboutToShow, this, &TRecentProjectsMenu::Rebuild);
    Rebuild();
}

void TRecentProjectsMenu::Rebuild()
{
    FMenu->clear();
    const QStringList files = TRecentProjects(VQRegistry()).Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        // "&&" keeps an ampersand of the file name from becoming a mnemonic.
        QString name = QFileInfo(file).fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Item i gets the mnemonic digit i + 1, so the third file reads "&3 name".
        QAction* a = FMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        a->setToolTip(QDir::toNativeSeparators(file));
        a->setStatusTip(QDir::toNativeSeparators(file));
        a->setData(file);
        // The path is captured by value, so each action keeps its own path after the local list is
        // gone.
        connect(a, &QAction::triggered, this, [this, file] { FOpen(file); });
    }
    // An empty list disables the submenu entry instead of showing an empty menu.
    FMenu->menuAction()->setEnabled(!files.isEmpty());
}
