#pragma once

#include "CrowdedLines.h"
#include "FirstOccurrences.h"
#include "LineTable.h"
#include "base/PodBuffer.h"
#include "text/LineList.h"

#include <cstdint>

namespace txtmerge {

class YieldTimer;

// Judges lines in the order they come: a line is kept when it equals no earlier line, code unit
// for code unit (no trimming, no case folding), and only the kept lines are stored, among the
// first occurrences. A set over them finds the earlier line: a table by the line's keyed hash
// (see LineTable), and, for lines built to share that hash, the fallback of CrowdedLines.
//
// The table and the first occurrences are far larger than the caches, so each line would wait
// for memory twice in a row: for its slot, and for the record of the line found there. Lines are
// therefore judged in a pipeline, each stage a few lines behind the one before, that fetches
// ahead what the next stage will read. The fetches are hints only; the verdicts come in order,
// so the first occurrence of each line still wins.
class RepeatedLineFilter
{
public:
    // kept: the first occurrences so far; the kept lines of each judgeIncoming are added.
    // key: the line hash's key; a random one by default.
    explicit RepeatedLineFilter(FirstOccurrences& kept, std::uint64_t key = randomHashKey());
    RepeatedLineFilter(const RepeatedLineFilter&) = delete;
    RepeatedLineFilter& operator=(const RepeatedLineFilter&) = delete;

    // Whether the lines of incoming can be judged: the first occurrences have room for them all.
    bool hasRoomFor(const LineList& incoming) const;
    // Judges the lines of incoming, as coming after all those judged before, and adds the first
    // occurrences among them to the kept ones: each is copied once, and no line is moved.
    // verdicts, if given, gets a flag per line: 1 for a first occurrence. Throws EOutOfMemory,
    // also when there is no room for the lines (see hasRoomFor).
    void judgeIncoming(const LineList& incoming, YieldTimer& timer,
                       PodBuffer<std::uint8_t>* verdicts = nullptr);

    // A share of a batch, for a filter that judges only some of its lines (see
    // RepeatedLineShards): the lines whose owner is `owner`, in their order, with their tags
    // (the upper half of hashOf) already worked out.
    struct Share
    {
        const std::uint32_t* tags;   // of each line of the batch
        const std::uint8_t* owners;  // of each line of the batch
        std::uint8_t owner;
        std::size_t count;           // lines of the batch that are this share's
        std::uint64_t storedBytes;   // their stored size, line breaks included
    };
    // Judges the share's lines of incoming as judgeIncoming judges all of them, setting
    // flags[i] (1 for a first occurrence, else 0) for each line i of the share and no other.
    // The caller has checked that there is room (hasRoomFor). Throws EOutOfMemory.
    void judgeShare(const LineList& incoming, const Share& share, YieldTimer& timer,
                    std::uint8_t* flags);
    // Looks the lines of incoming (or of the share) up among the first occurrences, taking none
    // in: flags[i] is 1 for a line i that equals none of them, else 0. The first occurrences
    // stay as they are, so that a later line is judged against them alone (see
    // RepeatedLineSpill).
    void lookUpIncoming(const LineList& incoming, YieldTimer& timer, std::uint8_t* flags);
    void lookUpShare(const LineList& incoming, const Share& share, YieldTimer& timer,
                     std::uint8_t* flags);
    // The keyed hash of a line, whose upper half is its tag; the lower half is free for the
    // caller, to share lines out by.
    std::uint64_t hashOf(const LineList::Bytes& line) const;

    // Lines judged and kept so far.
    std::size_t kept() const { return m_kept.count(); }
    // Bytes of memory held by the set (not counting the lines).
    std::size_t memoryUsed() const { return m_table.memoryUsed() + m_crowded.memoryUsed(); }
    // Lines kept in the second table and in the ordered set rather than the table.
    std::size_t inSecondTable() const { return m_crowded.inSecondTable(); }
    std::size_t overflowed() const { return m_crowded.ordered(); }

    static std::uint64_t randomHashKey();

    // For tests and benchmarks: every line gets this hash, as if a file were made of lines that
    // all collide; with alsoSecond, the second table's tag is a constant too.
    void useConstantHashForTesting(std::uint64_t hash, bool alsoSecond = false);

private:
    struct Slot
    {
        std::uint32_t tag;  // upper half of the line's hash
        std::uint32_t placePlusOne;
    };
    using Table = LineTable<Slot>;

    // Judges count lines that source names one by one (see the sources in the .cpp), setting
    // their flags when flags is given; with keep false, only looks them up (lookUpIncoming).
    template <bool keep, typename Source>
    void judgeInPipeline(const LineList& incoming, Source& source, std::size_t count,
                         YieldTimer& timer, std::uint8_t* flags);
    // Whether a line equal to line is in the set.
    bool contains(const LineList::Bytes& line, std::uint32_t tag,
                  const std::uint32_t* knownSecondTag) const;
    // Makes room in the table for lines more.
    void makeRoomFor(std::size_t lines, YieldTimer& timer);
    // Takes in line at place unless an equal line is in the set; true when taken.
    bool insert(const LineList::Bytes& line, std::uint32_t place, std::uint32_t tag,
                const std::uint32_t* knownSecondTag);
    // The place of the first line of tag's chain that holds tag, plus one, if the part of the
    // table already fetched shows one; 0 otherwise.
    std::uint32_t firstCandidate(std::uint32_t tag) const;

    FirstOccurrences& m_kept;
    std::uint64_t m_key;
    Table m_table;
    CrowdedLines m_crowded;
    bool m_constantHash = false;
    std::uint64_t m_hashValue = 0;
};

} // namespace txtmerge
