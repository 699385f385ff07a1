// The worker threads do every job on a thread of their own numbering, hand back what a job threw
// to whoever waits for it, and give up queued jobs when they go: a waiter is never left waiting.
// There are as many as the processors the process may use, which a container or taskset may
// make far fewer than the machine's, and each is named for top -H, gdb and the sanitizers.

#include "base/UsableProcessors.h"
#include "base/WorkerThreads.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using namespace txtmerge;

namespace {

// Records which thread did it; throws when told to.
class Recorded final : public WorkerThreads::Job
{
public:
    explicit Recorded(int value, bool fail = false) : m_value(value), m_fail(fail) {}
    int result = 0;
    unsigned worker = ~0u;

protected:
    void perform(unsigned at) override
    {
        worker = at;
        if (m_fail)
            throw std::runtime_error("failed on purpose");
        result = m_value * m_value;
    }

private:
    int m_value;
    bool m_fail;
};

// Holds its thread until let go, and says when it has started.
class Held final : public WorkerThreads::Job
{
public:
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        bool open = false;
    };
    explicit Held(Gate& gate) : m_gate(gate) {}

protected:
    void perform(unsigned) override
    {
        std::unique_lock lock(m_gate.mutex);
        ++m_gate.started;
        m_gate.changed.notify_all();
        m_gate.changed.wait(lock, [this] { return m_gate.open; });
    }

private:
    Gate& m_gate;
};

// Reads the name the system gives the thread that performs it.
class NameReader final : public WorkerThreads::Job
{
public:
    QByteArray name;

protected:
    void perform(unsigned) override
    {
        QFile comm(QStringLiteral("/proc/thread-self/comm"));
        if (comm.open(QIODevice::ReadOnly))
            name = comm.readAll().trimmed();
    }
};

// The processors of the calling thread's affinity.
int affinityCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

} // namespace

class TestWorkerThreads final : public QObject
{
    Q_OBJECT
private slots:
    void doesEveryJobAndHandsBackFailures();
    void queuedJobsAreGivenUpWhenTheThreadsGo();
    void threadsAreNamed();
    void processorsFollowTheQuota_data();
    void processorsFollowTheQuota();
    void processorsFollowTheAffinity();
};

void TestWorkerThreads::doesEveryJobAndHandsBackFailures()
{
    WorkerThreads threads(3);
    std::vector<std::shared_ptr<Recorded>> jobs;
    for (int i = 0; i < 200; ++i) {
        jobs.push_back(std::make_shared<Recorded>(i, i % 50 == 7));
        threads.post(jobs.back());
    }
    for (int i = 0; i < 200; ++i) {
        if (i % 50 == 7) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, jobs[std::size_t(i)]->wait());
            continue;
        }
        jobs[std::size_t(i)]->wait();
        QCOMPARE(jobs[std::size_t(i)]->result, i * i);
        QVERIFY(jobs[std::size_t(i)]->worker < threads.count());
    }
}

void TestWorkerThreads::queuedJobsAreGivenUpWhenTheThreadsGo()
{
    Held::Gate gate;
    auto threads = std::make_unique<WorkerThreads>(2);
    for (unsigned i = 0; i < threads->count(); ++i)
        threads->post(std::make_shared<Held>(gate));
    {
        std::unique_lock lock(gate.mutex);
        gate.changed.wait(lock, [&] { return gate.started == 2; });
    }
    // Every thread is busy: this one waits in the queue.
    const auto queued = std::make_shared<Recorded>(3);
    threads->post(queued);

    std::thread goingAway([&threads] { threads.reset(); });
    // The threads are still held; the queued job must be given up, not left waiting.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, queued->wait());
    QCOMPARE(queued->worker, ~0u);
    {
        std::lock_guard lock(gate.mutex);
        gate.open = true;
    }
    gate.changed.notify_all();
    goingAway.join();
}

void TestWorkerThreads::threadsAreNamed()
{
    WorkerThreads threads(2, "deflate");
    std::vector<std::shared_ptr<NameReader>> jobs;
    for (int i = 0; i < 8; ++i) {
        jobs.push_back(std::make_shared<NameReader>());
        threads.post(jobs.back());
    }
    for (const std::shared_ptr<NameReader>& job : jobs) {
        job->wait();
        QVERIFY2(job->name == "deflate/0" || job->name == "deflate/1", job->name.constData());
    }
}

void TestWorkerThreads::processorsFollowTheQuota_data()
{
    // The process's /proc/self/cgroup, the files of the control groups under the root ("" for a
    // FIFO), and the quota in processors (0: none).
    QTest::addColumn<QByteArray>("selfCgroup");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("quota");
    QTest::newRow("v2, no quota") << QByteArray("0::/app\n")
                                  << QStringList{"app/cpu.max=max 100000"} << 0;
    QTest::newRow("v2, a processor and a half")
        << QByteArray("0::/app\n") << QStringList{"app/cpu.max=150000 100000"} << 2;
    QTest::newRow("v2, the parent's smaller quota")
        << QByteArray("0::/box/app\n")
        << QStringList{"box/app/cpu.max=max 100000", "box/cpu.max=100000 100000"} << 1;
    QTest::newRow("v2, the container's root group")
        << QByteArray("0::/\n") << QStringList{"cpu.max=300000 100000"} << 3;
    QTest::newRow("v1, cpu,cpuacct") << QByteArray("12:memory:/x\n4:cpu,cpuacct:/app\n")
                                     << QStringList{"cpu,cpuacct/app/cpu.cfs_quota_us=250000",
                                                    "cpu,cpuacct/app/cpu.cfs_period_us=100000"}
                                     << 3;
    QTest::newRow("v1, no quota") << QByteArray("4:cpu,cpuacct:/app\n")
                                  << QStringList{"cpu,cpuacct/app/cpu.cfs_quota_us=-1",
                                                 "cpu,cpuacct/app/cpu.cfs_period_us=100000"}
                                  << 0;
    QTest::newRow("malformed") << QByteArray("0::/app\n") << QStringList{"app/cpu.max=lots 0"} << 0;
    QTest::newRow("a FIFO does not block")
        << QByteArray("0::/app\n") << QStringList{"app/cpu.max="} << 0;
}

void TestWorkerThreads::processorsFollowTheQuota()
{
    QFETCH(QByteArray, selfCgroup);
    QFETCH(QStringList, files);
    QFETCH(int, quota);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString& file : files) {
        const QString path = root.filePath(file.section(u'=', 0, 0));
        const QByteArray content = file.section(u'=', 1).toUtf8();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (content.isEmpty()) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            continue;
        }
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content + '\n');
    }
    QFile cgroup(root.filePath("self-cgroup"));
    QVERIFY(cgroup.open(QIODevice::WriteOnly));
    cgroup.write(selfCgroup);
    cgroup.close();
    const ProcessorSources sources{cgroup.fileName(), root.path()};
    const int expected = quota ? std::min(quota, affinityCount()) : affinityCount();
    QCOMPARE(int(UsableProcessors(sources)), expected);
}

// Under taskset the pool shrinks to what the process may use: 2 of the machine's 16 once ran
// 16 threads each for the conversion and the book.
void TestWorkerThreads::processorsFollowTheAffinity()
{
    cpu_set_t before;
    CPU_ZERO(&before);
    QCOMPARE(::sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned usable = UsableProcessors(), pool = WorkerThreads().count();
    ::sched_setaffinity(0, sizeof before, &before);
    QCOMPARE(usable, 1u);
    QCOMPARE(pool, 1u);
}

QTEST_GUILESS_MAIN(TestWorkerThreads)
#include "tst_workerthreads.moc"
