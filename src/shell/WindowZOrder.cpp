#include "WindowZOrder.h"

#include <QWidget>
#include <QWindow>

namespace txtmerge {

void SetStaysOnTop(QWidget* window, bool onTop)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // QWidget::setWindowFlags would hide the window and make a new native one; telling the
    // existing native window keeps it in place (EWMH _NET_WM_STATE_ABOVE on X11). The widget's
    // own copy of the flags is kept true with overrideWindowFlags.
    window->overrideWindowFlags(flags);
    if (QWindow* native = window->windowHandle())
        native->setFlags(flags);
}

} // namespace txtmerge
