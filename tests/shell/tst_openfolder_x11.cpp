// "打开所在文件夹" after a merge, on a real X server and a private session bus: the output is shown
// through the file manager's ShowItems when one is on the bus, and its folder goes to the
// desktop's opener when none answers. The link comes with a successful merge only and goes with
// the next drop or merge.

#include "app/TfrmMain.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

using namespace txtmerge;

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// Stands in for xdg-open; the recorder and its record file are named in the environment.
const char* const openerStub = "#!/bin/sh\nexec \"$TXTMERGE_OPEN_RECORDER\" \"$@\"\n";

QString textOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The record's bytes; empty while there is none.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool serviceOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(fileManagerService);
}

} // namespace

class OpenFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void linkFollowsMergesAndDrops();
    void fileManagerShowsTheOutput();
    void withoutFileManagerTheFolderOpens();
    void folderNamedInGbkIsShownByItsBytes();

private:
    // Lists two files, sets the output to name in a folder with blanks and Chinese in its name,
    // merges and returns the output's path.
    QString mergeInto(TfrmMain& window, WindowFixture& fixture, const QString& name);
    QPushButton* link(const TfrmMain& window) const
    {
        return control<QPushButton>(window, "btnOpenFolder");
    }

    QTemporaryDir m_bin;
    QString m_openRecord;
    QString m_showRecord;
};

void OpenFolderTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus");
    QVERIFY2(!serviceOnBus(), "a file manager already owns the name on this bus");

    QVERIFY(m_bin.isValid());
    const QString stub = m_bin.filePath(QStringLiteral("xdg-open"));
    writeBytes(stub, openerStub);
    QVERIFY(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_openRecord = m_bin.filePath(QStringLiteral("opened.txt"));
    m_showRecord = m_bin.filePath(QStringLiteral("shown.txt"));
    qputenv("TXTMERGE_OPEN_RECORD", QFile::encodeName(m_openRecord));
    qputenv("TXTMERGE_OPEN_RECORDER", TXTMERGE_OPENRECORDER);
    qputenv("TXTMERGE_SHOWITEMS_RECORD", QFile::encodeName(m_showRecord));
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
}

void OpenFolderTest::init()
{
    QFile::remove(m_openRecord);
    QFile::remove(m_showRecord);
}

QString OpenFolderTest::mergeInto(TfrmMain& window, WindowFixture& fixture, const QString& name)
{
    const QString a = fixture.filePath(QStringLiteral("a.txt"));
    const QString b = fixture.filePath(QStringLiteral("b.txt"));
    writeBytes(a, "one\r\n");
    writeBytes(b, "two\r\n");
    const QString folder = fixture.filePath(QStringLiteral("输出 folder #1"));
    QDir().mkpath(folder);
    dropFiles(window, {a, b});
    control<QLineEdit>(window, "edtOutputFolder")->setText(folder + QLatin1Char('/'));
    control<QLineEdit>(window, "edtOutputName")->setText(name);
    control<QPushButton>(window, "btnMerge")->click();
    // The merge runs beside the window; its outcome shows once it has ended.
    if (!QTest::qWaitFor([&window] { return !window.isMerging(); }, 30000))
        qWarning("the merge did not end");
    return folder + QLatin1Char('/') + name + QStringLiteral(".txt");
}

void OpenFolderTest::linkFollowsMergesAndDrops()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    QVERIFY(!link(window)->isVisible());

    const QString output = mergeInto(window, fixture, QStringLiteral("合并 结果"));
    QVERIFY(QFileInfo::exists(output));
    const QLabel* message = control<QLabel>(window, "lblMsg");
    QVERIFY(message->text().startsWith(QStringLiteral("提示: 合并成功（")));
    QVERIFY(link(window)->isVisible());
    QCOMPARE(link(window)->text(), QStringLiteral("打开所在文件夹"));
    // Beside the status line on the bottom row, clear of it and of the merge button.
    const QRect linkArea = link(window)->geometry();
    QVERIFY(linkArea.left() > message->geometry().right());
    QVERIFY(linkArea.intersects(QRect(0, message->geometry().top(), window.width(),
                                      message->height())));
    QVERIFY(!linkArea.intersects(control<QPushButton>(window, "btnMerge")->geometry()));

    // The next drop takes it away, even one the list refuses.
    dropFiles(window, {fixture.filePath(QStringLiteral("c.doc"))});
    QVERIFY(!link(window)->isVisible());

    // So does the next merge, one that stops at a missing name included; the status line says
    // why, as before.
    mergeInto(window, fixture, QStringLiteral("second"));
    QVERIFY(link(window)->isVisible());
    control<QLineEdit>(window, "edtOutputName")->setText(QString());
    control<QPushButton>(window, "btnMerge")->click();
    QCOMPARE(message->text(), QStringLiteral("提示: 请输入新文件名 ！"));
    QVERIFY(!link(window)->isVisible());
    QVERIFY(textOf(m_openRecord).isNull());
}

void OpenFolderTest::fileManagerShowsTheOutput()
{
    QProcess fileManager;
    fileManager.start(QStringLiteral(TXTMERGE_FILEMANAGERSTUB), {});
    QVERIFY(fileManager.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(serviceOnBus(), 10'000);

    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    const QString output = mergeInto(window, fixture, QStringLiteral("合并 结果%20#"));
    QVERIFY(link(window)->isVisible());
    QTest::mouseClick(link(window), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(!textOf(m_showRecord).isEmpty(), 10'000);
    const QStringList shown = textOf(m_showRecord).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), 1);
    const QUrl address(shown.first(), QUrl::StrictMode);
    QVERIFY(address.isValid());
    QCOMPARE(address.toLocalFile(), output);
    // The file manager answers in order: once it has answered a ping, the window has its answer
    // to ShowItems too, queued, and has handled it once the queued events are handled.
    const QDBusMessage pong = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    QCOMPARE(pong.type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    QVERIFY(textOf(m_openRecord).isNull());

    fileManager.kill();
    fileManager.waitForFinished();
}

// An output folder whose name is not UTF-8 is shown and opened by its own bytes.
void OpenFolderTest::folderNamedInGbkIsShownByItsBytes()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    const QByteArray folder =
        QFile::encodeName(fixture.filePath(QString())) + '/' + QByteArray::fromHex("cae4b3f6");
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    const QByteArray output = folder + "/merged.txt";
    const auto removeFolder = qScopeGuard([&] { removeNativeTree(folder); });
    const QString a = fixture.filePath(QStringLiteral("a.txt"));
    const QString b = fixture.filePath(QStringLiteral("b.txt"));
    writeBytes(a, "one\r\n");
    writeBytes(b, "two\r\n");
    dropFiles(window, {a, b});
    window.setOutputFolder(folder);
    control<QLineEdit>(window, "edtOutputName")->setText(QStringLiteral("merged"));
    QVERIFY(mergeAndWait(window));
    QVERIFY2(link(window)->isVisible(), qPrintable(control<QLabel>(window, "lblMsg")->text()));

    // Without a file manager the opener gets the folder; with one, ShowItems gets the file.
    QTRY_VERIFY_WITH_TIMEOUT(!serviceOnBus(), 10'000);
    QTest::mouseClick(link(window), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(bytesOf(m_openRecord), folder + '\n', 10'000);

    QProcess fileManager;
    fileManager.start(QStringLiteral(TXTMERGE_FILEMANAGERSTUB), {});
    QVERIFY(fileManager.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(serviceOnBus(), 10'000);
    QTest::mouseClick(link(window), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!textOf(m_showRecord).isEmpty(), 10'000);
    const QByteArray shown = bytesOf(m_showRecord).trimmed();
    QVERIFY2(shown.startsWith("file://"), shown.constData());
    QCOMPARE(QByteArray::fromPercentEncoding(shown.mid(7)), output);
    // Its answer is in before it goes (see fileManagerShowsTheOutput).
    QCOMPARE(QDBusConnection::sessionBus()
                 .call(QDBusMessage::createMethodCall(
                     fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                     QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")))
                 .type(),
             QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    QCOMPARE(bytesOf(m_openRecord), folder + '\n');
    fileManager.kill();
    fileManager.waitForFinished();
}

void OpenFolderTest::withoutFileManagerTheFolderOpens()
{
    QTRY_VERIFY_WITH_TIMEOUT(!serviceOnBus(), 10'000);
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    const QString output = mergeInto(window, fixture, QStringLiteral("合并 结果"));
    QTest::mouseClick(link(window), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(textOf(m_openRecord), QFileInfo(output).absolutePath() + u'\n',
                              10'000);
    QVERIFY(textOf(m_showRecord).isNull());
}

QTEST_MAIN(OpenFolderTest)
#include "tst_openfolder_x11.moc"
