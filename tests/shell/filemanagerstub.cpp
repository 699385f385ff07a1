// Stands in for the desktop's file manager on the session bus in the open-folder tests: owns
// org.freedesktop.FileManager1 and appends each address that ShowItems receives as one line to
// the file named by TXTMERGE_SHOWITEMS_RECORD.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

class FileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FileManager(QString recordPath) : m_recordPath(std::move(recordPath)) {}

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        QFile record(m_recordPath);
        if (!record.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        for (const QString& uri : uris)
            record.write(uri.toUtf8() + '\n');
    }

private:
    QString m_recordPath;
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray recordPath = qgetenv("TXTMERGE_SHOWITEMS_RECORD");
    if (recordPath.isEmpty())
        return 2;
    FileManager manager(QString::fromLocal8Bit(recordPath));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.FileManager1\n");
        return 3;
    }
    return app.exec();
}

#include "filemanagerstub.moc"
