#pragma once

#include <QByteArray>

namespace txtmerge {

// Shows a file in the desktop's file manager: its folder opened with the file selected, through
// org.freedesktop.FileManager1.ShowItems on the session bus. When no file manager answers there
// (no session bus, no such service, an error or no reply within a few seconds), the folder alone
// goes to the desktop's opener (xdg-open on Linux). Returns at once; the answer is waited for in
// the event loop.
// filePath is absolute, as the system's bytes (see FileAddress).
void ShowInFileManager(const QByteArray& filePath);

} // namespace txtmerge
