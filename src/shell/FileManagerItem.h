#pragma once

#include <QByteArray>
#include <QString>

namespace txtmerge {

// Shows a file in the desktop's file manager: its folder opened with the file selected, through
// org.freedesktop.FileManager1.ShowItems on the session bus. When no file manager answers there
// (no session bus, no such service, an error or no reply within a few seconds), the folder alone
// goes to the desktop's opener (xdg-open on Linux). Returns at once; the answer is waited for in
// the event loop.
void ShowInFileManager(const QString& filePath);
// The same for an absolute path given as the system's bytes, a name that is not UTF-8 included:
// the addresses carry those bytes percent-encoded.
void ShowInFileManager(const QByteArray& filePath);

} // namespace txtmerge
