#include "ShellHelper.h"

#include <QDesktopServices>

namespace txtmerge {

void OpenWithShell(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void OpenAddressWithShell(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

} // namespace txtmerge
