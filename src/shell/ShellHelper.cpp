/*
 * Builds file addresses from raw path bytes and passes them, or ready-made addresses, to the
 * desktop's opener.
 */
#include "ShellHelper.h"

#include <QDesktopServices>

namespace txtmerge {

QUrl FileAddress(const QByteArray& path)
{
    const QString text = QString::fromUtf8(path);
    // Invalid UTF-8 decodes to replacement characters, so the round trip differs.
    if (text.toUtf8() == path)
        return QUrl::fromLocalFile(text);
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

void OpenWithShell(const QByteArray& path)
{
    QDesktopServices::openUrl(FileAddress(path));
}

void OpenAddressWithShell(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

} // namespace txtmerge
