#pragma once

namespace txtmerge {

// Hints that the memory at address will soon be read, so that its cache line is on its way while
// other work goes on. Only a hint: where the compiler offers none, nothing happens.
inline void prefetchForRead(const void* address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 0, 3);
#else
    (void)address;
#endif
}

} // namespace txtmerge
