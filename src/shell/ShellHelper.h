#pragma once

#include <QString>
#include <QUrl>

namespace txtmerge {

// Hands a file to the desktop's default action for its type (xdg-open on Linux). Whether the
// desktop found a program for it is not looked at.
void OpenWithShell(const QString& path);
// Hands a web address to the desktop's default browser, the same way.
void OpenAddressWithShell(const QUrl& address);

} // namespace txtmerge
