#include "FileManagerItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace txtmerge {

namespace {

// A file manager that is started by the call itself needs a moment; one that has not answered
// by then is taken to be absent.
constexpr int replyTimeoutMs = 5000;

// Asks the file manager to show the file at fileAddress, or has the desktop open folderAddress
// when none answers.
void showItem(const QString& fileAddress, const QUrl& folderAddress)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folderAddress);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{fileAddress} << QString(); // no startup notification id
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, replyTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folderAddress](QDBusPendingCallWatcher* finished) {
                         if (finished->isError())
                             QDesktopServices::openUrl(folderAddress);
                         finished->deleteLater();
                     });
}

// A file address for bytes: every byte but the unreserved ones and "/" as its %XX, which QUrl
// keeps as it is.
QUrl addressOf(const QByteArray& path)
{
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

} // namespace

void ShowInFileManager(const QString& filePath)
{
    const QFileInfo file(filePath);
    showItem(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded),
             QUrl::fromLocalFile(file.absolutePath()));
}

void ShowInFileManager(const QByteArray& filePath)
{
    const QString text = QString::fromUtf8(filePath);
    if (text.toUtf8() == filePath) {
        ShowInFileManager(text);
        return;
    }
    const qsizetype slash = filePath.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? filePath.left(slash) : QByteArray("/");
    showItem(QString::fromLatin1(addressOf(filePath).toEncoded()), addressOf(folder));
}

} // namespace txtmerge
