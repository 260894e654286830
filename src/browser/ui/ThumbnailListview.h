#pragma once

#include "browser/ThumbLoader.h"
#include "browser/ui/VQListview.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>

// The pictures of one folder as thumbnails, made in the background with the
// visible ones first. The clip-art tab uses it with single selection.
class TThumbnailListview : public TVQListview {
    Q_OBJECT
public:
    enum class TKind { Pictures, Clipart };
    explicit TThumbnailListview(QWidget* parent, TKind kind = TKind::Pictures);
    ~TThumbnailListview() override;

    // Stops the loader, lists the folder's pictures and starts a new one.
    void LoadFolder(const QString& folder);
    QString Folder() const { return CurrentFolder; }
    // Appends the paths of the selected items in item order.
    void SelectedFiles(QStringList& files) const;
    void StopLoader() { Model.StopLoader(); }
    TThumbnailFolder& Entries() { return Model; }
    TKind Kind() const { return ListKind; }

    QMimeData* CreateDragData() override;
    QString ItemHint(int index) const override;

signals:
    // "Automatisch füllen..." from the picture list's menu: the selected
    // photos (maybe none) and the folder shown.
    void AutoFillRequested(const QStringList& files, const QString& folder);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void DrawListItem(QPainter& p, int index, const QRect& r, unsigned state) override;
    void ItemsPainted(int first, int last) override;
    QString EmptyText() const override;

private:
    QIcon FileIcon(const TPicData& entry);

    TKind ListKind;
    TThumbnailFolder Model;
    QString CurrentFolder;
    QFileIconProvider IconProvider;
    QHash<QString, QIcon> IconCache;
};

// The text shown by an empty picture list, translated.
QString NoPictureText();
