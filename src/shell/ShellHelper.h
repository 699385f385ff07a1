#pragma once

#include <QByteArray>
#include <QUrl>

namespace txtmerge {

// The address of a file given by its path as the system's bytes. A name that is not UTF-8 goes
// as its bytes: every byte but the unreserved ones and "/" as its %XX, which QUrl keeps as it
// is, so the address still reaches its file.
QUrl FileAddress(const QByteArray& path);
// Hands a file to the desktop's default action for its type (xdg-open on Linux). Whether the
// desktop found a program for it is not looked at.
void OpenWithShell(const QByteArray& path);
// Hands a web address to the desktop's default browser, the same way.
void OpenAddressWithShell(const QUrl& address);

} // namespace txtmerge
