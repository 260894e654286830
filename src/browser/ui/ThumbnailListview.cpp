/*
 * Shows a folder's pictures or clip art as thumbnails on top of the shared grid list. LoadFolder
 * stops the old loader, refills Model and resets the list. Model then reports each finished
 * thumbnail through ThumbReady, and painting tells it which items are visible so that those load
 * first. Items without a thumbnail get a file-type icon, cached by suffix until the next folder. A
 * drag carries the program's own file or clip-art list plus file URLs, and the picture kind adds a
 * menu that asks for automatic filling.
 */
#include "browser/ui/ThumbnailListview.h"

#include "base/WaitCursor.h"
#include "editor/DragFormats.h"
#include "editor/AutoFill.h"
#include "i18n/Localizer.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>

#include <cmath>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QUrl>

namespace {

const char* const kSection = "TThumbnailListview";
const char* const kNoPicture = "Kein Bild im ausgewählten Verzeichnis";

} // namespace

QString NoPictureText()
{
    const QString german = QString::fromUtf8(kNoPicture);
    if (!HasLocalizer())
        return german;
    TLocalizer& localizer = Localizer();
    // Remembers which localizer received the section text, so the text is registered once per
    // localizer and again if another localizer takes its place.
    static const TLocalizer* registered = nullptr;
    if (registered != &localizer) {
        localizer.RegisterSectionText(QString::fromLatin1(kSection), german);
        registered = &localizer;
    }
    // The German text serves both as the default and as the fallback of the lookup.
    return localizer.Lookup(QString::fromLatin1(kSection), german, german);
}

// Thumbnails are 92 pixels, and only the picture kind allows multiple selection. At a device pixel
// ratio of 1.5, for example, the loader makes thumbnails of up to ceil(92 × 1.5) = 138 pixels.
TThumbnailListview::TThumbnailListview(QWidget* parent, TKind kind)
    : TVQListview(parent, 92, kind == TKind::Pictures), ListKind(kind)
{
    // Sharp on high-density screens: made with the screen's pixels, drawn
    // in the cell's logical size.
    Model.SetMaxSize(int(std::ceil(ThumbSize() * devicePixelRatioF())));
    // Repaints only the cell of the item whose thumbnail is finished, not the whole viewport.
    connect(&Model, &TThumbnailFolder::ThumbReady, this, [this](int index) {
        viewport()->update(ItemBounds(index));
    });
}

TThumbnailListview::~TThumbnailListview()
{
    // The loader is stopped before Model and the rest of the view are destroyed, since its results
    // are connected to this view.
    Model.StopLoader();
}

void TThumbnailListview::LoadFolder(const QString& folder)
{
    TWaitCursor wait;
    // The loader stops before Model is refilled. The icon cache is cleared because it only serves
    // one folder's listing, and ItemsReplaced then resets selection and scroll position for the
    // new count.
    Model.StopLoader();
    CurrentFolder = folder;
    IconCache.clear();
    Model.LoadFolder(folder);
    ItemsReplaced(Model.Count());
}

void TThumbnailListview::SelectedFiles(QStringList& files) const
{
    // Paths come from Model in the order of the selected indices.
    for (int i : Selection().SelectedIndices())
        files << Model.Entry(i).Path;
}

void TThumbnailListview::ItemsPainted(int first, int last)
{
    // Hands the visible range to the model so that those thumbnails are made first.
    Model.Prioritize(first, last);
}

QString TThumbnailListview::EmptyText() const
{
    return NoPictureText();
}

QIcon TThumbnailListview::FileIcon(const TPicData& entry)
{
    // An entry whose thumbnail failed shows the theme's missing-image icon, or the style's warning
    // icon when the theme has none.
    if (entry.Failed) {
        const QIcon broken = QIcon::fromTheme(QStringLiteral("image-missing"));
        return broken.isNull() ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : broken;
    }
    // Icons are looked up once per lower-case suffix and kept in IconCache until the next
    // LoadFolder, so a folder of many files of one type asks the icon provider once.
    const QString suffix = QFileInfo(entry.Path).suffix().toLower();
    auto it = IconCache.find(suffix);
    if (it == IconCache.end()) {
        QIcon icon = IconProvider.icon(QFileInfo(entry.Path));
        if (icon.isNull())
            icon = style()->standardIcon(QStyle::SP_FileIcon);
        it = IconCache.insert(suffix, icon);
    }
    return *it;
}

void TThumbnailListview::DrawListItem(QPainter& p, int index, const QRect& r, unsigned state)
{
    const TPicData& entry = Model.Entry(index);
    const QPalette& pal = palette();
    const bool selected = state & StateSelected;
    p.fillRect(r, pal.color(QPalette::Base));
    const QRect icon = IconRect(r);
    p.fillRect(icon, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(icon.adjusted(0, 0, -1, -1));
    const QRect cell = PictureCell(r);
    if (!entry.Thumbnail.isNull()) {
        const QSize made = entry.Thumbnail.size();
        // The drawn size is worked out from the image's own size when it is known, else from the
        // thumbnail's, and is centred in the picture cell. Smoothing is switched on only when that
        // size differs from the thumbnail's.
        const QSize size = ThumbnailTargetSize(entry.ImageSize.isValid() ? entry.ImageSize : made, ThumbSize());
        const QRect pic(cell.left() + (cell.width() - size.width()) / 2, cell.top() + (cell.height() - size.height()) / 2,
                        size.width(), size.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform, size != made);
        p.drawImage(pic, entry.Thumbnail);
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(pic.adjusted(-1, -1, 0, 0));
    } else {
        // Without a thumbnail, a file icon of at most 48 pixels is centred in the cell, smaller
        // when the cell is narrower.
        const int side = std::min(48, cell.width());
        const QRect iconRect(cell.center().x() - side / 2 + 1, cell.center().y() - side / 2 + 1, side, side);
        FileIcon(entry).paint(&p, iconRect);
    }
    DrawCaption(p, r, entry.DisplayName, state, true);
}

QString TThumbnailListview::ItemHint(int index) const
{
    const TPicData& e = Model.Entry(index);
    return PictureHintText(e.DisplayName, e.FileSize, e.Modified, e.ImageSize);
}

QMimeData* TThumbnailListview::CreateDragData()
{
    QStringList files;
    SelectedFiles(files);
    // With no selection there is nothing to drag, and the base view starts no drag.
    if (files.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    // The internal format depends on the kind: a file list for pictures, a clip-art list for clip
    // art.
    if (ListKind == TKind::Pictures)
        SetFileList(*mime, files);
    else
        SetClipartList(*mime, files);
    // File managers and other programs take the same drag as file URLs.
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    mime->setUrls(urls);
    return mime;
}

void TThumbnailListview::contextMenuEvent(QContextMenuEvent* event)
{
    // Clip-art lists have no menu, so the ignored event goes on to the parent widget.
    if (ListKind != TKind::Pictures) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    QAction* fill = menu.addAction(AutoFillText("Automatisch füllen..."));
    // The entry stays disabled while no folder has been loaded.
    fill->setEnabled(!CurrentFolder.isEmpty());
    if (menu.exec(event->globalPos()) != fill)
        return;
    QStringList files;
    SelectedFiles(files);
    // The signal is sent even when nothing is selected, together with the folder shown.
    emit AutoFillRequested(files, CurrentFolder);
}
