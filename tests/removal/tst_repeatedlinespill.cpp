// The removal's folder on the disk: owned from the moment it exists and gone with everything in
// it on every way out; a stream's spill in $TMPDIR; and each failure of its files named with the
// file and the system's reason.

#include "base/Errors.h"
#include "removal/RepeatedLineSpill.h"
#include "TestSupport.h"
#include "text/LineList.h"

#include <QDir>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace txtmerge;

namespace {

constexpr std::uint64_t budget = 64 << 10;

// Descriptors this process has open.
int openDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).count()) - 2; }

// Counts what the spill tells; a checkpoint never stops it.
struct CountedProgress final : RemovalProgress
{
    void addToTotal(std::int64_t bytes) override { total += bytes; }
    void addDone(std::int64_t bytes) override { done += bytes; }
    void checkpoint() override {}
    std::int64_t total = 0, done = 0;
};

LineList someLines(int count)
{
    LineList lines;
    for (int i = 0; i < count; ++i)
        lines.Add(QStringLiteral("line %1 of the spill").arg(i % 5000));
    return lines;
}

} // namespace

class TestRepeatedLineSpill final : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void folderGoesWhenMakingItsFilesFails();
    void folderGoesWithTheObject_data();
    void folderGoesWithTheObject();
    void failuresNameTheFile_data();
    void failuresNameTheFile();
    void manyLeavesMergeInPassesWithFewDescriptors();

private:
    QStringList spillFolders(const QString& folder) const
    {
        return QDir(folder).entryList({".*.txtmerge-spill-*"}, QDir::Dirs | QDir::Hidden);
    }
    QTemporaryDir m_dir;
};

// Too few descriptors for the bucket files: the constructor throws after the folder is made and
// locked. Neither the folder nor the descriptor of its lock may stay behind.
void TestRepeatedLineSpill::folderGoesWhenMakingItsFilesFails()
{
    CountedProgress control;
    const int before = openDescriptors();
    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
    {
        struct rlimit few = old;
        few.rlim_cur = rlim_t(before + 3);  // the folder's lock and one bucket file, not two
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &few), 0);
        const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &old); });
        try {
            RepeatedLineSpill spill(QFile::encodeName(m_dir.filePath("out.txt")), budget,
                                    std::uint64_t(1) << 30, control);
            QFAIL("the spill was made with too few descriptors");
        } catch (const EFCreateError& error) {
            QVERIFY2(error.Message().contains(".out.txt.txtmerge-spill-"),
                     qPrintable(error.Message()));
            QVERIFY2(error.Message().contains(SystemReason(EMFILE)), qPrintable(error.Message()));
        }
    }
    QCOMPARE(spillFolders(m_dir.path()), QStringList());
    QCOMPARE(openDescriptors(), before);
}

void TestRepeatedLineSpill::folderGoesWithTheObject_data()
{
    QTest::addColumn<QString>("output");  // "-": standard output
    QTest::addColumn<QString>("folder");  // where the spill must be, under the test's folder
    QTest::newRow("beside the output") << "sub/out.txt" << "sub";
    QTest::newRow("standard output: in $TMPDIR") << "-" << "tmp";
}

void TestRepeatedLineSpill::folderGoesWithTheObject()
{
    QFETCH(QString, output);
    QFETCH(QString, folder);
    QVERIFY(QDir(m_dir.path()).mkpath("sub") && QDir(m_dir.path()).mkpath("tmp"));
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_dir.filePath("tmp")));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTemporary); });
    CountedProgress control;
    const int before = openDescriptors();
    {
        RepeatedLineSpill spill(output == "-" ? QByteArray("-")
                                              : QFile::encodeName(m_dir.filePath(output)),
                                budget, 1 << 20, control);
        spill.add(someLines(20000));
        QCOMPARE(spillFolders(m_dir.filePath(folder)).size(), 1);
        QCOMPARE(spillFolders(m_dir.filePath(output == "-" ? "sub" : "tmp")), QStringList());
        std::size_t written = 0;
        spill.finish([&](const char*, std::size_t size) { written += size; });
        QVERIFY(written > 0);
    }
    QCOMPARE(spillFolders(m_dir.filePath(folder)), QStringList());
    QCOMPARE(openDescriptors(), before);
}

void TestRepeatedLineSpill::failuresNameTheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");  // the start of the report
    QTest::addColumn<int>("reason");     // errno
    QTest::newRow("a bucket file cannot grow")
        << "write" << "ClassName: EWriteError\nMessage: Cannot write file \"" << int(EFBIG);
    QTest::newRow("a bucket file cannot be read")
        << "read" << "ClassName: EReadError\nMessage: Cannot read file \"" << int(EISDIR);
}

void TestRepeatedLineSpill::failuresNameTheFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QFETCH(int, reason);
    CountedProgress control;
    const QString output = m_dir.filePath("out.txt");
    QString report;
    try {
        RepeatedLineSpill spill(QFile::encodeName(output), budget, 1 << 20, control);
        if (kind == "write") {
            const FileSizeLimit limit(64 << 10);
            QVERIFY(limit.active());
            spill.add(someLines(100000));
            spill.finish([](const char*, std::size_t) {});
        } else {
            spill.add(someLines(20000));
            // Each bucket's name now leads to a folder, which no read can take.
            const QString folder = m_dir.filePath(spillFolders(m_dir.path()).value(0));
            for (const QString& bucket : QDir(folder).entryList(QDir::Files)) {
                QVERIFY(QFile::remove(folder + '/' + bucket));
                QVERIFY(QDir(folder).mkdir(bucket));
            }
            spill.finish([](const char*, std::size_t) {});
        }
        QFAIL("no failure");
    } catch (const Exception& failure) {
        report = ErrorReportText(failure, u'\n');
    }
    QVERIFY2(report.startsWith(error + m_dir.path() + "/.out.txt.txtmerge-spill-"),
             qPrintable(report));
    QVERIFY2(report.endsWith("\". " + SystemReason(reason)), qPrintable(report));
    // The folders made in place of the files keep the spill's folder; they are the test's own.
    for (const QString& folder : spillFolders(m_dir.path()))
        QDir(m_dir.filePath(folder)).removeRecursively();
}

// Hundreds of leaves under a limit of 48 open files: they are merged in passes, never all open at
// once, and the first occurrences come out in order. Once every leaf was opened together, and
// the run failed at its very end with "Too many open files".
void TestRepeatedLineSpill::manyLeavesMergeInPassesWithFewDescriptors()
{
    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
    struct rlimit few = old;
    few.rlim_cur = 48;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &old); });

    CountedProgress control;
    RepeatedLineSpill spill(QFile::encodeName(m_dir.filePath("out.txt")), budget, 0, control);
    QByteArray expected;
    QSet<int> seen;
    for (int batch = 0; batch < 60; ++batch) {
        LineList lines;
        for (int i = 0; i < 10000; ++i) {
            const int value = int((qint64(batch * 10000 + i) * 7919) % 400009);
            const QString line = QStringLiteral("line %1 of many leaves").arg(value);
            lines.Add(line);
            if (!seen.contains(value)) {
                seen.insert(value);
                expected.append(line.toUtf8()).append("\r\n");
            }
        }
        spill.add(lines);
    }
    QByteArray written;
    spill.finish([&](const char* stored, std::size_t size) { written.append(stored, qsizetype(size)); });
    QVERIFY2(spill.filesMade() > 200, qPrintable(QString::number(spill.filesMade())));
    QCOMPARE(written.size(), expected.size());
    QCOMPARE(written, expected);
    QCOMPARE(control.done, control.total);
}

QTEST_GUILESS_MAIN(TestRepeatedLineSpill)
#include "tst_repeatedlinespill.moc"
