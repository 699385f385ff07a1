#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace txtmerge {

// Threads that do the jobs handed to them, in the order the jobs came, while whoever hands them
// in goes on and later waits for each. The threads start with the first job, each named after
// the pool and its number ("worker/3"). Jobs still queued when the threads are destroyed are
// given up: waiting for one throws instead of waiting for ever. A merge makes one pool and hands
// it to whatever of it works on several processors (the conversion, the book's deflating), so
// that together they never start more threads than the processors they can use.
class WorkerThreads
{
public:
    class Job
    {
    public:
        virtual ~Job() = default;
        // Waits until the job is done or given up; throws what doing it threw.
        void wait();

    protected:
        // On one of the threads; worker numbers that thread, from 0 to count() - 1, for what a
        // thread keeps of its own between jobs.
        virtual void perform(unsigned worker) = 0;

    private:
        friend class WorkerThreads;
        void finish(std::exception_ptr failure);

        std::mutex m_mutex;
        std::condition_variable m_changed;
        bool m_done = false;
        std::exception_ptr m_failure;
    };

    // One a processor this process may use (UsableProcessors), at most 8: the merge's own
    // threads mostly wait on the disk or on these.
    static unsigned perCore();

    // name: at most 10 bytes, so that the thread's number fits beside it.
    explicit WorkerThreads(unsigned count = perCore(), const char* name = "worker");
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // How many jobs are done at once.
    unsigned count() const { return m_count; }
    // Queues the job; returns at once.
    void post(std::shared_ptr<Job> job);

private:
    void run(unsigned worker);

    const unsigned m_count;
    const char* const m_name;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace txtmerge
