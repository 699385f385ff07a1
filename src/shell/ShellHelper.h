#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace txtmerge {

// Hands a file to the desktop's default action for its type (xdg-open on Linux). Whether the
// desktop found a program for it is not looked at.
void OpenWithShell(const QString& path);
// The same for a path given as the system's bytes: the address is made of the bytes themselves,
// so a name that is not UTF-8 still reaches its file.
void OpenWithShell(const QByteArray& path);
// Hands a web address to the desktop's default browser, the same way.
void OpenAddressWithShell(const QUrl& address);

} // namespace txtmerge
