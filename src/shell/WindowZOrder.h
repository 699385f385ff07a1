#pragma once

class QWidget;

namespace txtmerge {

// Puts a top-level window above all normal windows, or back among them. Only the z-order
// changes: the native window is kept (not re-created, moved, resized or activated), so its place
// on screen and its drop registration stay as they are. On Wayland no client can raise itself;
// the request is then without effect.
void SetStaysOnTop(QWidget* window, bool onTop);

} // namespace txtmerge
