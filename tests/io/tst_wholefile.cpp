// The small files the program takes whole (a cover, OpenCC's configuration and dictionaries, a
// rules file) come through one reader that neither blocks nor fills the memory on a file that is
// not what its name says, and that takes no file planted by another user where the program
// looks for one by a name of its own.

#include "base/Errors.h"
#include "io/WholeFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

class TestWholeFile final : public QObject
{
    Q_OBJECT
private slots:
    void readsOnlyWhatItMay_data();
    void readsOnlyWhatItMay();
    void foundFilesMustBeTheUsers_data();
    void foundFilesMustBeTheUsers();
    void failureNamesTheFile();

private:
    QTemporaryDir m_dir;
};

void TestWholeFile::readsOnlyWhatItMay_data()
{
    // What the path is made as, the bound, and the bytes read or the reason it is refused.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mostBytes");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file") << "file" << 1024 << QByteArray("cover\n") << QString();
    QTest::newRow("an empty file") << "empty" << 1024 << QByteArray() << QString();
    QTest::newRow("exactly the bound") << "bound" << 6 << QByteArray("cover\n") << QString();
    QTest::newRow("past the bound")
        << "file" << 5 << QByteArray() << QStringLiteral("Larger than 5 bytes");
    QTest::newRow("missing") << "missing" << 1024 << QByteArray()
                             << QStringLiteral("No such file or directory");
    QTest::newRow("a FIFO") << "fifo" << 1024 << QByteArray()
                            << QStringLiteral("Not a regular file");
    QTest::newRow("a link to /dev/zero")
        << "zero" << 1 << QByteArray() << QStringLiteral("Not a regular file");
    QTest::newRow("a folder") << "folder" << 1024 << QByteArray()
                              << QStringLiteral("Not a regular file");
    // The kernel's files give no size: the bound holds however far they go.
    QTest::newRow("a file larger than its size")
        << "proc" << 16 << QByteArray() << QStringLiteral("Larger than 16 bytes");
    QTest::newRow("a name that is not UTF-8")
        << "latin1" << 1024 << QByteArray("cover\n") << QString();
}

void TestWholeFile::readsOnlyWhatItMay()
{
    QFETCH(QString, kind);
    QFETCH(int, mostBytes);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QByteArray path = QFile::encodeName(m_dir.filePath(kind));
    if (kind == "file" || kind == "bound")
        writeBytes(m_dir.filePath(kind), "cover\n");
    else if (kind == "empty")
        writeBytes(m_dir.filePath(kind), {});
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == "zero")
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(m_dir.filePath(kind)));
    else if (kind == "proc")
        path = "/proc/self/maps";
    else if (kind == "latin1") {
        path = QFile::encodeName(m_dir.path()) + "/Gr\xF6\xDF"
                                                 "e.jpg";
        QVERIFY(writeNative(path, "cover\n"));
    }
    QString why;
    const std::optional<QByteArray> read = ReadWholeFile(path, std::uint64_t(mostBytes), why);
    QCOMPARE(why, reason);
    QCOMPARE(read.has_value(), reason.isEmpty());
    if (kind == "latin1")
        ::unlink(path.constData());
    if (read)
        QCOMPARE(*read, bytes);
}

void TestWholeFile::foundFilesMustBeTheUsers_data()
{
    QTest::addColumn<bool>("linkOfOther"); // else the file itself is another user's
    QTest::newRow("another user's file") << false;
    QTest::newRow("another user's link to the user's file") << true;
}

// A cover.jpg in a folder others may write to may be theirs: the program takes it only when the
// user names it.
void TestWholeFile::foundFilesMustBeTheUsers()
{
    QFETCH(bool, linkOfOther);
    if (::getuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString own = m_dir.filePath("own.jpg"), cover = m_dir.filePath("cover.jpg");
    writeBytes(own, "image");
    const QByteArray coverPath = QFile::encodeName(cover);
    if (linkOfOther) {
        QCOMPARE(::symlink(QFile::encodeName(own).constData(), coverPath.constData()), 0);
        QCOMPARE(::lchown(coverPath.constData(), 4242, 4242), 0);
    } else {
        writeBytes(cover, "image");
        QCOMPARE(::chown(coverPath.constData(), 4242, 4242), 0);
    }
    QString reason;
    QVERIFY(!ReadWholeFile(coverPath, 1024, reason, FileOrigin::Found));
    QCOMPARE(reason, QStringLiteral("Owned by another user"));
    // Named by the user, it is the user's choice.
    QCOMPARE(ReadWholeFile(coverPath, 1024, reason, FileOrigin::Named), QByteArray("image"));
    QFile::remove(cover);
    QFile::remove(own);
}

void TestWholeFile::failureNamesTheFile()
{
    const QString path = m_dir.filePath("gone.json");
    try {
        ReadWholeFile(QFile::encodeName(path), 1024);
        QFAIL("a missing file was read");
    } catch (const EFOpenError& error) {
        QCOMPARE(error.Message(),
                 QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path));
    }
}

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
