#include "PageFaultAhead.h"

#include "HugePagePolicy.h"
#include "ThreadName.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace txtmerge {

namespace {

// Work is done a piece at a time, so that stop() waits little.
constexpr std::size_t pieceBytes = std::size_t(2) << 20;
// Smaller buffers live on the heap, among other blocks: their pages are not this one's.
constexpr std::size_t smallestBuffer = std::size_t(4) << 20;
// False when the kernel cannot do it.
bool populate(const char* from, const char* to)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // 4 KiB on x86; 4, 16 or 64 KiB on ARM, as the kernel was built.
    static const auto pageBytes = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(from) & ~(pageBytes - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(to) & ~(pageBytes - 1);
    if (end <= begin)
        return true;
    const int result = ::madvise(reinterpret_cast<void*>(begin), end - begin,
                                 MADV_POPULATE_WRITE);
    return result == 0 || errno != EINVAL;
#else
    (void)from;
    (void)to;
    return false;
#endif
}

} // namespace

PageFaultAhead::PageFaultAhead(std::size_t window) : m_window(window)
{
    m_thread = std::thread([this] {
        NameThisThread("fault-ahead");
        run();
    });
}

PageFaultAhead::~PageFaultAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_data = nullptr;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PageFaultAhead::follow(const char* data, std::size_t filled, std::size_t capacity)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_working || capacity < smallestBuffer)
            return;
        if (data != m_data) {
            m_data = data;
            m_from = m_to = 0;
        }
        // Only whole pages past the filled part: those the filler has touched need nothing.
        m_from = std::max(m_from, filled);
        m_to = std::max(m_to, std::min(capacity, filled + m_window));
    }
    m_changed.notify_all();
}

void PageFaultAhead::stop()
{
    std::unique_lock lock(m_mutex);
    m_data = nullptr;
    m_from = m_to = 0;
    m_changed.wait(lock, [this] { return !m_busy; });
}

void PageFaultAhead::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || (m_data && m_from < m_to); });
        if (m_quit)
            return;
        const char* const data = m_data;
        const std::size_t from = m_from, to = std::min(m_to, m_from + pieceBytes);
        m_busy = true;
        lock.unlock();
        // What huge pages cost here tells whether they keep their place (HugePagePolicy).
        const bool huge = processPageAdvice() == PageAdvice::Huge;
        const auto start = std::chrono::steady_clock::now();
        const bool done = populate(data + from, data + to);
        if (done && huge && to > from) {
            const std::chrono::duration<double, std::nano> took =
                std::chrono::steady_clock::now() - start;
            reportHugePageFaults(to - from, took.count());
        }
        lock.lock();
        m_busy = false;
        if (!done)
            m_working = false;
        if (m_data == data)
            m_from = std::max(m_from, to);
        m_changed.notify_all();
    }
}

} // namespace txtmerge
