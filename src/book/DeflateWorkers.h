#pragma once

#include "base/PodBuffer.h"
#include "base/WorkerThreads.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct libdeflate_compressor;

namespace txtmerge {

// Deflates whole buffers (the parts of a book) with libdeflate, on the merge's worker threads,
// several at once, while whoever hands them in goes on; each result is taken in the order the
// archive needs it. libdeflate compresses a whole buffer several times faster than zlib's
// stream, at the same ratio.
class DeflateWorkers
{
public:
    struct Result
    {
        PodBuffer<char> deflated;  // raw deflate, no zlib header
        std::uint32_t crc = 0;     // of the input, as a zip entry's header holds it
        std::uint64_t size = 0;    // of the input
        int level = 1;             // libdeflate's, that made it
    };
    class Job;
    using Ticket = std::shared_ptr<Job>;

    // workers: outlive this; a job still queued when this goes keeps what it needs.
    explicit DeflateWorkers(WorkerThreads& workers);
    DeflateWorkers(const DeflateWorkers&) = delete;
    DeflateWorkers& operator=(const DeflateWorkers&) = delete;

    // Queues the bytes, to be deflated at libdeflate's level (1, the fastest, to 12); returns at
    // once.
    Ticket deflate(PodBuffer<char> bytes, int level);
    // Waits for the job; throws what deflating it threw (OutOfMemory).
    static Result take(const Ticket& ticket);

private:
    // Each thread's compressors, one a level asked for, made at need.
    class Compressors
    {
    public:
        explicit Compressors(unsigned threads) : m_byThread(threads) {}
        unsigned threads() const { return unsigned(m_byThread.size()); }
        ~Compressors();
        Compressors(const Compressors&) = delete;
        Compressors& operator=(const Compressors&) = delete;
        // Throws OutOfMemory when libdeflate cannot make one.
        libdeflate_compressor* at(unsigned thread, int level);

    private:
        std::vector<std::array<libdeflate_compressor*, 13>> m_byThread;
    };

    WorkerThreads& m_workers;
    // Shared with the jobs: one given up or still running when this goes still has them.
    std::shared_ptr<Compressors> m_compressors;
};

} // namespace txtmerge
