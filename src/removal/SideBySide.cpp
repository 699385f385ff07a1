#include "SideBySide.h"

#include "base/WorkerThreads.h"
#include "base/YieldTimer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace txtmerge {

namespace {

// How often the caller's timer is looked at while it waits: a cancel stops the jobs within a
// few of these.
constexpr auto waitSlice = std::chrono::milliseconds(5);

// Thrown in a job told to stop; not a failure of its own.
struct Stopped
{
};

} // namespace

struct SideBySide::State
{
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = 0;
    std::exception_ptr failure; // the first
    std::atomic<bool> stop{false};

    void fail(std::exception_ptr error)
    {
        {
            std::lock_guard lock(mutex);
            if (!failure)
                failure = std::move(error);
        }
        stop.store(true, std::memory_order_relaxed);
    }
};

class SideBySide::Job final : public WorkerThreads::Job
{
public:
    Job(std::shared_ptr<State> state, std::function<void(YieldTimer&)> work)
        : m_state(std::move(state)), m_work(std::move(work))
    {
    }

private:
    void perform(unsigned) override
    {
        State& state = *m_state;
        // Looks at the flag a few thousand ticks apart, whatever the clock says.
        YieldTimer timer(
            [&state] {
                if (state.stop.load(std::memory_order_relaxed))
                    throw Stopped();
            },
            4096, std::chrono::steady_clock::duration::zero());
        try {
            if (!state.stop.load(std::memory_order_relaxed))
                m_work(timer);
        } catch (const Stopped&) {
        } catch (...) {
            state.fail(std::current_exception());
        }
        m_work = nullptr; // what it refers to may go once the waiter knows it ended
        {
            std::lock_guard lock(state.mutex);
            --state.running;
        }
        state.ended.notify_all();
    }

    std::shared_ptr<State> m_state;
    std::function<void(YieldTimer&)> m_work;
};

SideBySide::SideBySide(WorkerThreads& workers)
    : m_workers(workers), m_state(std::make_shared<State>())
{
}

SideBySide::~SideBySide()
{
    m_state->stop.store(true, std::memory_order_relaxed);
    std::unique_lock lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return m_state->running == 0; });
}

void SideBySide::post(std::function<void(YieldTimer&)> work)
{
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->running;
    }
    try {
        m_workers.post(std::make_shared<Job>(m_state, std::move(work)));
    } catch (...) {
        std::lock_guard lock(m_state->mutex);
        --m_state->running;
        throw;
    }
}

void SideBySide::runHere(const std::function<void(YieldTimer&)>& work, YieldTimer& timer)
{
    try {
        work(timer);
    } catch (...) {
        stopAndThrow(std::current_exception());
    }
}

void SideBySide::waitUntil(std::size_t running, YieldTimer& timer)
{
    for (;;) {
        {
            std::unique_lock lock(m_state->mutex);
            m_state->ended.wait_for(
                lock, waitSlice, [&] { return m_state->running <= running || m_state->failure; });
            if (m_state->failure) {
                lock.unlock();
                stopAndThrow(nullptr);
            }
            if (m_state->running <= running)
                return;
        }
        try {
            timer.check();
        } catch (...) {
            stopAndThrow(std::current_exception());
        }
    }
}

std::size_t SideBySide::running() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->running;
}

void SideBySide::stopAndThrow(std::exception_ptr failure)
{
    m_state->stop.store(true, std::memory_order_relaxed);
    std::unique_lock lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return m_state->running == 0; });
    // What the caller's thread met (a cancel, say) goes on before what the jobs met meanwhile.
    const std::exception_ptr first = failure ? failure : m_state->failure;
    lock.unlock();
    std::rethrow_exception(first);
}

} // namespace txtmerge
