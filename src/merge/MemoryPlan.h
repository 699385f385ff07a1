#pragma once

#include <cstddef>
#include <cstdint>

namespace txtmerge {

struct MergeJob;

// How a merge shares out the memory it may use: the size of the pieces read ahead, and the
// budget of the removal of repeated lines, past which it goes on on the disk. Under a limit on
// the whole process (MergeJob::memoryLimit), the program itself, the pieces in flight and the
// output's blocks come off the limit first, and the removal has what is left; without one, the
// removal has a share of what the system has free.
struct MemoryPlan
{
    std::size_t pieceBytes = 0;
    std::uint64_t removalBudget = 0;  // 0 when the job removes nothing
};

MemoryPlan PlanMemory(const MergeJob& job, std::uint64_t inputBytes);

} // namespace txtmerge
