#include "PodBuffer.h"

#include "Errors.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#if defined(__linux__)
#include <sys/mman.h>

namespace txtmerge {

#endif

namespace detail {

#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MREMAP_FIXED)

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;

// From this size on a block is a mapping of its own. realloc would serve it with mremap too, but
// at any address: a move off the huge-page grid splits every huge page already in the block.
constexpr std::size_t mappedFrom = hugePage;

bool isMapped(std::size_t bytes) { return bytes >= mappedFrom; }

std::size_t mappedSize(std::size_t bytes) { return (bytes + hugePage - 1) & ~(hugePage - 1); }

// An inaccessible range of size bytes at a huge-page boundary, or nullptr.
void* reserveAligned(std::size_t size)
{
    const std::size_t span = size + hugePage;
    void* raw =
        ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const auto aligned = (begin + hugePage - 1) & ~(hugePage - 1);
    if (aligned > begin)
        ::munmap(raw, aligned - begin);
    if (const std::size_t tail = begin + span - (aligned + size))
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    return reinterpret_cast<void*>(aligned);
}

void adviseHuge(void* block, std::size_t size) { ::madvise(block, size, MADV_HUGEPAGE); }

#if defined(MADV_POPULATE_WRITE)
// First touch of fresh memory costs a page fault and the zeroing of the page, which on some
// machines takes as long as the work done with it. When a large block grows, a helper thread has
// the system fault in the new part ahead of the writer, on another core. It only asks the system
// to populate the range, which changes no content: a range that has moved or gone by then is
// refused by the system and skipped.
class Prefaulter
{
public:
    static void request(void* begin, std::size_t size)
    {
        static Prefaulter* const prefaulter = new Prefaulter;  // lives until the process ends
        prefaulter->enqueue(static_cast<char*>(begin), size);
    }

private:
    Prefaulter() { std::thread([this] { run(); }).detach(); }

    void enqueue(char* begin, std::size_t size)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_ranges.size() >= 4)
                m_ranges.pop_front();  // the oldest is least likely to be ahead of the writer
            m_ranges.emplace_back(begin, size);
        }
        m_wake.notify_one();
    }

    void run()
    {
        for (;;) {
            std::pair<char*, std::size_t> range;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_ranges.empty(); });
                range = m_ranges.front();
                m_ranges.pop_front();
            }
            for (std::size_t at = 0; at < range.second; at += hugePage) {
                const std::size_t step = std::min(hugePage, range.second - at);
                if (::madvise(range.first + at, step, MADV_POPULATE_WRITE) != 0)
                    break;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<char*, std::size_t>> m_ranges;
};

// Ranges smaller than this are faulted in quickly enough by the writer itself.
constexpr std::size_t prefaultFrom = std::size_t(8) << 20;

void prefault(void* block, std::size_t from, std::size_t to)
{
    if (to > from && to - from >= prefaultFrom)
        Prefaulter::request(static_cast<char*>(block) + from, to - from);
}
#else
void prefault(void*, std::size_t, std::size_t) {}
#endif

void* mapFresh(std::size_t size)
{
    void* range = reserveAligned(size);
    if (!range)
        throw OutOfMemory();
    if (::mprotect(range, size, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(range, size);
        throw OutOfMemory();
    }
    adviseHuge(range, size);
    return range;
}

// Moves the mapping to a larger aligned range: the page tables move whole, the pages stay.
void* growMapping(void* block, std::size_t oldSize, std::size_t size)
{
    if (::mremap(block, oldSize, size, 0) != MAP_FAILED) {  // room right after it
        adviseHuge(block, size);
        return block;
    }
    void* target = reserveAligned(size);
    if (!target)
        throw OutOfMemory();
    void* moved = ::mremap(block, oldSize, size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
        ::munmap(target, size);
        throw OutOfMemory();
    }
    adviseHuge(moved, size);
    return moved;
}

} // namespace

void* growBlock(void* block, std::size_t oldBytes, std::size_t bytes)
{
    if (!isMapped(bytes)) {
        void* grown = std::realloc(block, bytes);
        if (!grown)
            throw OutOfMemory();
        return grown;
    }
    if (block && isMapped(oldBytes)) {
        void* grown = growMapping(block, mappedSize(oldBytes), mappedSize(bytes));
        prefault(grown, mappedSize(oldBytes), mappedSize(bytes));
        return grown;
    }
    void* mapped = mapFresh(mappedSize(bytes));
    prefault(mapped, mappedSize(oldBytes), mappedSize(bytes));
    if (block) {
        std::memcpy(mapped, block, oldBytes);
        std::free(block);
    }
    return mapped;
}

void freeBlock(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (isMapped(bytes))
        ::munmap(block, mappedSize(bytes));
    else
        std::free(block);
}

#else

void* growBlock(void* block, std::size_t, std::size_t bytes)
{
    void* grown = std::realloc(block, bytes);
    if (!grown)
        throw OutOfMemory();
    return grown;
}

void freeBlock(void* block, std::size_t) noexcept { std::free(block); }

#endif

} // namespace detail

} // namespace txtmerge
