#include "HugePageProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace txtmerge {

#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)

namespace {

// One huge page a turn, three turns each, all held until the end, so that no turn takes the
// pages an earlier one gave back: under 3 ms where small pages cost 0.3 ns a byte, and 12 MiB in
// memory at most (the process may run under --memory-limit).
constexpr std::size_t hugePagesPerTurn = 1;
constexpr int rounds = 3;

struct Turn
{
    void* raw = MAP_FAILED;
    std::size_t span = 0;
    double nanoseconds = -1; // negative where the kernel refused
};

// Maps bytes of fresh memory aligned to hugePage, advised as advice, and times the touch of
// every small page of it; the mapping stays for the caller to free.
Turn touchFresh(std::size_t bytes, std::size_t hugePage, std::size_t smallPage, int advice)
{
    Turn turn;
    turn.span = bytes + hugePage;
    turn.raw =
        ::mmap(nullptr, turn.span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (turn.raw == MAP_FAILED)
        return turn;
    const auto begin = reinterpret_cast<std::uintptr_t>(turn.raw);
    auto* block = reinterpret_cast<volatile char*>((begin + hugePage - 1) & ~(hugePage - 1));
    if (::madvise(const_cast<char*>(block), bytes, advice) != 0)
        return turn;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < bytes; at += smallPage)
        block[at] = 1;
    const auto took = std::chrono::steady_clock::now() - start;
    turn.nanoseconds = double(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count());
    return turn;
}

} // namespace

FirstTouchCost measureFirstTouch(std::size_t hugePageBytes)
{
    const long smallPage = ::sysconf(_SC_PAGESIZE);
    if (hugePageBytes == 0 || smallPage <= 0 || hugePageBytes % std::size_t(smallPage) != 0)
        return {};
    const std::size_t bytes = hugePageBytes * hugePagesPerTurn;
    const int advice[2] = {MADV_NOHUGEPAGE, MADV_HUGEPAGE};
    Turn turns[2][rounds];
    bool refused = false;
    for (int round = 0; round < rounds && !refused; ++round) {
        for (int turn = 0; turn < 2 && !refused; ++turn) {
            const int huge = (round + turn) % 2; // each goes first in turn
            turns[huge][round] =
                touchFresh(bytes, hugePageBytes, std::size_t(smallPage), advice[huge]);
            refused = turns[huge][round].nanoseconds < 0;
        }
    }
    double median[2] = {0, 0};
    for (int huge = 0; huge < 2; ++huge) {
        double taken[rounds];
        for (int round = 0; round < rounds; ++round) {
            taken[round] = turns[huge][round].nanoseconds;
            if (turns[huge][round].raw != MAP_FAILED)
                ::munmap(turns[huge][round].raw, turns[huge][round].span);
        }
        std::sort(taken, taken + rounds);
        median[huge] = taken[rounds / 2];
    }
    if (refused)
        return {};
    // A clock too coarse to see the touch says 0, which tells the caller nothing was measured.
    return {median[1] / double(bytes), median[0] / double(bytes)};
}

#else

FirstTouchCost measureFirstTouch(std::size_t)
{
    return {};
}

#endif

} // namespace txtmerge
