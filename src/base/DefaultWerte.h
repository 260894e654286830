#pragma once

#include "base/Colors.h"

#include <QFont>

// Defaults for new text elements, changed by the text panel.
class TDefaultWerte {
public:
    TDefaultWerte();
    QFont Font;
    // The colour of new text; it is not part of a QFont.
    TColor FontColor = clBlack;
    bool Shadow = true;
};

// The program's defaults, held by its services.
TDefaultWerte& DefaultWerte();
