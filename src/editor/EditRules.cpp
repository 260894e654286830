/*
 * Looks up a picture frame's pixel size in its document's picture list, places the picture so it
 * covers the frame's rectangle, decides which elements delete accepts, and turns a screen move
 * into page coordinates. PicturePixelSize is the one check that the picture has pixels, and both
 * HasPicturePixels and PlacePicture rest on it.
 */
#include "editor/EditRules.h"

#include "model/BildManager.h"
#include "model/ZadoveroDocument.h"

#include <cmath>

QSize PicturePixelSize(const TFBPictureElement& frame)
{
    if (!frame.HasPicture() || !frame.Page || !frame.Page->Document)
        return QSize();
    const TBildManagerListItem* item = frame.Page->Document->Bildmanager().Find(frame.RefIndex());
    if (!item || item->PicWidth <= 0 || item->PicHeight <= 0)
        return QSize();
    return QSize(item->PicWidth, item->PicHeight);
}

bool HasPicturePixels(const TFBPictureElement& frame)
{
    return !PicturePixelSize(frame).isEmpty();
}

bool PlacePicture(const TFBPictureElement& frame, TPicturePlacement& out)
{
    const QSize size = PicturePixelSize(frame);
    if (size.isEmpty())
        return false;
    const TRectF r = frame.Link ? frame.Link->GetUnionRect(&frame) : frame.Rect();
    const double fw = double(r.Right) - r.Left;
    const double fh = double(r.Bottom) - r.Top;
    if (!std::isfinite(fw) || !std::isfinite(fh) || fw <= 0 || fh <= 0)
        return false;
    const double iw = size.width();
    const double ih = size.height();
    double pw = fw;
    double ph = fw * ih / iw;
    // The picture covers the frame. For example, a 100×100 frame and a 400×300 image first give ph
    // 75, which is under 100, so ph becomes 100 and pw becomes 133.3.
    if (ph < fh) {
        ph = fh;
        pw = iw * fh / ih;
    }
    pw *= frame.Zoom();
    ph *= frame.Zoom();
    // An offset of 0 puts the picture's left edge on the frame's left edge, and 1 puts its right
    // edge on the frame's right edge.
    const double left = r.Left - (pw - fw) * frame.OffsetX();
    const double top = r.Top - (ph - fh) * frame.OffsetY();
    out.Frame = r;
    out.Picture = RectF(float(left), float(top), float(left + pw), float(top + ph));
    return true;
}

bool CanDeleteElement(const TFBElement* element)
{
    if (!element || dynamic_cast<const TFBKalenderElement*>(element))
        return false;
    if (const auto* frame = dynamic_cast<const TFBPictureElement*>(element))
        return frame->HasPicture();
    return true;
}

void ScreenMoveOnPage(const TFBPage& page, float& dx, float& dy)
{
    if (page.Seitenausrichtung != 1 || !page.Document)
        return;
    // The values are copied first, because dx is overwritten before dy uses it.
    const float x = dx, y = dy;
    if (page.Document->ScreenQuerformatWinkel == 90) {
        dx = y;
        dy = -x;
    } else {
        dx = -y;
        dy = x;
    }
}
