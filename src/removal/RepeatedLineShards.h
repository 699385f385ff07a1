#pragma once

#include "base/PodBuffer.h"
#include "FirstOccurrences.h"
#include "RepeatedLineFilter.h"
#include "text/LineList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace txtmerge {

class WorkerThreads;
class YieldTimer;

// The removal's judge shared out by hash, so that several processors wait on memory at once: a
// line goes to the shard the lower half of its keyed hash names (the upper half is its tag in
// that shard's table), so that equal lines always meet in one shard. Each shard has its own
// table, its own fallback for lines built to share a hash (CrowdedLines) and its own first
// occurrences, and judges its lines in their order; so a line is kept exactly when it equals no
// earlier line, as with one filter, and the verdicts come back in the order of the lines.
//
// A batch is judged in two rounds side by side (SideBySide): its lines are hashed in equal
// parts, then each shard judges its own; the caller's thread takes a part and a shard, and runs
// its yield while it waits. A small batch is judged on the caller's thread alone. With one shard
// this is the filter alone, on the caller's thread.
class RepeatedLineShards
{
public:
    // The most shards: at least as many bucket files as shards can be open for the spill, which
    // writes each shard's lines apart (see RepeatedLineSpill).
    static constexpr unsigned mostShards = 8;

    // shards: how many, 1 to mostShards. workers: where the shards other than the caller's run,
    // outliving this; none is needed for one shard. key: the line hash's key.
    RepeatedLineShards(unsigned shards, WorkerThreads* workers,
                       std::uint64_t key = RepeatedLineFilter::randomHashKey());
    ~RepeatedLineShards();
    RepeatedLineShards(const RepeatedLineShards&) = delete;
    RepeatedLineShards& operator=(const RepeatedLineShards&) = delete;

    // Whether the lines of incoming can be judged, as RepeatedLineFilter::hasRoomFor.
    bool hasRoomFor(const LineList& incoming) const;
    // As RepeatedLineFilter::judgeIncoming. The timer is only ticked on this thread. meanwhile,
    // if given, runs on this thread while the shards judge on the workers (before, when they
    // do not), in place of a shard of its own. Throws what the timer's yield and meanwhile throw
    // and EOutOfMemory, once no shard is at work any more; the shards are then in no state to go
    // on.
    void judgeIncoming(const LineList& incoming, YieldTimer& timer,
                       PodBuffer<std::uint8_t>* verdicts = nullptr,
                       const std::function<void()>& meanwhile = {});

    // What a shard does with its lines once they are looked up: on the thread its shard was
    // looked up on, with that thread's timer. owners names the shard of each line of the batch
    // (null: with one shard, all of them are its own).
    using AfterLookUp =
        std::function<void(unsigned shard, const std::uint8_t* owners, YieldTimer& timer)>;
    // Looks the lines of incoming up among the first occurrences, taking none in (see
    // RepeatedLineFilter::lookUpIncoming), shards side by side as judgeIncoming judges them:
    // flags[i] is 1 for a line i none of them equals, else 0. Then each shard runs then, which
    // may change the flags of its own lines.
    void lookUpIncoming(const LineList& incoming, YieldTimer& timer, std::uint8_t* flags,
                        const AfterLookUp& then);

    unsigned count() const { return unsigned(m_shards.size()); }
    // Lines kept so far.
    std::size_t kept() const;
    // Bytes of memory held: the first occurrences, the tables and the batch's hashes.
    std::size_t memoryUsed() const;
    // The first occurrences of one shard, in their order.
    const FirstOccurrences& keptIn(unsigned shard) const { return m_shards[shard]->kept; }
    // With one shard its first occurrences, for whoever looks after their pages (see
    // PageFaultAhead); null with more, whose stores grow on their own threads.
    FirstOccurrences* onlyStore() { return m_shards.size() == 1 ? &m_shards[0]->kept : nullptr; }
    // Lines kept in the shards' second tables and ordered sets (see CrowdedLines).
    std::size_t inSecondTable() const;
    std::size_t overflowed() const;

    // For tests and benchmarks: every line gets this hash, and so one shard
    // (see RepeatedLineFilter::useConstantHashForTesting).
    void useConstantHashForTesting(std::uint64_t hash, bool alsoSecond = false);

private:
    struct Shard
    {
        explicit Shard(std::uint64_t key) : filter(kept, key) {}
        FirstOccurrences kept;
        RepeatedLineFilter filter;
    };
    // Lines of one part of a batch that go to one shard, and their stored bytes.
    struct Share
    {
        std::size_t lines = 0;
        std::uint64_t bytes = 0;
    };

    std::uint8_t ownerOf(std::uint64_t hash) const
    {
        return std::uint8_t(((hash & 0xffffffffu) * m_shards.size()) >> 32);
    }
    // Hashes the lines of the part-th of parts equal parts of incoming.
    void hashPart(const LineList& incoming, std::size_t part, std::size_t parts, YieldTimer& timer);
    // Hashes the batch and then has each shard do work on its share, side by side when the batch
    // is large enough.
    using ShareWork =
        std::function<void(std::size_t shard, const RepeatedLineFilter::Share&, YieldTimer&)>;
    void shareOut(const LineList& incoming, YieldTimer& timer, const ShareWork& work,
                  const std::function<void()>& meanwhile = {});
    RepeatedLineFilter::Share shareOf(std::size_t shard, std::size_t parts) const;

    template <typename Of> std::size_t sumOver(Of of) const
    {
        std::size_t sum = 0;
        for (const auto& shard : m_shards)
            sum += of(*shard);
        return sum;
    }

    std::vector<std::unique_ptr<Shard>> m_shards;
    WorkerThreads* m_workers;
    // Of the batch being judged: each line's tag and shard, and each part's shares.
    PodBuffer<std::uint32_t> m_tags;
    PodBuffer<std::uint8_t> m_owners;
    PodBuffer<std::uint8_t> m_flags; // the verdicts, when the caller wants none
    std::vector<Share> m_shares;     // part by part, shard by shard
};

} // namespace txtmerge
