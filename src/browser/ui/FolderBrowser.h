#pragma once

#include "browser/ui/ThumbnailListview.h"

#include <QWidget>

class QSplitter;
class TShellTreeViewEx;

// A browsing tab: the folder tree above, the folder's pictures below.
class TFolderBrowser : public QWidget {
    Q_OBJECT
public:
    TFolderBrowser(QWidget* parent, TThumbnailListview::TKind kind);

    void SetStartFolder(const QString& folder);
    QString SelectedFolder() const;
    TShellTreeViewEx* Tree() const { return FTree; }
    TThumbnailListview* List() const { return FList; }

private:
    TShellTreeViewEx* FTree;
    QSplitter* FSplitter;
    TThumbnailListview* FList;
};
