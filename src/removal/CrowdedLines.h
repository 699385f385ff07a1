#pragma once

#include "LineTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

namespace txtmerge {

// Where the removal of repeated lines keeps the lines that crowd the first table's chains: lines
// built to share a hash (the key is random, but whoever knows it can build them). They go to a
// second table under an unrelated hash (Qt's, with its own key); lines that crowd that one too go
// to a set ordered by their bytes, where a line costs a logarithmic number of comparisons however
// its hashes were chosen. So no input makes the removal slow.
//
// Each line keeps its tag in the first table, so that it can move back up when that table grows
// and its chain there has room again: a later equal line, led to that room, must find it there.
class CrowdedLines
{
public:
    // lines: where the lines are kept, by place.
    explicit CrowdedLines(const FirstOccurrences& lines);
    CrowdedLines(const CrowdedLines&) = delete;
    CrowdedLines& operator=(const CrowdedLines&) = delete;

    // The line's tag in the second table.
    std::uint32_t tagOf(const LineList::Bytes& line) const;
    // Hints that the line of this tag will be looked for soon.
    void prefetch(std::uint32_t tag) const;
    bool empty() const { return m_tableLive == 0 && m_ordered.empty(); }

    // Takes in line, crowded out of the first table under firstTag, to be found at place, unless
    // an equal line is here already; true when taken. While the caller has not yet stored it at
    // its place, the line is read from line itself. knownTag: its tag here, when worked out.
    bool insert(const LineList::Bytes& line, std::uint32_t place, std::uint32_t firstTag,
                const std::uint32_t* knownTag);
    // Whether a line equal to line is here (one crowded out of the first table: see LineTable).
    // knownTag: its tag here, when worked out.
    bool contains(const LineList::Bytes& line, const std::uint32_t* knownTag) const;
    // Takes in a line the first table let go as it grew. All lines here differ from it.
    void takeDisplaced(std::uint32_t place, std::uint32_t firstTag);
    // After the first table grew: offers each line its place there again; moveUp returns true
    // when the line went. Ticks timer for each line.
    void offerBack(const std::function<bool(std::uint32_t firstTag, std::uint32_t place)>& moveUp,
                   YieldTimer& timer);

    // Lines kept in the second table, and in the ordered set.
    std::size_t inSecondTable() const { return m_tableLive; }
    std::size_t ordered() const { return m_ordered.size(); }
    // Bytes of memory held (not counting the lines).
    std::size_t memoryUsed() const
    {
        return m_table.memoryUsed() + m_ordered.size() * orderedNodeBytes;
    }

    // For tests and benchmarks: every line gets this tag here.
    void useConstantTagForTesting() { m_constantTag = true; }

private:
    struct Slot
    {
        std::uint32_t tag;
        std::uint32_t placePlusOne;  // 0: empty
        std::uint32_t firstTag;
    };
    using Table = LineTable<Slot>;

    // A line in the ordered set. The first eight bytes, kept in the entry, settle most
    // comparisons without reading the text.
    struct Entry
    {
        std::uint64_t prefix;  // the first 8 bytes, big-endian, zero-padded
        std::uint32_t firstTag;
        std::uint32_t tag;
        std::uint32_t place;
    };
    // A line looked for, by its bytes.
    struct Key
    {
        std::uint64_t prefix;
        const char* data;
        std::size_t size;
    };
    // What the order reads lines through; on the heap, so the set's comparator never dangles.
    struct Reading
    {
        const FirstOccurrences* lines;
        // A line being taken in whose bytes are not yet at its place.
        std::uint32_t pendingPlace = 0;
        LineList::Bytes pendingBytes{nullptr, 0};
        Key keyOf(const Entry& entry) const;
    };
    struct Order
    {
        using is_transparent = void;
        const Reading* reading;
        static bool less(const Key& a, const Key& b);
        bool operator()(const Entry& a, const Entry& b) const
        {
            return less(reading->keyOf(a), reading->keyOf(b));
        }
        bool operator()(const Entry& a, const Key& b) const { return less(reading->keyOf(a), b); }
        bool operator()(const Key& a, const Entry& b) const { return less(a, reading->keyOf(b)); }
    };
    // About what a node of the set costs.
    static constexpr std::size_t orderedNodeBytes = sizeof(Entry) + 48;

    static Key keyOf(const LineList::Bytes& line);
    // Makes room in the table for one more line; lines that crowd the new table go to the set.
    void makeRoom();
    // Takes in a line that differs from all others here.
    void placeLine(const Slot& slot);
    bool insertOrdered(const LineList::Bytes& line, std::uint32_t place, std::uint32_t firstTag,
                       std::uint32_t tag);
    void keepOrdered(std::uint32_t place, std::uint32_t firstTag, std::uint32_t tag);

    const FirstOccurrences& m_lines;
    std::size_t m_key;
    Table m_table;
    std::size_t m_tableLive = 0;  // lines in the table (its used slots less those left)
    std::unique_ptr<Reading> m_reading;
    std::set<Entry, Order> m_ordered;
    bool m_constantTag = false;
};

} // namespace txtmerge
