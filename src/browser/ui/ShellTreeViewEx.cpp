/*
 * Shows only the file system's folders in a single-column tree, and emits FolderChosen after the
 * selection has rested for half a second. SetStartFolder sets a start folder, which is expanded to
 * and centred again whenever background listing adds or reorders rows. Those model signals are
 * merged through a zero-delay timer. Following stops once the user clicks, types or scrolls, or
 * after ten seconds while visible.
 */
#include "browser/ui/ShellTreeViewEx.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>

TShellTreeViewEx::TShellTreeViewEx(QWidget* parent) : QTreeView(parent), Model(new QFileSystemModel(this))
{
    Model->setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
    Model->setReadOnly(true);
    Model->setRootPath(QStringLiteral("/"));
    setModel(Model);
    // Only the name column stays visible.
    for (int c = 1; c < Model->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAnimated(false);
    Delay.setSingleShot(true);
    Delay.setInterval(500);
    // Each move of the current index restarts this single-shot timer, so quick movement emits only
    // the last folder.
    connect(&Delay, &QTimer::timeout, this, [this] {
        const QString folder = SelectedFolder();
        if (!folder.isEmpty())
            emit FolderChosen(folder);
    });
    // The model lists folders in the background and sorts them a moment
    // later; each step moves the rows, so the start folder is opened and
    // scrolled to again until the user takes over.
    Rescroll.setSingleShot(true);
    Rescroll.setInterval(0);
    connect(&Rescroll, &QTimer::timeout, this, [this] { ShowPending(); });
    // Several model signals can fire in one burst; restarting the same zero-interval timer merges
    // them into one ShowPending.
    auto again = [this] {
        if (!Pending.isEmpty())
            Rescroll.start();
    };
    connect(Model, &QFileSystemModel::directoryLoaded, this, again);
    connect(Model, &QAbstractItemModel::layoutChanged, this, again);
    connect(Model, &QAbstractItemModel::rowsInserted, this, again);
}

void TShellTreeViewEx::SetStartFolder(const QString& folder)
{
    Pending = QDir::cleanPath(folder);
    Since.start();
    ShowPending();
}

void TShellTreeViewEx::ShowPending()
{
    if (Pending.isEmpty())
        return;
    // Following gives up ten seconds after the last start or show, and only while the tree is
    // visible.
    if (isVisible() && Since.elapsed() > 10000) {
        Pending.clear();
        return;
    }
    const QModelIndex index = Model->index(Pending);
    // The path has no row until its parents are listed; the next model signal retries.
    if (!index.isValid())
        return;
    // The folders above only become rows as their parents are listed.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        if (!isExpanded(p))
            expand(p);
    // Making it current starts Delay through currentChanged, so the start folder is also reported
    // through FolderChosen.
    if (currentIndex() != index)
        setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TShellTreeViewEx::StopFollowing()
{
    Pending.clear();
}

void TShellTreeViewEx::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // The clock restarts on show, so time spent hidden does not count.
    Since.start();
    if (!Pending.isEmpty())
        Rescroll.start();
}

void TShellTreeViewEx::mousePressEvent(QMouseEvent* event)
{
    StopFollowing();
    QTreeView::mousePressEvent(event);
}

void TShellTreeViewEx::keyPressEvent(QKeyEvent* event)
{
    StopFollowing();
    QTreeView::keyPressEvent(event);
}

void TShellTreeViewEx::wheelEvent(QWheelEvent* event)
{
    StopFollowing();
    QTreeView::wheelEvent(event);
}

QString TShellTreeViewEx::SelectedFolder() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? Model->filePath(index) : QString();
}

void TShellTreeViewEx::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    Delay.start();
}
