// The worker threads do every job on a thread of their own numbering, hand back what a job threw
// to whoever waits for it, and give up queued jobs when they go: a waiter is never left waiting.

#include "base/WorkerThreads.h"

#include <QTest>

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

} // namespace

class TestWorkerThreads final : public QObject
{
    Q_OBJECT
private slots:
    void doesEveryJobAndHandsBackFailures();
    void queuedJobsAreGivenUpWhenTheThreadsGo();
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

QTEST_GUILESS_MAIN(TestWorkerThreads)
#include "tst_workerthreads.moc"
