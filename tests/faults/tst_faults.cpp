// Faults as a user meets them: inputs that are not files, memory that runs out, settings files
// that are damaged. None may crash the program, hang it or lose a byte that was there before.

#include "app/TfrmMain.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace txtmerge;

namespace {

struct CliRun
{
    int exitCode = -1;
    QString standardError;
};

// Runs the command line with an optional limit on its address space.
CliRun runCli(const QStringList& arguments, rlim_t addressSpace = RLIM_INFINITY)
{
    QProcess cli;
    cli.setChildProcessModifier([addressSpace] {
        if (addressSpace != RLIM_INFINITY) {
            struct rlimit limit = {addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
    cli.start(QStringLiteral(TXTMERGE_BIN_DIR "/txtmerge-cli"), arguments);
    if (!cli.waitForFinished(60000)) {
        cli.kill();
        return {};
    }
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -2,
            QString::fromUtf8(cli.readAllStandardError())};
}

} // namespace

class TestFaults final : public QObject
{
    Q_OBJECT
private slots:
    void inputsThatAreNotFilesStopTheRunOrAreSkipped();
    void lineLargerThanMemory_data();
    void lineLargerThanMemory();
    void damagedSettingsFileStartsWithDefaults_data();
    void damagedSettingsFileStartsWithDefaults();
};

void TestFaults::inputsThatAreNotFilesStopTheRunOrAreSkipped()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("real.txt"), "real\n");
    QLocalServer socket; // a UNIX socket named a.txt
    QVERIFY(socket.listen(dir.filePath("a.txt")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo.txt")).constData(), 0600), 0);
    QVERIFY(QFile::link("/dev/zero", dir.filePath("zero.txt")));
    const QString output = dir.filePath("out.txt");
    const QStringList arguments{"-o", output, "-e", "UTF-8", dir.filePath("a.txt"),
                                dir.filePath("fifo.txt"), dir.filePath("zero.txt"),
                                dir.filePath("real.txt"), dir.filePath("gone.txt")};
    // Checked before anything is written: the first run stops and leaves no output.
    const CliRun stopped = runCli(arguments);
    QCOMPARE(stopped.exitCode, 1);
    for (const char* name : {"a.txt", "fifo.txt", "zero.txt", "gone.txt"})
        QVERIFY2(stopped.standardError.contains("cannot read '" + dir.filePath(name) + "'"), name);
    QVERIFY(!QFileInfo::exists(output));

    const CliRun run = runCli(QStringList{"--skip-missing"} + arguments);
    QCOMPARE(run.exitCode, 0);
    for (const char* name : {"a.txt", "fifo.txt", "zero.txt", "gone.txt"})
        QVERIFY2(run.standardError.contains(dir.filePath(name)), name);
    QCOMPARE(readBytes(output), QByteArray("\xEF\xBB\xBF"
                                           "real\r\n"));
}

void TestFaults::lineLargerThanMemory_data()
{
    QTest::addColumn<bool>("removal");
    QTest::newRow("merged in parts") << false;
    QTest::newRow("reported where it must be judged whole") << true;
}

// One line of 768 MB under an address space of 512 MB: without the removal it comes in parts and
// the merge needs no more memory than for short lines; the removal judges lines whole, and runs
// out of memory: that is reported, and the output stays as it was.
void TestFaults::lineLargerThanMemory()
{
    QFETCH(bool, removal);
    QTemporaryDir dir;
    const QString big = dir.filePath("big.txt");
    const qint64 size = qint64(768) << 20;
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size)); // sparse: costs no disk
    }
    const QString output = dir.filePath("out.txt");
    writeBytes(output, "previous");
    QStringList arguments{"-o", output, "-e", "UTF-8", big};
    if (removal)
        arguments << "--delete-repeat";
    const CliRun run = runCli(arguments, rlim_t(512) << 20);
    if (!removal) {
        QCOMPARE(run.standardError, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QFileInfo(output).size(), 3 + size + 2); // the mark, the NULs, CR LF
        return;
    }
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.standardError.contains("ClassName: EOutOfMemory\nMessage: Out of memory"),
             qPrintable(run.standardError));
    QCOMPARE(readBytes(output), QByteArray("previous"));
}

void TestFaults::damagedSettingsFileStartsWithDefaults_data()
{
    QTest::addColumn<QByteArray>("stored");
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 256);
    QTest::newRow("binary garbage") << garbage;
    QTest::newRow("truncated") << QByteArray("[Main]\nKeepOnTop=1\nAddFil");
    QTest::newRow("UTF-16 without its mark")
        << QByteArray::fromRawData(reinterpret_cast<const char*>(u"[Main]\r\nEncoding=4\r\n"), 38);
}

void TestFaults::damagedSettingsFileStartsWithDefaults()
{
    QFETCH(QByteArray, stored);
    WindowFixture fixture(true, stored);
    TfrmMain window;
    QVERIFY(showWindow(window));
    QVERIFY(control<QCheckBox>(window, "chkKeepOnTop")->isChecked());
    QVERIFY(control<QCheckBox>(window, "chkDeleteRepeat")->isChecked());
    // No row holds a readable Encoding key (the UTF-16 one reads as other names), so the
    // reader gives the default, the first entry; a failed read would give -1, no entry.
    QCOMPARE(control<QComboBox>(window, "chkEncode")->currentIndex(), 0);
    // A later change is still stored, and the damaged bytes are still there.
    control<QCheckBox>(window, "chkAddBlankLine")->click();
    const QByteArray after = readBytes(fixture.configPath());
    QVERIFY(after.contains("AddBlankLine=0"));
    QVERIFY(after.contains(stored.left(16)));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
