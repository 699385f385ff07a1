/*
 * Gathers bytes into 1 MiB blocks and passes them through a short queue to one thread, which calls
 * the writer. put() fills the current block without the lock, so put() and drain() must not run at
 * the same time; the queue, the spare blocks and the flags are shared under the mutex. A failure
 * is never reset: later blocks are dropped. Call drain() before destruction to keep the last
 * bytes.
 */
#include "WriteBehind.h"

#include "base/ThreadName.h"

#include <algorithm>

namespace txtmerge {

namespace {
constexpr std::size_t blockBytes = std::size_t(1) << 20;
// Blocks waiting for the thread: the maker is held back rather than memory growing.
constexpr std::size_t mostQueued = 2;
} // namespace

WriteBehind::WriteBehind(Writer writer) : m_writer(std::move(writer)) {}

WriteBehind::~WriteBehind()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool WriteBehind::put(const char* data, std::size_t size)
{
    while (size > 0) {
        if (m_current.capacity() < blockBytes)
            m_current.reserve(blockBytes);
        // A put of 2.5 MiB into an empty block hands off two full blocks and leaves 0.5 MiB for
        // the next put() or drain().
        const std::size_t take = std::min(size, blockBytes - m_current.size());
        m_current.append(data, take);
        data += take;
        size -= take;
        if (m_current.size() == blockBytes)
            handOff();
    }
    std::lock_guard lock(m_mutex);
    return !m_failed;
}

void WriteBehind::handOff()
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread([this] {
            NameThisThread("writer");
            run();
        });
    m_changed.wait(lock, [this] { return m_queue.size() < mostQueued || m_failed; });
    if (m_failed) {
        // Emptied although its bytes are lost: a block left full would make take 0 in put(), whose
        // loop would then never end.
        m_current.clear();
        return;
    }
    m_queue.push_back(std::move(m_current));
    m_current = PodBuffer<char>();
    if (!m_spare.empty()) {
        m_current = std::move(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    m_changed.notify_all();
}

bool WriteBehind::drain()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) {
            // Nothing ever went to the thread: the few bytes are written here.
            const bool written = m_failed || m_current.size() == 0 ||
                                 m_writer(m_current.data(), m_current.size());
            m_current.clear();
            m_failed = m_failed || !written;
            return !m_failed;
        }
    }
    if (m_current.size() > 0)
        handOff();
    std::unique_lock lock(m_mutex);
    // A failed write empties the queue too.
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_writing; });
    return !m_failed;
}

void WriteBehind::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        PodBuffer<char> block = std::move(m_queue.front());
        m_queue.pop_front();
        // The block has already left the queue, so without this flag drain() could see an empty
        // queue and return before the write ended.
        m_writing = true;
        lock.unlock();
        const bool written = m_writer(block.data(), block.size());
        lock.lock();
        m_writing = false;
        if (!written) {
            m_failed = true;
            m_queue.clear();
        }
        block.clear();
        m_spare.push_back(std::move(block));
        m_changed.notify_all();
    }
}

} // namespace txtmerge
