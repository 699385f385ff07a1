#include "FileManagerItem.h"

#include "ShellHelper.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>

namespace txtmerge {

namespace {

// A file manager that is started by the call itself needs a moment; one that has not answered
// by then is taken to be absent.
constexpr int replyTimeoutMs = 5000;

} // namespace

void ShowInFileManager(const QByteArray& filePath)
{
    const qsizetype slash = filePath.lastIndexOf('/');
    const QUrl folder = FileAddress(slash > 0 ? filePath.left(slash) : QByteArray("/"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{FileAddress(filePath).toString(QUrl::FullyEncoded)}
         << QString(); // no startup notification id
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, replyTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* finished) {
                         if (finished->isError())
                             QDesktopServices::openUrl(folder);
                         finished->deleteLater();
                     });
}

} // namespace txtmerge
