/*
 * Two list views built on one base. One shows page templates painted on their style colour with a
 * preview; the other shows the named fills as swatches. Each keeps its own list and, after
 * changing it, reports the new count to the base view through ItemsReplaced. On drag each packs
 * its current entry into new mime data, or returns null when nothing is current.
 */
#include "browser/ui/PageTemplateListview.h"

#include "base/Colors.h"
#include "editor/DragFormats.h"

#include <QMimeData>
#include <QPainter>

TPageTemplateListview::TPageTemplateListview(QWidget* parent) : TVQListview(parent, 92, false) {}

void TPageTemplateListview::Fill(TFBLayoutTypen types, int style, bool onlyStyle)
{
    FillLayoutList(List, types, style, onlyStyle);
    ItemsReplaced(int(List.size()));
}

void TPageTemplateListview::Clear()
{
    List.clear();
    ItemsReplaced(0);
}

void TPageTemplateListview::DrawListItem(QPainter& p, int index, const QRect& r, unsigned state)
{
    const TFBPageTemplate& t = *List[std::size_t(index)];
    // The item is painted into an offscreen image so the preview lies on the style colour, with
    // the highlight beneath it.
    QImage item(r.size(), QImage::Format_RGB32);
    item.fill(ToQColor(t.StyleColor()));
    const QRect local(QPoint(0, 0), r.size());
    if (state & StateSelected) {
        QPainter ip(&item);
        ip.fillRect(IconRect(local), palette().color(QPalette::Highlight));
    }
    // The preview is inset 8 pixels within the icon area, so the highlight shows as a frame around
    // it.
    t.DrawPreview(item, IconRect(local).adjusted(8, 8, -8, -8));
    p.drawImage(r.topLeft(), item);
    DrawCaption(p, r, t.Name, state, false);
}

QString TPageTemplateListview::ItemHint(int index) const
{
    return List[std::size_t(index)]->Name;
}

QMimeData* TPageTemplateListview::CreateDragData()
{
    const int index = Selection().Current();
    if (index < 0 || index >= int(List.size()))
        return nullptr;
    auto* mime = new QMimeData;
    SetPageTemplate(*mime, *List[std::size_t(index)]);
    return mime;
}

TColorListView::TColorListView(QWidget* parent) : TVQListview(parent, 48, false)
{
    Rebuild();
}

void TColorListView::Rebuild()
{
    const int current = Selection().Current();
    FillColorList(List);
    ItemsReplaced(int(List.size()));
    // Focus is restored by index, not by entry.
    if (current >= 0)
        SelectItem(current, TSelectMode::Replace);
}

void TColorListView::DrawListItem(QPainter& p, int index, const QRect& r, unsigned state)
{
    const TFBColor& fill = *List[std::size_t(index)];
    const QPalette& pal = palette();
    p.fillRect(r, pal.color(QPalette::Base));
    const QRect icon = IconRect(r);
    p.setPen(pal.color((state & StateSelected) ? QPalette::Highlight : QPalette::Mid));
    p.drawRect(icon.adjusted(0, 0, -1, -1));
    // When selected, a second inner rectangle thickens the frame.
    if (state & StateSelected)
        p.drawRect(icon.adjusted(1, 1, -2, -2));
    const QRect square = icon.adjusted(8, 8, -9, -9);
    p.setPen(QColor(Qt::gray));
    // A non-negative Color is painted as that colour; any other value gets a crossed-out white
    // square.
    if (fill.Color >= 0) {
        p.setBrush(ToQColor(TColor(fill.Color)));
        p.drawRect(square);
    } else {
        // The user's own colour, chosen when it is used.
        p.setBrush(Qt::white);
        p.drawRect(square);
        p.drawLine(square.topLeft(), square.bottomRight());
        p.drawLine(square.topRight(), square.bottomLeft());
    }
    p.setBrush(Qt::NoBrush);
    DrawCaption(p, r, fill.Name, state, false);
}

QMimeData* TColorListView::CreateDragData()
{
    const int index = Selection().Current();
    if (index < 0 || index >= int(List.size()))
        return nullptr;
    auto* mime = new QMimeData;
    SetFill(*mime, *List[std::size_t(index)]);
    return mime;
}

QString TColorListView::ItemHint(int index) const
{
    return List[std::size_t(index)]->Name;
}
