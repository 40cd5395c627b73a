#pragma once

#include <QColor>
#include <QPalette>

namespace forms {

// An OLE colour as the control's settings hold it: a plain colour packed
// as red + 256 * green + 65536 * blue, or, with the top bit set, one of the
// desktop's system colours by its number (5 the window background, 8 the
// window text, 15 the button face...), taken from the palette.
QColor oleColour(quint32 colour, const QPalette& palette = QPalette());

} // namespace forms
