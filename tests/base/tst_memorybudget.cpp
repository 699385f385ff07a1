// The memory a merge may take: the system's available memory, the limits of the process's own
// control groups read along their path (their reclaimable file cache counted as free), and the
// address-space limit, whichever is smallest.

#include "base/MemoryBudget.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace txtmerge;

namespace {

// The 64-bit type keeps products such as 4096 * MiB, which is 2^32, from overflowing on a 32-bit
// target.
constexpr std::uint64_t MiB = std::uint64_t(1) << 20;

// A figure in MiB as the kernel writes it, in bytes.
QString bytes(std::uint64_t mib)
{
    return QString::number(mib * MiB);
}

// A /proc and a /sys/fs/cgroup of the test's own, files written as the kernel writes them.
class FakeSystem
{
public:
    // Sets up a machine with 8192 MiB available and no group limit files. proc/self/cgroup is left
    // out on purpose: each test writes its own before it asks for the memory.
    FakeSystem()
    {
        m_sources.meminfo = path("proc/meminfo");
        m_sources.selfStatus = path("proc/self/status");
        m_sources.selfCgroup = path("proc/self/cgroup");
        m_sources.selfMaps = path("proc/self/maps");
        m_sources.cgroupRoot = path("sys/fs/cgroup");
        // MemAvailable is 8388608 kB, well below MemFree and MemTotal, so reading the wrong line
        // would change the result.
        write("proc/meminfo", "MemTotal:       24000000 kB\nMemFree:        20000000 kB\n"
                              "MemAvailable:   " +
                                  QByteArray::number(8192 * 1024) + " kB\n");
        write("proc/self/status",
              "Name:\ttxtmerge-cli\nVmSize:\t  102400 kB\nVmData:\t   51200 kB\n");
        // The two mappings are 1 MiB and 99 MiB, together the 100 MiB that VmSize gives in the
        // status file. Keep them equal when changing either.
        write("proc/self/maps", "00400000-00500000 r-xp 00000000 fe:00 1 /usr/bin/txtmerge-cli\n"
                                "7f0000000000-7f0006300000 rw-p 00000000 00:00 0\n");
    }
    // Makes the parent folders first, so a row can name a file deep in the group tree without
    // preparing it.
    void write(const QString& relative, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        writeBytes(path(relative), content);
    }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    const MemorySources& sources() const { return m_sources; }

private:
    // The folder is removed with this object, so a copy of the sources must not be used after its
    // FakeSystem is gone.
    QTemporaryDir m_dir;
    MemorySources m_sources;
};

} // namespace

class TestMemoryBudget final : public QObject
{
    Q_OBJECT
private slots:
    void controlGroupsAlongTheProcessPath_data();
    void controlGroupsAlongTheProcessPath();
    void addressSpaceLimitCounts();
    void memorySizes_data();
    void memorySizes();
};

// For each group on the path the room left is its limit less its usage, with inactive file cache
// taken off the usage first. The smallest room wins, and no group can give more than the 8192 MiB
// the system has.
void TestMemoryBudget::controlGroupsAlongTheProcessPath_data()
{
    // Files under the fake cgroup root: path, content; separated by '|'.
    QTest::addColumn<QByteArray>("selfCgroup");
    QTest::addColumn<QStringList>("files");
    // For example, the row with an inactive cache of 300 expects 1024 - (900 - 300) = 424; the
    // active cache of 350 beside it is not counted as free.
    QTest::addColumn<quint64>("expectedMiB");

    QTest::newRow("no group limit: what the system has")
        << QByteArray("0::/user.slice\n") << QStringList{} << quint64(8192);
    // 1024 - 256 = 768. The root's "max" is a word, not a number, and means no limit.
    QTest::newRow("v2, the process's own unit")
        << QByteArray("0::/system.slice/merge.service\n")
        << QStringList{"system.slice/merge.service/memory.max|" + QString::number(1024 * MiB),
                       "system.slice/merge.service/memory.current|" + QString::number(256 * MiB),
                       "memory.max|max"}
        << quint64(768);
    // The unit itself has 4096 MiB left, but its parent has only 600 - 100 = 500, so stopping at
    // the process's own group would give too much.
    QTest::newRow("v2, a parent's limit is tighter")
        << QByteArray("0::/system.slice/merge.service\n")
        << QStringList{"system.slice/merge.service/memory.max|" + QString::number(4096 * MiB),
                       "system.slice/merge.service/memory.current|0",
                       "system.slice/memory.max|" + QString::number(600 * MiB),
                       "system.slice/memory.current|" + QString::number(100 * MiB)}
        << quint64(500);
    QTest::newRow("v2, a container's own group at the root")
        << QByteArray("0::/\n")
        << QStringList{"memory.max|" + QString::number(512 * MiB),
                       "memory.current|" + QString::number(12 * MiB)}
        << quint64(500);
    // The v1 controller stands in a list, "cpu,memory", and its files lie under a memory folder of
    // their own. 2048 - 1536 = 512, and the parent's limit, 2^63 - 4096, is how v1 writes that
    // there is none.
    QTest::newRow("v1, memory controller among others")
        << QByteArray("12:pids:/docker/abc\n4:cpu,memory:/docker/abc\n1:name=systemd:/docker/abc\n")
        << QStringList{"memory/docker/abc/memory.limit_in_bytes|" + QString::number(2048 * MiB),
                       "memory/docker/abc/memory.usage_in_bytes|" + QString::number(1536 * MiB),
                       "memory/docker/memory.limit_in_bytes|9223372036854771712"}
        << quint64(512);
    // There is no usage file here either; its absence must not turn the missing limit into one.
    QTest::newRow("v1 no limit, written as a huge number")
        << QByteArray("4:memory:/user.slice\n")
        << QStringList{"memory/user.slice/memory.limit_in_bytes|9223372036854771712"}
        << quint64(8192);
    // memory.stat as the kernel writes it, keys that are not the inactive cache around that one.
    QTest::newRow("v2, the inactive file cache is free")
        << QByteArray("0::/docker/abc\n")
        << QStringList{"docker/abc/memory.max|" + bytes(1024),
                       "docker/abc/memory.current|" + bytes(900),
                       "docker/abc/memory.stat|anon " + bytes(200) + "\nfile " + bytes(650) +
                           "\ninactive_anon " + bytes(10) + "\ninactive_file " + bytes(300) +
                           "\nactive_file " + bytes(350)}
        << quint64(424);
    // The unit has 700 - (600 - 100) = 200 left and its parent 1000 - (950 - 300) = 350. Each
    // cache is taken off its own group's usage, and the smaller room is the answer.
    QTest::newRow("v2, each group's own cache along the path")
        << QByteArray("0::/system.slice/merge.service\n")
        << QStringList{"system.slice/merge.service/memory.max|" + bytes(700),
                       "system.slice/merge.service/memory.current|" + bytes(600),
                       "system.slice/merge.service/memory.stat|inactive_file " + bytes(100),
                       "system.slice/memory.max|" + bytes(1000),
                       "system.slice/memory.current|" + bytes(950),
                       "system.slice/memory.stat|inactive_file " + bytes(300)}
        << quint64(200);
    // 50 - 80 would wrap round in unsigned arithmetic. The usage stops at zero instead, which
    // leaves the full 100 and not 130.
    QTest::newRow("v2, a cache beyond the usage leaves the whole limit")
        << QByteArray("0::/a\n")
        << QStringList{"a/memory.max|" + bytes(100), "a/memory.current|" + bytes(50),
                       "a/memory.stat|inactive_file " + bytes(80)}
        << quint64(100);
    // The v1 total covers the groups below as the usage does: 2048 - (1900 - 400) = 548. The
    // group's own figure of 100 would give 248.
    QTest::newRow("v1, the hierarchy's inactive cache, not the group's own")
        << QByteArray("4:memory:/docker/abc\n")
        << QStringList{"memory/docker/abc/memory.limit_in_bytes|" + bytes(2048),
                       "memory/docker/abc/memory.usage_in_bytes|" + bytes(1900),
                       "memory/docker/abc/memory.stat|cache " + bytes(500) + "\ninactive_file " +
                           bytes(100) + "\nactive_file " + bytes(50) + "\ntotal_cache " +
                           bytes(500) + "\ntotal_inactive_file " + bytes(400)}
        << quint64(548);
    // Without a total line the group's own figure is used: 2048 - (1900 - 100) = 248.
    QTest::newRow("v1, the group's own inactive cache when no total is written")
        << QByteArray("4:memory:/docker/abc\n")
        << QStringList{"memory/docker/abc/memory.limit_in_bytes|" + bytes(2048),
                       "memory/docker/abc/memory.usage_in_bytes|" + bytes(1900),
                       "memory/docker/abc/memory.stat|cache " + bytes(500) + "\ninactive_file " +
                           bytes(100)}
        << quint64(248);
    QTest::newRow("v1, a cache beyond the usage leaves the whole limit")
        << QByteArray("4:memory:/a\n")
        << QStringList{"memory/a/memory.limit_in_bytes|" + bytes(100),
                       "memory/a/memory.usage_in_bytes|" + bytes(50),
                       "memory/a/memory.stat|total_inactive_file " + bytes(80)}
        << quint64(100);
    // 100 - 120 must stop at 0; a wrapped difference would look like no limit at all.
    QTest::newRow("usage beyond the limit leaves nothing")
        << QByteArray("0::/a\n")
        << QStringList{"a/memory.max|" + QString::number(100 * MiB),
                       "a/memory.current|" + QString::number(120 * MiB)}
        << quint64(0);
}

void TestMemoryBudget::controlGroupsAlongTheProcessPath()
{
    QFETCH(QByteArray, selfCgroup);
    QFETCH(QStringList, files);
    QFETCH(quint64, expectedMiB);
    FakeSystem system;
    system.write("proc/self/cgroup", selfCgroup);
    for (const QString& file : files) {
        // The first part is the path under the cgroup root, the second the content. memory.stat
        // contents hold newlines but no '|', so the split gives two parts.
        const QStringList parts = file.split(u'|');
        system.write("sys/fs/cgroup/" + parts[0], parts[1].toUtf8() + '\n');
    }
    // The most the test's own process could be given: its address space (a 32-bit target's) or
    // its limits may set a ceiling below the figures of the rows.
    FakeSystem open;
    open.write("proc/self/cgroup", "0::/\n");
    // The same question with no group limit gives the ceiling. If it were 500 MiB, a row expecting
    // 768 would have to give 500, while a row expecting 200 would stay as it is.
    const std::uint64_t ceiling = AvailableMemory(open.sources());
    QCOMPARE(AvailableMemory(system.sources()),
             std::min<std::uint64_t>(expectedMiB * MiB, ceiling));
}

void TestMemoryBudget::addressSpaceLimitCounts()
{
    FakeSystem system;
    system.write("proc/self/cgroup", "0::/\n");
    // The real process's mappings are read: what it maps now is counted against the limit.
    MemorySources own = system.sources();
    own.selfMaps = QStringLiteral("/proc/self/maps");
    // The limit object has to live until AvailableMemory has been called below.
    const AddressSpaceLimit limit(600 * MiB);
    if (!limit.enforced())
        QSKIP("the address-space limit is not enforced here (under an emulator)");
    // The fake system offers 8192 MiB, so the address space decides. A third of 600 is 200, the
    // upper bound; the lower bound of 150 allows for 150 MiB mapped meanwhile, as (600 - 150) / 3
    // = 150.
    const std::uint64_t limited = AvailableMemory(own);
    // A third of the 600 MiB left, give or take what the process mapped meanwhile.
    QVERIFY2(limited <= 200 * MiB && limited >= 150 * MiB, qPrintable(QString::number(limited)));
}

void TestMemoryBudget::memorySizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("bytes"); // 0: refused
    QTest::newRow("bytes") << "1000" << quint64(1000);
    QTest::newRow("K") << "64K" << quint64(64 << 10);
    QTest::newRow("m") << "512m" << quint64(512 * MiB);
    // 6 GiB is 6442450944 bytes, which does not fit in 32 bits; the cast makes the whole product
    // 64-bit.
    QTest::newRow("G past 4 GiB") << "6G" << quint64(6) * 1024 * MiB;
    QTest::newRow("blanks") << " 2M " << quint64(2 * MiB);
    QTest::newRow("zero") << "0" << quint64(0);
    QTest::newRow("sign") << "+5M" << quint64(0);
    QTest::newRow("other suffix") << "5T" << quint64(0);
    // 2^34 × 2^30 is 2^64, one more than the largest quint64.
    QTest::newRow("too large") << "17179869184G" << quint64(0);
    QTest::newRow("empty") << "" << quint64(0);
}

void TestMemoryBudget::memorySizes()
{
    QFETCH(QString, text);
    QFETCH(quint64, bytes);
    // A refused text gives an empty optional, which value_or turns into the 0 that the rows use
    // for refusal.
    QCOMPARE(ParseMemorySize(text).value_or(0), bytes);
}

QTEST_GUILESS_MAIN(TestMemoryBudget)
#include "tst_memorybudget.moc"
