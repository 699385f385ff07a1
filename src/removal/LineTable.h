#pragma once

#include "base/Errors.h"
#include "base/PodBuffer.h"
#include "base/YieldTimer.h"
#include "FirstOccurrences.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace txtmerge {

// An open-addressing table of lines: each slot holds a line's tag (32 bits of one of its hashes,
// which also give its home slot) and its place among the first occurrences, so most probes that
// do not match are settled without reading a line. A probe follows a chain a short way only: past
// a few slots, or past a few other lines of the same tag, it gives up and says the chain is
// crowded.
// Random lines almost never crowd a chain at three quarters full; lines built to share a hash
// do, and go elsewhere (see CrowdedLines), so no chain ever grows long.
//
// Slot is a struct with at least `std::uint32_t tag, placePlusOne` (0: empty), where a line's
// place is its reference among the first occurrences. A slot whose placePlusOne is `gone` held a
// line that has left; probes go past it.
//
// What the removal's correctness rests on (RepeatedLineFilter, CrowdedLines): a line is looked
// for where it would have been put, and a probe that ends Empty ends the search. So each line
// held is in exactly one place, and:
// - a line in CrowdedLines' second table has a crowded chain in the first table (a probe for an
//   equal line there ends Crowded, and goes on to the second table);
// - a line in CrowdedLines' ordered set has a crowded chain in the second table too.
// Growing a table moves chains, so the lines are placed again to keep this: when the first
// table is made anew, a line whose new chain is crowded goes down (CrowdedLines::takeDisplaced),
// and then each line below is offered its chain in the new table (CrowdedLines::offerBack): one
// that now finds room moves up and leaves the second table (leave()), since an equal line would
// now find an Empty slot up there and look no further. The second table grows the same way
// against the set.
template <typename Slot> class LineTable
{
public:
    static constexpr std::uint32_t gone = 0xffffffff;
    enum class Probe { Found, Empty, Crowded };

    // Walks the chain of tag: Found when a line of the same bytes is in it, Empty with at at the
    // empty slot that ends it, Crowded when it goes on too far. line null: every line of the
    // same tag counts as different (when all lines in the table are known to differ from it).
    Probe probe(std::uint32_t tag, const LineList::Bytes* line, const FirstOccurrences& lines,
                std::size_t& at) const
    {
        std::size_t sameTag = 0;
        at = tag & m_mask;
        for (std::size_t step = 0; step < chainSlotLimit; ++step, at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.placePlusOne == 0)
                return Probe::Empty;
            if (slot.tag != tag || slot.placePlusOne == gone)
                continue;
            if (line) {
                const LineList::Bytes other = lines.at(slot.placePlusOne - 1);
                if (other.size == line->size &&
                    std::memcmp(other.data, line->data, line->size) == 0)
                    return Probe::Found;
            }
            if (++sameTag == chainTagLimit)
                return Probe::Crowded;
        }
        return Probe::Crowded;
    }

    // Fills the empty slot a probe ended at.
    void put(std::size_t at, const Slot& slot)
    {
        m_slots[at] = slot;
        ++m_used;
    }
    // Marks the slot at at as left; it still counts as used until the table is made anew.
    void leave(std::size_t at) { m_slots[at].placePlusOne = gone; }

    // Whether `more` lines fit without the table passing three quarters full.
    bool fits(std::size_t more) const { return m_used + more <= m_slots.size() / 4 * 3; }
    // Swaps in an empty table with room for `lines` lines at most three quarters full (never
    // smaller than minimum slots) and hands back the old slots, for the caller to place again.
    // Clearing hundreds of megabytes takes a while: the timer yields between slices.
    PodBuffer<Slot> makeAnew(std::size_t lines, std::size_t minimum, YieldTimer* timer)
    {
        std::uint64_t capacity = std::max<std::uint64_t>(minimum, 1024);
        while (lines > capacity / 4 * 3)
            capacity *= 2;
        // The tag gives the slot: 32 bits at most; and the table must fit the address space.
        if (capacity > (std::uint64_t(1) << 32) ||
            capacity > std::numeric_limits<std::size_t>::max() / sizeof(Slot))
            throw OutOfMemory();
        PodBuffer<Slot> table;
        table.resize(std::size_t(capacity));
        constexpr std::size_t slice = (std::size_t(1) << 20) / sizeof(Slot);
        for (std::size_t at = 0; at < table.size(); at += slice) {
            std::memset(static_cast<void*>(table.data() + at), 0,
                        std::min(slice, table.size() - at) * sizeof(Slot));
            if (timer)
                timer->check();
        }
        m_slots.swap(table);
        m_mask = m_slots.size() - 1;
        m_used = 0;
        return table;
    }

    const Slot& operator[](std::size_t at) const { return m_slots[at]; }
    std::size_t used() const { return m_used; }
    std::size_t capacity() const { return m_slots.size(); }
    std::size_t home(std::uint32_t tag) const { return tag & m_mask; }
    const Slot* slotAt(std::size_t at) const { return m_slots.data() + (at & m_mask); }
    std::size_t memoryUsed() const { return m_slots.capacity() * sizeof(Slot); }

private:
    // A chain is followed at most this many slots, and past at most this many other lines of the
    // same tag.
    static constexpr std::size_t chainSlotLimit = 64;
    static constexpr std::size_t chainTagLimit = 2;

    PodBuffer<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;  // filled slots, those left included
};

} // namespace txtmerge
