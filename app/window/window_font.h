// The window's typeface: "MS Sans Serif" where it exists, otherwise the
// system's user-interface font, always at the designed pixel height so the
// layout keeps its proportions. Chinese glyphs come from the font fallback.
#pragma once

#include <QFont>

QFont WindowFont(int pixelSize);

// The largest window font, from pixelSize down, in which two lines of
// Chinese text fit `height` pixels: Chinese faces have a taller line than
// the designed font, and a memo of the designed height shows two lines.
QFont TwoLineFont(int pixelSize, int height);
