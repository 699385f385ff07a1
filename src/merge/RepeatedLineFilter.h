#pragma once

#include "base/PodBuffer.h"

#include <cstdint>

namespace txtmerge {

class LineList;
class YieldTimer;

// Tells, line by line in the order of a list, whether each line is the first of its kind: equal
// code unit for code unit to no earlier line (no trimming, no case folding). It works through the
// list as it grows, so lines can be judged while later files are still being read, and keeps a
// hash set of the first occurrences over the list's stored lines, without copying them.
class RepeatedLineFilter
{
public:
    // key: the line hash's key; a random one by default.
    explicit RepeatedLineFilter(const LineList& lines, std::uint64_t key = randomHashKey())
        : m_lines(lines), m_key(key)
    {
    }
    // Thins lines as it judges them: each repeated line is dropped from the list at once, so the
    // list never holds more than the first occurrences and the lines not yet judged.
    static RepeatedLineFilter thinning(LineList& lines, std::uint64_t key = randomHashKey())
    {
        RepeatedLineFilter filter(lines, key);
        filter.m_thinned = &lines;
        return filter;
    }

    // Judges the lines from the first not yet judged up to the list's current end. When
    // thinning, verdicts (if given) gets a flag per judged line: 1 for a first occurrence.
    // Throws EOutOfMemory.
    void judgeNewLines(YieldTimer& timer, PodBuffer<std::uint8_t>* verdicts = nullptr);

    // One flag per judged line: 1 for a first occurrence. Not kept when thinning.
    const PodBuffer<std::uint8_t>& firstOccurrences() const { return m_keep; }
    std::size_t judged() const { return m_keep.size(); }
    bool thins() const { return m_thinned != nullptr; }
    // Lines judged and kept so far.
    std::size_t kept() const { return m_stored; }
    // Bytes of memory held by the set (not counting the lines).
    std::size_t memoryUsed() const { return m_slots.capacity() * sizeof(Slot) + m_keep.capacity(); }

    static std::uint64_t randomHashKey();

private:
    // The slot of a line is given by the upper half of its hash, which the slot keeps, so the
    // table can grow without reading a line again; most probes that do not match are settled
    // without touching the line's text.
    struct Slot
    {
        std::uint32_t tag;           // upper half of the line's hash
        std::uint32_t indexPlusOne;  // 0: empty
    };
    static std::uint32_t tagOf(std::uint64_t hash) { return std::uint32_t(hash >> 32); }

    void makeRoomFor(std::size_t lines, YieldTimer& timer);
    // Inserts the line at index, to be found at place, unless an equal line is there already;
    // true when inserted.
    bool insert(std::uint32_t index, std::uint32_t place, std::uint32_t tag);

    const LineList& m_lines;
    std::uint64_t m_key;
    LineList* m_thinned = nullptr;  // the same list, when thinning
    PodBuffer<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_stored = 0;  // first occurrences in the set
    PodBuffer<std::uint8_t> m_keep;
};

} // namespace txtmerge
