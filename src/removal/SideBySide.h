#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace txtmerge {

class WorkerThreads;
class YieldTimer;

// Work handed to the merge's worker threads while the thread that hands it in waits for it, and
// keeps its own yield going meanwhile: the caller's yield (where a merge looks for a cancel and
// tells its progress) only ever runs on the caller's thread. A job gets a timer of its own,
// which stops it once the jobs are told to stop: when the caller's yield throws, or when a job
// fails. Every job has ended before a failure goes on, so that none outlives what it works on;
// what the caller's thread met goes on rather than a job's failure, else the first job's.
class SideBySide
{
public:
    // workers: outlive this; none of their jobs waits on another.
    explicit SideBySide(WorkerThreads& workers);
    // Stops the jobs still running and waits for them.
    ~SideBySide();
    SideBySide(const SideBySide&) = delete;
    SideBySide& operator=(const SideBySide&) = delete;

    // Starts work on a worker, with a timer for it to tick as it goes.
    void post(std::function<void(YieldTimer& timer)> work);
    // Runs work on this thread with the caller's timer, as one of the jobs: when it throws, the
    // others are stopped and waited for before the failure goes on.
    void runHere(const std::function<void(YieldTimer& timer)>& work, YieldTimer& timer);
    // Returns once at most `running` of the jobs posted are still running, checking the caller's
    // timer every few milliseconds in the meantime. Throws what that timer's yield threw, or
    // the first failure of a job, once all of them have ended.
    void waitUntil(std::size_t running, YieldTimer& timer);
    // Jobs posted that have not ended.
    std::size_t running() const;

private:
    struct State;
    class Job;
    // Stops the jobs, waits for every one of them, and throws failure, else the first job's.
    [[noreturn]] void stopAndThrow(std::exception_ptr failure);

    WorkerThreads& m_workers;
    std::shared_ptr<State> m_state; // shared with the jobs, which may end after this is gone
};

} // namespace txtmerge
