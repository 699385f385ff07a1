#include "RepeatedLineFilter.h"

#include "base/Errors.h"
#include "text/LineHash.h"
#include "text/LineList.h"
#include "base/YieldTimer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace txtmerge {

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

std::uint64_t hashOf(LineList::Bytes line, std::uint64_t key)
{
    return linehash::hashBytes(line.data, line.size, key);
}

} // namespace

void RepeatedLineFilter::makeRoomFor(std::size_t lines, YieldTimer& timer)
{
    // The table stays at most three quarters full.
    const std::size_t wanted = m_stored + lines;
    std::size_t capacity = std::max<std::size_t>(m_slots.size(), 1024);
    while (wanted > capacity / 4 * 3)
        capacity *= 2;
    if (capacity > (std::size_t(1) << 32))  // the tag gives the slot: 32 bits at most
        throw OutOfMemory();
    if (capacity == m_slots.size())
        return;
    PodBuffer<Slot> table;
    table.resize(capacity);
    // Clearing a table of hundreds of megabytes takes a while: it yields between slices.
    constexpr std::size_t slice = (std::size_t(1) << 20) / sizeof(Slot);
    for (std::size_t at = 0; at < capacity; at += slice) {
        std::memset(table.data() + at, 0, std::min(slice, capacity - at) * sizeof(Slot));
        timer.check();
    }
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : m_slots) {
        if (slot.indexPlusOne != 0) {
            std::size_t at = slot.tag & mask;
            while (table[at].indexPlusOne != 0)
                at = (at + 1) & mask;
            table[at] = slot;
        }
        timer.tick();
    }
    m_slots.swap(table);
    m_mask = mask;
}

bool RepeatedLineFilter::insert(std::uint32_t index, std::uint32_t place, std::uint32_t tag)
{
    const LineList::Bytes line = m_lines.storedBytes(index);
    for (std::size_t at = tag & m_mask;; at = (at + 1) & m_mask) {
        Slot& slot = m_slots[at];
        if (slot.indexPlusOne == 0) {
            slot = {tag, place + 1};
            ++m_stored;
            return true;
        }
        if (slot.tag != tag)
            continue;
        const LineList::Bytes other = m_lines.storedBytes(slot.indexPlusOne - 1);
        if (other.size == line.size && std::memcmp(other.data, line.data, line.size) == 0)
            return false;
    }
}

std::uint64_t RepeatedLineFilter::randomHashKey() { return linehash::randomKey(); }

void RepeatedLineFilter::judgeNewLines(YieldTimer& timer, PodBuffer<std::uint8_t>* verdicts)
{
    // Thinning leaves only the kept lines behind the ones not yet judged.
    const std::size_t first = m_thinned ? m_stored : m_keep.size();
    const std::size_t end = std::size_t(m_lines.Count());
    if (end >= std::numeric_limits<std::uint32_t>::max())
        throw OutOfMemory();
    if (end <= first)
        return;
    const std::size_t count = end - first;
    makeRoomFor(count, timer);
    std::uint8_t* const keep = m_thinned ? nullptr : m_keep.appendSpace(count);

    std::uint32_t tags[ringSize];
    std::uint32_t candidates[ringSize] = {};
    for (std::size_t step = 0; step < count + pipelineDepth; ++step) {
        if (step < count) {
            const std::uint32_t tag = tagOf(hashOf(m_lines.storedBytes(qsizetype(first + step)), m_key));
            tags[step % ringSize] = tag;
            prefetch(&m_slots[tag & m_mask]);
        }
        if (step >= stageDistance && step - stageDistance < count) {
            const std::size_t at = (step - stageDistance) % ringSize;
            const Slot& slot = m_slots[tags[at] & m_mask];
            candidates[at] = slot.tag == tags[at] ? slot.indexPlusOne : 0;
            if (candidates[at])
                m_lines.prefetchBounds(candidates[at] - 1);
        }
        if (step >= 2 * stageDistance && step - 2 * stageDistance < count) {
            const std::size_t at = (step - 2 * stageDistance) % ringSize;
            if (candidates[at])
                m_lines.prefetchText(candidates[at] - 1);
        }
        if (step < pipelineDepth)
            continue;
        const std::size_t i = step - pipelineDepth;
        const std::size_t line = first + i;
        if (m_thinned) {
            // A kept line takes the next place among the kept ones, which is where the set will
            // look for it. Moving it down never touches a line still to be judged.
            const std::size_t place = m_stored;
            const bool kept = insert(std::uint32_t(line), std::uint32_t(place), tags[i % ringSize]);
            if (kept)
                m_thinned->moveLineDown(qsizetype(line), qsizetype(place));
            if (verdicts)
                verdicts->append(reinterpret_cast<const std::uint8_t*>(kept ? "\1" : "\0"), 1);
        } else {
            keep[i] = insert(std::uint32_t(line), std::uint32_t(line), tags[i % ringSize]) ? 1 : 0;
        }
        timer.tick();
    }
    if (m_thinned)
        m_thinned->truncate(qsizetype(m_stored));
    else
        m_keep.commit(count);
}

} // namespace txtmerge
