#pragma once

#include <QCursor>
#include <QPixmap>

// The page strip's cursors: 124 an arrow carrying a page (a view can be
// dragged by its caption), 123 an arrow carrying a picture (a picture can be
// dragged out of its frame). Drawn like the tracker's cursors: 32 x 32
// logical pixels at the screen's pixel ratio, the hot spot at the arrow's
// tip; any other number gives the arrow cursor.
QPixmap StripCursorPixmap(int cursorId, qreal devicePixelRatio = 1.0);
QCursor StripCursor(int cursorId, qreal devicePixelRatio = 1.0);
