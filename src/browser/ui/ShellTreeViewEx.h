#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>

class QFileSystemModel;

// The folder tree of a browsing tab: folders only, hidden ones left out,
// read-only. A choice counts once the selection has rested for 500 ms, so
// that running through the tree with the keys does not list every folder on
// the way.
class TShellTreeViewEx : public QTreeView {
    Q_OBJECT
public:
    explicit TShellTreeViewEx(QWidget* parent);

    // Selects the folder and scrolls to it once its parent is loaded.
    void SetStartFolder(const QString& folder);
    // Empty when nothing is selected.
    QString SelectedFolder() const;
    QFileSystemModel* FileModel() const { return Model; }

signals:
    void FolderChosen(const QString& folder);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ShowPending();
    void StopFollowing();

    QFileSystemModel* Model;
    QTimer Delay;
    QTimer Rescroll;
    QElapsedTimer Since;
    // The start folder while the tree still follows it.
    QString Pending;
};
