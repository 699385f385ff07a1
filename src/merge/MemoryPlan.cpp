#include "MemoryPlan.h"

#include "base/MemoryBudget.h"
#include "book/BookCover.h"
#include "book/BookFont.h"
#include "book/MadeCover.h"
#include "MergeJob.h"

#include <algorithm>

namespace txtmerge {

namespace {

constexpr std::uint64_t MiB = std::uint64_t(1) << 20;
// Pieces of up to this size are read, decoded and written at a time; a small job takes smaller
// ones, so that its few pieces in flight stay small beside it.
constexpr std::uint64_t mostPieceBytes = 4 * MiB;
constexpr std::uint64_t leastPieceBytes = 2 * MiB;
constexpr std::uint64_t smallestPieceBytes = 256 << 10;  // under a tight limit
// What the program holds whatever the job: its code and libraries' data, threads' stacks (Qt's
// GUI module among them, 4.7 MB: a text under --memory-limit 32M peaked at 21.0 MB, 16.2 before).
constexpr std::uint64_t programBytes = 20 * MiB;
// A book's cover is drawn with Qt's painter and fonts, under a QGuiApplication and its fonts'
// configuration (5.7 MB more than a QCoreApplication, drawing included).
constexpr std::uint64_t guiBytes = 6 * MiB;
// The output's blocks on their way to the system.
constexpr std::uint64_t outputBytes = 6 * MiB;
// A piece in flight holds its raw bytes, its decoded lines and their index: a few times its
// size, and three are in flight.
constexpr std::uint64_t piecesInFlight = 8;
// A piece being converted holds its lines and their conversion, each with its index.
constexpr std::uint64_t convertedPieceWeight = 3;
// A book's deflating: the parts waiting for the zip's thread, and for each worker its
// compressors (about 0.9 MiB for levels 1 and 2) with a part going in and out.
// The start of a book held while its heading rule is chosen (HeadingChoice): the lines of
// 512,000 characters, each a character at the least, with their ends and breaks.
constexpr std::uint64_t bookBytes = 6 * MiB + 8 * MiB;
constexpr std::uint64_t bookWorkerBytes = 2 * MiB;
// What a shard of the removal holds beyond its share of the budget (see PlanMemory).
constexpr std::uint64_t shardBytes = 3 * MiB;
// Under a limit, a worker for each this much of the room.
constexpr std::uint64_t roomPerWorker = 8 * MiB;
// A worker's address space: its stack and, in a 64-bit process, the arena the allocator reserves
// for the thread (64 MiB, little of it ever used). Under a limit on the address space (ulimit -v)
// fewer workers start, so that their reservations leave the room the budgets count on.
constexpr std::uint64_t workerAddressSpace = (sizeof(void*) >= 8 ? 72 : 9) * MiB;
// Without a limit: memory besides the removal's, and the share of what is free it may take.
constexpr std::uint64_t otherMemory = 128 * MiB;
constexpr std::uint64_t leastRemovalBudget = 64 << 10;

} // namespace

MemoryPlan PlanMemory(const MergeJob& job, std::uint64_t inputBytes, const MemoryNeeds& needs)
{
    MemoryPlan plan;
    plan.workers = unsigned(std::clamp<std::uint64_t>(
        AvailableAddressSpace() / workerAddressSpace, 1, std::max(needs.workers, 1u)));
    plan.coverBytes = coverScalingBytes;
    if (job.memoryLimit) {
        // The font's bytes are held from the start, and cut at the end with HarfBuzz's tables
        // beside them; the characters it must hold are counted all along.
        const std::uint64_t font =
            needs.fontBytes ? needs.fontSubsetBytes + CodePoints::memoryBytes : 0;
        const std::uint64_t held =
            programBytes + needs.tableBytes + (needs.book ? guiBytes : 0) + needs.fontBytes;
        plan.coverBytes = job.memoryLimit > held ? job.memoryLimit - held : 0;
        const std::uint64_t taken =
            programBytes + outputBytes + needs.tableBytes +
            (needs.book ? bookBytes + guiBytes : 0) + needs.fontBytes + font +
            (needs.bookSeries ? madeCoverBytes : 0);
        std::uint64_t room = job.memoryLimit > taken ? job.memoryLimit - taken : 0;
        plan.workers = unsigned(std::clamp<std::uint64_t>(room / roomPerWorker, 1, plan.workers));
        if (needs.book)
            room -= std::min(room, plan.workers * bookWorkerBytes);
        room -= std::min(room, plan.workers * needs.workerBytes);
        plan.pieceBytes = std::size_t(std::clamp(room / 32, smallestPieceBytes, mostPieceBytes));
        // The conversion's pieces take at most a quarter of the room, one at the least.
        if (needs.conversion || needs.cleanup) {
            const std::uint64_t fits = room / 4 / (convertedPieceWeight * plan.pieceBytes);
            plan.piecesConverted = int(std::clamp<std::uint64_t>(fits, 1, plan.workers + 1));
        }
        // A book holds the lines before its first heading (64 KiB at most) and then copies the
        // rest of that piece once, with them, to take it as text: a piece more.
        const std::uint64_t pieces =
            (piecesInFlight + (needs.book ? 1 : 0) +
             convertedPieceWeight * std::uint64_t(plan.piecesConverted)) *
            plan.pieceBytes;
        // Each shard beyond the first: its thread's allocator keeps the blocks its small table
        // and store left when they grew on their own, and its table grows with the others'.
        const std::uint64_t shards = (std::clamp(needs.processors, 2u, plan.workers + 1) - 2) *
                                     shardBytes;
        room -= std::min(room / 2, shards);
        // The spill's file buffers take up to a quarter more than its budget.
        plan.removalBudget = std::max((room > pieces ? room - pieces : 0) / 5 * 4,
                                      leastRemovalBudget);
    } else {
        plan.pieceBytes =
            std::size_t(std::clamp(inputBytes / 16, leastPieceBytes, mostPieceBytes));
        plan.piecesConverted = needs.conversion || needs.cleanup ? int(plan.workers) + 1 : 0;
        const std::uint64_t free = AvailableMemory() / 4 * 3;
        plan.removalBudget = std::max(free > otherMemory ? free - otherMemory : 0, free / 4);
    }
    if (job.removalBudget)
        plan.removalBudget = job.removalBudget;
    plan.removalShards =
        job.removalShards ? job.removalShards
                          : std::clamp(needs.processors, 2u, plan.workers + 1) - 1;
    if (!job.deleteRepeat) {
        plan.removalBudget = 0;
        plan.removalShards = 1;
    }
    return plan;
}

} // namespace txtmerge
