// The removal's folder on the disk: owned from the moment it exists and gone with everything in
// it on every way out; a stream's spill in $TMPDIR; each failure of its files named with the
// file and the system's reason; and the first occurrences back in order, whatever the shards.

#include "base/Errors.h"
#include "base/WorkerThreads.h"
#include "base/YieldTimer.h"
#include "removal/RepeatedLineShards.h"
#include "removal/RepeatedLineSpill.h"
#include "TestSupport.h"
#include "text/LineList.h"

#include <QDir>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <vector>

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
    void firstOccurrencesComeBackInOrder_data();
    void firstOccurrencesComeBackInOrder();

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

void TestRepeatedLineSpill::firstOccurrencesComeBackInOrder_data()
{
    QTest::addColumn<int>("shards");  // of the lines known when the spill begins; 0: none
    QTest::addColumn<int>("budgetKiB");
    QTest::addColumn<int>("descriptors");  // the limit on open files; 0: as it is
    // The known lines were built to share their hash (1), and their second one too (2), and are
    // looked up in their fallback.
    QTest::addColumn<int>("sameHash");
    // Buckets larger than the budget, split again and again, few open at once.
    QTest::newRow("no known lines, 48 descriptors") << 0 << 64 << 48 << 0;
    QTest::newRow("8 shards, 48 descriptors") << 8 << 64 << 48 << 0;
    // Buckets a share of the budget can hold, several judged at once.
    for (int shards : {1, 2, 3, 8})
        QTest::addRow("%d shards, side by side", shards) << shards << 4096 << 0 << 0;
    QTest::newRow("3 shards, known lines built to share a hash") << 3 << 4096 << 0 << 1;
    QTest::newRow("3 shards, and their second hash too") << 3 << 4096 << 0 << 2;
}

// Lines known in their shards, then many more, most of them new, some repeating the known ones
// or each other: the first occurrences come out in order, exactly. With few descriptors the
// buckets are split into hundreds of parts, never all open at once: once every leaf was opened
// together, and the run failed at its very end with "Too many open files".
void TestRepeatedLineSpill::firstOccurrencesComeBackInOrder()
{
    QFETCH(int, shards);
    QFETCH(int, budgetKiB);
    QFETCH(int, descriptors);
    QFETCH(int, sameHash);
    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
    struct rlimit few = old;
    if (descriptors)
        few.rlim_cur = rlim_t(descriptors);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &old); });

    std::vector<LineList> batches;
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
                if (shards == 0 || batch >= 5)
                    expected.append(line.toUtf8()).append("\r\n");
            }
        }
        batches.push_back(std::move(lines));
    }
    WorkerThreads workers(3, "test");
    std::unique_ptr<RepeatedLineShards> known;
    if (shards) {
        known = std::make_unique<RepeatedLineShards>(unsigned(shards), &workers);
        if (sameHash)
            known->useConstantHashForTesting(0x0123'4567'89ab'cdef, sameHash == 2);
        YieldTimer timer({});
        for (int batch = 0; batch < 5; ++batch)
            known->judgeIncoming(batches[std::size_t(batch)], timer);
        if (sameHash)
            QVERIFY(sameHash == 2 ? known->overflowed() > 0 : known->inSecondTable() > 0);
    }
    CountedProgress control;
    RepeatedLineSpill spill(QFile::encodeName(m_dir.filePath("out.txt")),
                            std::uint64_t(budgetKiB) << 10, 30 << 20, control, std::move(known),
                            shards ? &workers : nullptr, unsigned(std::max(shards, 1)));
    for (std::size_t batch = shards ? 5 : 0; batch < batches.size(); ++batch)
        spill.add(batches[batch]);
    QByteArray written;
    spill.finish([&](const char* stored, std::size_t size) { written.append(stored, qsizetype(size)); });
    if (descriptors)  // more than could ever be open at once
        QVERIFY2(spill.filesMade() > 2 * descriptors, qPrintable(QString::number(spill.filesMade())));
    QCOMPARE(written.size(), expected.size());
    QCOMPARE(written, expected);
    QCOMPARE(control.done, control.total);
}

QTEST_GUILESS_MAIN(TestRepeatedLineSpill)
#include "tst_repeatedlinespill.moc"
