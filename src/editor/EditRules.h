#pragma once

// Small rules about elements that the edit controller, its context menu
// and the view share.

#include "graphics/Transformation.h"

#include <QSize>

class TFBElement;
class TFBPage;
class TFBPictureElement;

// The pixel size of the frame's picture; empty when the frame has no
// picture or the picture has no pixels (a missing or undecodable file).
QSize PicturePixelSize(const TFBPictureElement& frame);
bool HasPicturePixels(const TFBPictureElement& frame);

// Where the frame's picture lies, in the frame's page millimetres: the
// frame's rectangle (for a linked frame the union of the link's frames)
// covered by the picture at its aspect, times the frame's zoom, shifted by
// the offsets. False when the picture has no pixels or the rectangle is
// degenerate.
struct TPicturePlacement {
    TRectF Frame;
    TRectF Picture;
};
bool PlacePicture(const TFBPictureElement& frame, TPicturePlacement& out);

// What the delete command (and later cut and copy) accepts: any element
// but a calendar, and a frame only while it holds a picture.
bool CanDeleteElement(const TFBElement* element);

// A move by (dx, dy) as the screen shows it, in the page's own millimetres:
// a landscape page is shown turned, so right on the screen is along the
// page's height there.
void ScreenMoveOnPage(const TFBPage& page, float& dx, float& dy);
