#pragma once

#include <QIcon>

// The panels' button pictures, drawn as vectors so that they stay sharp
// at any screen scale.
enum class TPanelGlyph { TurnLeft, TurnRight, Filter, Magnifier };
QIcon PanelGlyph(TPanelGlyph glyph);
