/*
 * Turns each buffer into a job that a worker thread deflates. deflate() posts the job and returns
 * it as a ticket, perform() fills in its result on a worker, and take() waits before moving that
 * out. The jobs share one table of compressors, kept for reuse.
 */
#include "DeflateWorkers.h"

#include "base/Errors.h"

#include <libdeflate.h>

#include <algorithm>

namespace txtmerge {

class DeflateWorkers::Job : public WorkerThreads::Job
{
public:
    Job(PodBuffer<char> bytes, int level, std::shared_ptr<Compressors> compressors)
        : m_input(std::move(bytes)), m_level(level), m_compressors(std::move(compressors))
    {
    }

    // After wait().
    Result takeResult() { return std::move(m_result); }

protected:
    void perform(unsigned worker) override
    {
        libdeflate_compressor* const compressor = m_compressors->at(worker, m_level);
        m_result.level = m_level;
        m_result.size = m_input.size();
        m_result.crc = std::uint32_t(libdeflate_crc32(0, m_input.data(), m_input.size()));
        const std::size_t bound =
            libdeflate_deflate_compress_bound(compressor, m_input.size());
        // Sized for the worst case first, since libdeflate returns 0 when the output does not fit,
        // then cut to the real size.
        m_result.deflated.resize(bound);
        const std::size_t size = libdeflate_deflate_compress(
            compressor, m_input.data(), m_input.size(), m_result.deflated.data(), bound);
        if (size == 0 && !m_input.empty())
            throw OutOfMemory();  // cannot happen within the bound
        m_result.deflated.resize(size);
        m_input.release();
    }

private:
    PodBuffer<char> m_input;
    const int m_level;
    const std::shared_ptr<Compressors> m_compressors;
    Result m_result;
};

DeflateWorkers::Compressors::~Compressors()
{
    // Slots never asked for are still null, which libdeflate's free accepts.
    for (const auto& levels : m_byThread)
        for (libdeflate_compressor* compressor : levels)
            libdeflate_free_compressor(compressor);
}

// Takes no lock: this relies on each worker passing its own index, so that no two threads share a
// row.
libdeflate_compressor* DeflateWorkers::Compressors::at(unsigned thread, int level)
{
    libdeflate_compressor*& compressor = m_byThread[thread][std::size_t(level)];
    if (!compressor)
        compressor = libdeflate_alloc_compressor(level);
    if (!compressor)
        throw OutOfMemory();
    return compressor;
}

DeflateWorkers::DeflateWorkers(WorkerThreads& workers)
    : m_workers(workers), m_compressors(std::make_shared<Compressors>(workers.count()))
{
}

DeflateWorkers::Ticket DeflateWorkers::deflate(PodBuffer<char> bytes, int level)
{
    // Level 0 becomes 1 and 20 becomes 12, which keeps the level within the table's 13 slots.
    auto job = std::make_shared<Job>(std::move(bytes), std::clamp(level, 1, 12), m_compressors);
    m_workers.post(job);
    return job;
}

DeflateWorkers::Result DeflateWorkers::take(const Ticket& ticket)
{
    ticket->wait();
    return ticket->takeResult();
}

} // namespace txtmerge
