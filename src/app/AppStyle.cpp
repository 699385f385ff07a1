/*
 * Turns design measurements into pixel lengths and fonts, and supplies the style sheet's fixed
 * text. The scale is read from the primary screen on each call and nothing is cached; callers pass
 * it to the length and font helpers, which never look it up themselves.
 */
#include "AppStyle.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace txtmerge {

double DesignScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen this falls back to 96 DPI, giving 96 / 120 = 0.8 rather than a null
    // dereference.
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return dpi / 120.0;
}

int DesignPixels(double designPixels, double scale)
{
    // Halves round away from zero: 22 at 0.8 is 17.6, so 18. A small length can become 0, as there
    // is no minimum here.
    return int(std::lround(designPixels * scale));
}

QFont DesignFont(int characterHeight, bool bold, double scale)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    // QFont rejects pixel sizes of zero or less, so the result is held to at least 1; a height of
    // 15 at 0.8 gives 12.
    font.setPixelSize(qMax(1, int(std::lround(characterHeight * scale))));
    font.setBold(bold);
    return font;
}

QString AppStyleSheet()
{
    // Lengths in px here do not pass through DesignPixels; only the em margin follows the font.
    // The # selectors match object names, so renaming such a widget silently drops its rules. The
    // header section's background repeats FixedCellColour, so change both together.
    return QStringLiteral(R"(
TfrmMain { background: #f4efe4; }
QGroupBox {
    border: 1px solid #c8b48d; border-radius: 5px; margin-top: 0.9em;
    background: #fbf8f1; color: #4a3b24;
}
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }
QLabel { color: black; }
QCheckBox { color: #2f2618; }
QLineEdit, QComboBox {
    background: white; color: black; border: 1px solid #bda77c; border-radius: 3px;
    padding: 1px 4px;
}
QLineEdit:disabled { background: white; color: black; }
QComboBox QAbstractItemView { background: white; color: black; selection-background-color: #e6d6b4; selection-color: black; }
QPushButton {
    background: #efe4cc; color: #2f2618; border: 1px solid #b29a6b; border-radius: 4px;
    padding: 2px 10px;
}
QPushButton:hover { background: #f6edd9; }
QPushButton:pressed { background: #e2d2af; }
QPushButton:default { border: 2px solid #8f6f3f; }
QTableView { background: white; gridline-color: #d8cbb0; selection-background-color: #f1dfb7; selection-color: black; }
QHeaderView::section {
    background: rgb(178, 138, 87); color: black; border: 0; border-right: 1px solid #d8cbb0;
    border-bottom: 1px solid #d8cbb0;
}
QToolButton#btnBookOptions {
    background: #efe4cc; color: #2f2618; border: 1px solid #b29a6b; border-radius: 4px;
}
QToolButton#btnBookOptions:hover { background: #f6edd9; }
QToolButton#btnBookOptions:disabled { color: #a09478; border-color: #cfc2a4; }
QToolButton#btnBookOptions::menu-indicator { image: none; width: 0; }
QDialog { background: #f4efe4; }
QToolButton#tlbrTitleBarItem0 { border: 0; color: #4a3b24; }
QToolButton#tlbrTitleBarItem0:hover { background: #eadfc7; border-radius: 3px; }
QWidget#tlbrTitleBar { background: #ece3d0; border-bottom: 1px solid #d3c29f; }
)");
}

} // namespace txtmerge
