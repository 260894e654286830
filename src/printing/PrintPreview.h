#pragma once

#include <QImage>

class TFBDocument;

// One cell of the sheet preview as the sheet will be printed: white (the
// current sheet's light grey), the paper scaled into the picture area with
// a silver outline, and on it the sheet's page, or for books its two pages
// turned by -90 degrees as the print engine lays them out. Paper sizes
// that are not positive and finite leave the cell without paper. ratio:
// device pixels per logical pixel; the image carries it.
QImage RenderPreviewCell(TFBDocument& document, int sheet, int clientHeight, bool current,
                         qreal ratio = 1);
