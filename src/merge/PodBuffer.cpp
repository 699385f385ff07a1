/*
 * Grows and frees raw heap blocks, asking Linux for huge pages under those of 8 MiB or more.
 */
#include "PodBuffer.h"

#include "Errors.h"

#include <cstdlib>
#include <cstdint>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace detail {

void* growBlock(void* block, std::size_t bytes)
{
    void* grown = std::realloc(block, bytes);
    // A failed realloc leaves the old block valid and still the caller's.
    if (!grown)
        throw OutOfMemory();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t hugePage = std::size_t(2) << 20;
    if (bytes >= 4 * hugePage) {
        // Rounded inward to whole pages inside the block: 9 MiB starting at 1 MiB gives 2 to 10
        // MiB.
        auto begin = (reinterpret_cast<std::uintptr_t>(grown) + hugePage - 1) & ~(hugePage - 1);
        auto end = (reinterpret_cast<std::uintptr_t>(grown) + bytes) & ~(hugePage - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
    return grown;
}

void freeBlock(void* block) noexcept { std::free(block); }

} // namespace detail
