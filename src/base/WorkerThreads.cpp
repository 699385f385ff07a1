/*
 * Runs posted jobs on a fixed set of threads that share one queue. post() adds a job under m_mutex
 * and wakes a thread; run() takes it from the front, performs it with that mutex released, and
 * finish() records the outcome under the job's own mutex, which lets wait() return or throw.
 */
#include "WorkerThreads.h"

#include "ThreadName.h"
#include "UsableProcessors.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace txtmerge {

void WorkerThreads::Job::wait()
{
    std::unique_lock lock(m_mutex);
    // The predicate also covers a job finished before wait() was called, whose notification has
    // already passed.
    m_changed.wait(lock, [this] { return m_done; });
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void WorkerThreads::Job::finish(std::exception_ptr failure)
{
    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(failure);
        m_done = true;
    }
    m_changed.notify_all();
}

unsigned WorkerThreads::perCore()
{
    return std::clamp(UsableProcessors(), 1u, 8u);
}

WorkerThreads::WorkerThreads(unsigned count, const char* name)
    : m_count(std::max(count, 1u)), m_name(name)
{
}

WorkerThreads::~WorkerThreads()
{
    // The queue is emptied under the lock, but its jobs are finished outside it. A job already
    // being performed runs to its end before join() returns.
    std::deque<std::shared_ptr<Job>> givenUp;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        givenUp.swap(m_queue);
    }
    m_queued.notify_all();
    const auto failure =
        std::make_exception_ptr(std::runtime_error("the job was given up unfinished"));
    for (const std::shared_ptr<Job>& job : givenUp)
        job->finish(failure);
    for (std::thread& thread : m_threads)
        thread.join();
}

void WorkerThreads::post(std::shared_ptr<Job> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_threads.empty()) {
            for (unsigned worker = 0; worker < m_count; ++worker)
                m_threads.emplace_back([this, worker] { run(worker); });
        }
        m_queue.push_back(std::move(job));
    }
    m_queued.notify_one();
}

void WorkerThreads::run(unsigned worker)
{
    NameThisThread((std::string(m_name) + '/' + std::to_string(worker)).c_str());
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        const std::shared_ptr<Job> job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        try {
            // An exception leaving a thread's function would end the process, so it is kept for
            // wait() to rethrow.
            job->perform(worker);
        } catch (...) {
            failure = std::current_exception();
        }
        job->finish(std::move(failure));
        lock.lock();
    }
}

} // namespace txtmerge
