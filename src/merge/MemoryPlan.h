#pragma once

#include <cstddef>
#include <cstdint>

namespace txtmerge {

struct MergeJob;

// What a merge holds besides its pieces, the output's blocks and the removal: the tables of a
// conversion between Simplified and Traditional Chinese and the compiled cleanup rules, made
// before the plan, and how many threads could convert or clean pieces at once.
struct MemoryNeeds
{
    std::uint64_t tableBytes = 0;
    bool conversion = false;
    bool cleanup = false;           // pieces are cleaned on the workers (PieceCleanup)
    std::uint64_t workerBytes = 0;  // what each worker holds besides its piece: the cleanup's
    bool book = false;    // the book's parts are deflated on the workers
    bool bookSeries = false; // each book of the series draws its cover as the text goes
    // A font embedded in the book: its bytes, held the whole run, and what cutting it at the
    // book's end holds besides (FontSubsetBytes).
    std::uint64_t fontBytes = 0;
    std::uint64_t fontSubsetBytes = 0;
    unsigned workers = 1; // the most the processors would take (WorkerThreads::perCore)
    unsigned processors = 1; // those this process may use (UsableProcessors)
};

// How a merge shares out the memory it may use: the size of the pieces read ahead, how many of
// them are converted at once, and the budget of the removal of repeated lines, past which it
// goes on on the disk. Under a limit on the whole process (MergeJob::memoryLimit), the program
// itself, a conversion's tables, the pieces in flight and the output's blocks come off the limit
// first, and the removal has what is left; without one, the removal has a share of what the
// system has free.
struct MemoryPlan
{
    std::size_t pieceBytes = 0;
    std::uint64_t removalBudget = 0;  // 0 when the job removes nothing
    // The merge's worker threads (the conversion's and the book's): all the processors give,
    // unless the limit leaves room for fewer, each taking its pieces or parts.
    unsigned workers = 1;
    // Pieces the conversion or the cleanup takes at once beyond the one the merge has: each
    // worker's, and one to hand over while they work, unless the limit leaves room for fewer. 0
    // without either.
    int piecesConverted = 0;
    // What a book's cover may hold while it is scaled down or made, before any text is read:
    // under a limit, all of it but the program and a conversion's tables.
    std::uint64_t coverBytes = 0;
    // The shards the removal of repeated lines judges side by side, and the buckets its spill
    // judges at once: one a worker (the merge's own thread takes one of them), sharing the
    // removal's budget, and one a processor but one, which the reading and the writing of the
    // merge keep busy: with two processors, one shard on the merge's thread. 1 without removal.
    unsigned removalShards = 1;
};

MemoryPlan PlanMemory(const MergeJob& job, std::uint64_t inputBytes, const MemoryNeeds& needs = {});

} // namespace txtmerge
