#include "PodBuffer.h"

#include "Errors.h"
#include "HugePagePolicy.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace txtmerge {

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

// Huge pages where this machine touches them faster, small ones where it does not (see
// HugePagePolicy); the range stays aligned either way, so that the choice is the kernel's to keep.
void advisePageSize(void* block, std::size_t size)
{
    advisePages(block, size, processPageAdvice());
}

void* mapFresh(std::size_t size)
{
    void* range = reserveAligned(size);
    if (!range)
        throw OutOfMemory();
    if (::mprotect(range, size, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(range, size);
        throw OutOfMemory();
    }
    advisePageSize(range, size);
    return range;
}

// Moves the mapping to a larger aligned range: the page tables move whole, the pages stay.
void* growMapping(void* block, std::size_t oldSize, std::size_t size)
{
    if (::mremap(block, oldSize, size, 0) != MAP_FAILED) {  // room right after it
        advisePageSize(block, size);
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
    advisePageSize(moved, size);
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
        return growMapping(block, mappedSize(oldBytes), mappedSize(bytes));
    }
    void* mapped = mapFresh(mappedSize(bytes));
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
