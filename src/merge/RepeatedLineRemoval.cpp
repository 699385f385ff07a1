#include "RepeatedLineRemoval.h"

#include "Errors.h"
#include "LineHash.h"
#include "LineList.h"
#include "YieldTimer.h"

#include <algorithm>
#include <limits>

namespace {


// The set's table and the stored lines are far larger than the caches, so each line would wait
// for memory three times in a row: for its slot, for the offsets of the line in that slot, and for
// that line's text. Lines are therefore handled in a pipeline, each stage a few lines behind the
// one before: hash the line and fetch its slot; look at the slot and fetch the offsets of the line
// found there; fetch that line's text; insert. The fetches are hints only; the insertions go in
// order, so the first occurrence of each line still wins.
constexpr std::size_t stageDistance = 8;
constexpr std::size_t pipelineDepth = 3 * stageDistance;
// Per-line values of the lines in flight; larger than the pipeline, a power of two.
constexpr std::size_t ringSize = 32;
static_assert(ringSize > pipelineDepth && (ringSize & (ringSize - 1)) == 0);

inline void prefetch(const void* address) { __builtin_prefetch(address, 0, 3); }

// An open-addressing set of line indices. Each slot keeps 32 bits of the line's hash beside the
// index, so most probes that do not match are settled without touching the line's text.
class LineIndexSet
{
public:
    LineIndexSet(const LineList& lines, std::size_t lineCount, YieldTimer& timer) : m_lines(lines)
    {
        std::size_t capacity = 16;
        while (capacity < lineCount + lineCount / 2)
            capacity *= 2;
        m_slots.resize(capacity);
        // Clearing a table of hundreds of megabytes takes a while: it yields between slices.
        constexpr std::size_t slice = (std::size_t(1) << 20) / sizeof(Slot);
        for (std::size_t at = 0; at < capacity; at += slice) {
            std::memset(m_slots.data() + at, 0, std::min(slice, capacity - at) * sizeof(Slot));
            timer.check();
        }
        m_mask = capacity - 1;
    }

    static std::uint64_t hashOf(LineList::Bytes line)
    {
        return linehash::hashBytes(line.data, line.size);
    }

    void prefetchSlot(std::uint64_t hash) const { prefetch(&m_slots[hash & m_mask]); }

    // The line in the home slot of hash, when its tag matches: the likely equal earlier line.
    std::uint32_t candidate(std::uint64_t hash) const
    {
        const Slot& slot = m_slots[hash & m_mask];
        return slot.tag == tagOf(hash) ? slot.indexPlusOne : 0;
    }

    // Inserts the line at index unless an equal line is there already; true when inserted.
    bool insert(std::uint32_t index, std::uint64_t hash)
    {
        const LineList::Bytes line = m_lines.storedBytes(index);
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.indexPlusOne == 0) {
                slot = {tag, index + 1};
                return true;
            }
            if (slot.tag != tag)
                continue;
            const LineList::Bytes other = m_lines.storedBytes(slot.indexPlusOne - 1);
            if (other.size == line.size && std::memcmp(other.data, line.data, line.size) == 0)
                return false;
        }
    }

private:
    static std::uint32_t tagOf(std::uint64_t hash) { return std::uint32_t(hash >> 32); }

    struct Slot
    {
        std::uint32_t tag;
        std::uint32_t indexPlusOne;  // 0: empty
    };
    const LineList& m_lines;
    PodBuffer<Slot> m_slots;
    std::size_t m_mask = 0;
};

} // namespace

void DeleteRepeatLines(LineList& lines, const std::function<void()>& yield)
{
    const std::size_t count = std::size_t(lines.Count());
    if (count >= std::numeric_limits<std::uint32_t>::max())
        throw OutOfMemory();
    PodBuffer<std::uint8_t> keep;
    keep.resize(count);
    YieldTimer timer(yield);
    {
        LineIndexSet seen(lines, count, timer);
        std::uint64_t hashes[ringSize];
        std::uint32_t candidates[ringSize] = {};
        for (std::size_t step = 0; step < count + pipelineDepth; ++step) {
            if (step < count) {
                const std::uint64_t hash = LineIndexSet::hashOf(lines.storedBytes(qsizetype(step)));
                hashes[step % ringSize] = hash;
                seen.prefetchSlot(hash);
            }
            if (step >= stageDistance && step - stageDistance < count) {
                const std::size_t at = (step - stageDistance) % ringSize;
                candidates[at] = seen.candidate(hashes[at]);
                if (candidates[at])
                    lines.prefetchBounds(candidates[at] - 1);
            }
            if (step >= 2 * stageDistance && step - 2 * stageDistance < count) {
                const std::size_t at = (step - 2 * stageDistance) % ringSize;
                if (candidates[at])
                    lines.prefetchText(candidates[at] - 1);
            }
            if (step < pipelineDepth)
                continue;
            const std::size_t i = step - pipelineDepth;
            keep[i] = seen.insert(std::uint32_t(i), hashes[i % ringSize]) ? 1 : 0;
            timer.tick();
        }
    }
    lines.KeepOnly(keep, &timer);
}
