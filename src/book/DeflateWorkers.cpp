#include "DeflateWorkers.h"

#include "base/Errors.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>

namespace txtmerge {

class DeflateWorkers::Job
{
public:
    Job(PodBuffer<char> bytes, int level) : m_input(std::move(bytes)), m_level(level) {}

    int level() const { return m_level; }

    void perform(libdeflate_compressor* compressor)
    {
        Result result;
        result.level = m_level;
        result.size = m_input.size();
        result.crc = std::uint32_t(libdeflate_crc32(0, m_input.data(), m_input.size()));
        const std::size_t bound =
            libdeflate_deflate_compress_bound(compressor, m_input.size());
        result.deflated.resize(bound);
        const std::size_t size = libdeflate_deflate_compress(
            compressor, m_input.data(), m_input.size(), result.deflated.data(), bound);
        if (size == 0 && !m_input.empty())
            throw OutOfMemory();  // cannot happen within the bound
        result.deflated.resize(size);
        m_input.release();
        finish(std::move(result), nullptr);
    }

    void finish(Result result, std::exception_ptr failure)
    {
        {
            std::lock_guard lock(m_mutex);
            m_result = std::move(result);
            m_failure = failure;
            m_done = true;
        }
        m_changed.notify_all();
    }

    Result take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::move(m_result);
    }

private:
    PodBuffer<char> m_input;
    const int m_level;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    Result m_result;
    std::exception_ptr m_failure;
};

DeflateWorkers::~DeflateWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

DeflateWorkers::Ticket DeflateWorkers::deflate(PodBuffer<char> bytes, int level)
{
    auto job = std::make_shared<Job>(std::move(bytes), std::clamp(level, 1, 12));
    {
        std::lock_guard lock(m_mutex);
        if (m_threads.empty()) {
            // One a core: the merge's own threads wait on the disk or on these, mostly.
            const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
            for (unsigned i = 0; i < count; ++i)
                m_threads.emplace_back([this] { run(); });
        }
        m_queue.push_back(job);
    }
    m_queued.notify_one();
    return job;
}

DeflateWorkers::Result DeflateWorkers::take(const Ticket& ticket) { return ticket->take(); }

void DeflateWorkers::run()
{
    // A compressor for each level asked for, made at need.
    std::array<libdeflate_compressor*, 13> compressors{};
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            break;
        Ticket job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        try {
            libdeflate_compressor*& compressor = compressors[std::size_t(job->level())];
            if (!compressor)
                compressor = libdeflate_alloc_compressor(job->level());
            if (!compressor)
                throw OutOfMemory();
            job->perform(compressor);
        } catch (...) {
            job->finish({}, std::current_exception());
        }
        lock.lock();
    }
    for (libdeflate_compressor* compressor : compressors)
        libdeflate_free_compressor(compressor);
}

} // namespace txtmerge
