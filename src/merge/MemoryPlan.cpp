#include "MemoryPlan.h"

#include "base/MemoryBudget.h"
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
// What the program holds whatever the job: its code and libraries' data, threads' stacks.
constexpr std::uint64_t programBytes = 16 * MiB;
// The output's blocks on their way to the system.
constexpr std::uint64_t outputBytes = 6 * MiB;
// A piece in flight holds its raw bytes, its decoded lines and their index: a few times its
// size, and three are in flight.
constexpr std::uint64_t piecesInFlight = 8;
// Without a limit: memory besides the removal's, and the share of what is free it may take.
constexpr std::uint64_t otherMemory = 128 * MiB;
constexpr std::uint64_t leastRemovalBudget = 64 << 10;

} // namespace

MemoryPlan PlanMemory(const MergeJob& job, std::uint64_t inputBytes)
{
    MemoryPlan plan;
    if (job.memoryLimit) {
        const std::uint64_t room =
            job.memoryLimit > programBytes + outputBytes ? job.memoryLimit - programBytes - outputBytes
                                                         : 0;
        plan.pieceBytes = std::size_t(std::clamp(room / 32, smallestPieceBytes, mostPieceBytes));
        const std::uint64_t pieces = piecesInFlight * plan.pieceBytes;
        // The spill's file buffers take up to a quarter more than its budget.
        plan.removalBudget = std::max((room > pieces ? room - pieces : 0) / 5 * 4,
                                      leastRemovalBudget);
    } else {
        plan.pieceBytes =
            std::size_t(std::clamp(inputBytes / 16, leastPieceBytes, mostPieceBytes));
        const std::uint64_t free = AvailableMemory() / 4 * 3;
        plan.removalBudget = std::max(free > otherMemory ? free - otherMemory : 0, free / 4);
    }
    if (job.removalBudget)
        plan.removalBudget = job.removalBudget;
    if (!job.deleteRepeat)
        plan.removalBudget = 0;
    return plan;
}

} // namespace txtmerge
