#pragma once

#include "base/PodBuffer.h"
#include "text/LineList.h"

#include <cstdint>
#include <memory>
#include <set>

namespace txtmerge {

class YieldTimer;

// Tells, line by line in the order of a list, whether each line is the first of its kind: equal
// code unit for code unit to no earlier line (no trimming, no case folding). It works through the
// list as it grows, so lines can be judged while later files are still being read, and keeps a
// hash set of the first occurrences over the list's stored lines, without copying them.
//
// A file may hold many distinct lines that share a hash (the key is random, but whoever knows it
// can build such lines). A line is therefore looked for only a short way along its probe chain:
// when the chain goes on past a few slots or a few lines with the same tag, the line goes to a
// second table under an unrelated hash (Qt's, with its own key), and past a short chain there to
// an ordered set compared by the text itself, where it costs a logarithmic number of comparisons
// however its hashes were chosen.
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

    // When thinning: judges the lines of incoming as if they came next in the list, and appends
    // only the first occurrences among them to it: each kept line is copied once, and no line is
    // moved. Throws EOutOfMemory.
    void judgeIncoming(const LineList& incoming, YieldTimer& timer);

    // One flag per judged line: 1 for a first occurrence. Not kept when thinning.
    const PodBuffer<std::uint8_t>& firstOccurrences() const { return m_keep; }
    std::size_t judged() const { return m_keep.size(); }
    bool thins() const { return m_thinned != nullptr; }
    // Lines judged and kept so far.
    std::size_t kept() const { return m_stored; }
    // Bytes of memory held by the set (not counting the lines).
    std::size_t memoryUsed() const
    {
        return m_slots.capacity() * sizeof(Slot) + m_second.capacity() * sizeof(SecondSlot) +
               m_keep.capacity() + m_overflow.size() * overflowNodeBytes;
    }
    // Lines kept in the second table and in the ordered set rather than the first table.
    std::size_t inSecondTable() const { return m_secondLive; }
    std::size_t overflowed() const { return m_overflow.size(); }

    static std::uint64_t randomHashKey();

    // For tests and benchmarks: every line gets this hash, as if a file were made of lines
    // that all collide; with alsoSecond, the second table's hash is a constant too.
    void useConstantHashForTesting(std::uint64_t hash, bool alsoSecond = false)
    {
        m_constantHash = true;
        m_hashValue = hash;
        m_constantSecond = alsoSecond;
    }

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
    // A slot of the second table also keeps the line's tag in the first, to try it there again
    // when the first grows; a line that moved there leaves a tombstone.
    struct SecondSlot
    {
        std::uint32_t tag;
        std::uint32_t indexPlusOne;  // 0: empty
        std::uint32_t firstTag;
    };
    static constexpr std::uint32_t tombstone = 0xffffffff;
    std::uint32_t secondTagOf(const LineList::Bytes& line) const;

    // A line the table could not take. The set is ordered by the line's bytes; the first eight
    // of them, kept in the entry, settle most comparisons without reading the text.
    struct OverflowEntry
    {
        std::uint64_t prefix;  // the first 8 bytes, big-endian, zero-padded
        std::uint32_t tag;     // to try the tables again when they grow
        std::uint32_t secondTag;
        std::uint32_t place;
    };
    // A line looked for, by its bytes.
    struct OverflowProbe
    {
        std::uint64_t prefix;
        const char* data;
        std::size_t size;
    };
    // What the set's order reads lines through; on the heap, so the filter can move.
    struct OverflowContext
    {
        const LineList* lines;
        // A line being inserted whose text is not yet at its place (when thinning).
        std::uint32_t pendingPlace = 0;
        LineList::Bytes pendingBytes{nullptr, 0};
    };
    struct OverflowOrder
    {
        using is_transparent = void;
        const OverflowContext* context;
        OverflowProbe probeOf(const OverflowEntry& entry) const;
        static bool less(const OverflowProbe& a, const OverflowProbe& b);
        bool operator()(const OverflowEntry& a, const OverflowEntry& b) const
        {
            return less(probeOf(a), probeOf(b));
        }
        bool operator()(const OverflowEntry& a, const OverflowProbe& b) const
        {
            return less(probeOf(a), b);
        }
        bool operator()(const OverflowProbe& a, const OverflowEntry& b) const
        {
            return less(a, probeOf(b));
        }
    };
    // About what a node of the set costs.
    static constexpr std::size_t overflowNodeBytes = sizeof(OverflowEntry) + 48;

    enum class Probe { Found, Empty, Stopped };
    // Walks the chain of tag up to where it stops; at is the empty slot when it ends in one.
    // line: the bytes compared with lines of the same tag, or nullptr to count those as
    // different (when all lines in the table are known to differ from this one).
    template <typename SlotType>
    Probe probe(const PodBuffer<SlotType>& table, std::size_t mask, std::uint32_t tag,
                const LineList::Bytes* line, std::size_t& at) const;

    // The line of the first slot of tag's chain that holds tag, if the fetched part shows one.
    std::uint32_t firstCandidate(std::uint32_t tag) const;

    void makeRoomFor(std::size_t lines, YieldTimer& timer);
    // Makes room in the second table for one more line.
    void makeRoomInSecond();
    // Puts a line known to differ from all others into the second table or the set.
    void placeInSecond(const SecondSlot& slot);
    // Inserts line, to be found at place, unless an equal line is there already; true when
    // inserted. knownSecondTag: the line's tag in the second table, when worked out.
    bool insert(const LineList::Bytes& line, std::uint32_t place, std::uint32_t tag,
                const std::uint32_t* knownSecondTag);
    // Judges count lines in order, lineAt(i) giving each one's bytes, and tells decided(i, line,
    // kept) about each; when thinning, a kept line must be at its place once decided returns.
    template <typename LineAt, typename Decided>
    void judgeEach(std::size_t count, LineAt lineAt, Decided decided, YieldTimer& timer);
    bool insertOverflow(const LineList::Bytes& line, std::uint32_t place, std::uint32_t tag,
                        std::uint32_t secondTag);

    const LineList& m_lines;
    std::uint64_t m_key;
    LineList* m_thinned = nullptr;  // the same list, when thinning
    PodBuffer<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_stored = 0;  // first occurrences in the set
    std::size_t m_firstUsed = 0;
    PodBuffer<SecondSlot> m_second;
    std::size_t m_secondMask = 0;
    std::size_t m_secondUsed = 0;  // tombstones included
    std::size_t m_secondLive = 0;
    std::size_t m_secondKey = std::size_t(randomHashKey());
    PodBuffer<std::uint8_t> m_keep;
    std::unique_ptr<OverflowContext> m_context = std::make_unique<OverflowContext>(OverflowContext{&m_lines});
    std::set<OverflowEntry, OverflowOrder> m_overflow{OverflowOrder{m_context.get()}};
    bool m_constantHash = false;
    std::uint64_t m_hashValue = 0;
    bool m_constantSecond = false;
};

} // namespace txtmerge
