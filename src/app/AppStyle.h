#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace txtmerge {

// The window's sizes are design pixels at 120 dots per inch; this is the factor that turns them
// into the screen's logical pixels (0.8 on an ordinary 96-DPI screen).
double DesignScale();
// A length in design pixels on the screen, rounded to the nearest pixel.
int DesignPixels(double designPixels, double scale);

// Tahoma where installed, else the system's sans-serif (CJK glyphs come from the fallback font);
// characterHeight is in design pixels.
QFont DesignFont(int characterHeight, bool bold, double scale);

// The colour of the grid's fixed cells.
inline QColor FixedCellColour() { return QColor(178, 138, 87); }

// Our own calm, paper-like look for the whole window.
QString AppStyleSheet();

} // namespace txtmerge
