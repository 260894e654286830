/*
 * Places a folder tree above a thumbnail list in a vertical splitter, and loads each folder the
 * tree settles on into the list. The start folder and the current selection are passed through to
 * the tree.
 */
#include "browser/ui/FolderBrowser.h"

#include "browser/ui/ShellTreeViewEx.h"

#include <QSplitter>
#include <QVBoxLayout>

TFolderBrowser::TFolderBrowser(QWidget* parent, TThumbnailListview::TKind kind) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setHandleWidth(5);
    FSplitter->setChildrenCollapsible(false);
    FTree = new TShellTreeViewEx(FSplitter);
    FList = new TThumbnailListview(FSplitter, kind);
    FSplitter->addWidget(FTree);
    FSplitter->addWidget(FList);
    // When the tab is resized only the list grows; the tree keeps its height.
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({200, 400});
    layout->addWidget(FSplitter);
    connect(FTree, &TShellTreeViewEx::FolderChosen, FList, &TThumbnailListview::LoadFolder);
}

void TFolderBrowser::SetStartFolder(const QString& folder)
{
    FTree->SetStartFolder(folder);
}

QString TFolderBrowser::SelectedFolder() const
{
    return FTree->SelectedFolder();
}
