#include "ShellHelper.h"

#include <QDesktopServices>

namespace txtmerge {

void OpenWithShell(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void OpenWithShell(const QByteArray& path)
{
    const QString text = QString::fromUtf8(path);
    if (text.toUtf8() == path) {
        OpenWithShell(text);
        return;
    }
    // Every byte that is not plain ASCII goes as its %XX, which QUrl keeps as it is.
    QDesktopServices::openUrl(QUrl::fromEncoded("file://" + path.toPercentEncoding("/")));
}

void OpenAddressWithShell(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

} // namespace txtmerge
