#pragma once

#include "base/PodBuffer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace txtmerge {

// Deflates whole buffers (the parts of a book) with libdeflate, on threads of its own, several
// at once, while whoever hands them in goes on; each result is taken in the order the archive
// needs it. libdeflate compresses a whole buffer several times faster than zlib's stream, at
// the same ratio.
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

    DeflateWorkers() = default;
    ~DeflateWorkers();
    DeflateWorkers(const DeflateWorkers&) = delete;
    DeflateWorkers& operator=(const DeflateWorkers&) = delete;

    // Queues the bytes, to be deflated at libdeflate's level (1, the fastest, to 12); returns at
    // once. The threads start with the first.
    Ticket deflate(PodBuffer<char> bytes, int level);
    // Waits for the job; throws what deflating it threw (OutOfMemory).
    static Result take(const Ticket& ticket);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<Ticket> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace txtmerge
