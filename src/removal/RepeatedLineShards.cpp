/*
 * Splits a batch of lines among several filters by hash and gathers their verdicts into one flag
 * array indexed by line. Judging and looking up both go through shareOut, which fills the batch's
 * tags, owners and per-part counts, then gives each shard a view of them as its share. Those
 * buffers belong to the object and are refilled by each batch, so one batch must finish before the
 * next begins. With a single shard the calls go straight to its filter and the buffers stay
 * unused.
 */
#include "RepeatedLineShards.h"

#include "base/Errors.h"
#include "base/YieldTimer.h"
#include "SideBySide.h"

#include <algorithm>
#include <functional>

namespace txtmerge {

namespace {

// A batch of fewer lines is judged on the caller's thread, shard after shard: handing it out
// would cost more than it saves (a merge of many small files, a file-name line).
constexpr std::size_t sideBySideFrom = 4096;

} // namespace

RepeatedLineShards::RepeatedLineShards(unsigned shards, WorkerThreads* workers, std::uint64_t key)
    : m_workers(workers)
{
    // A request for 0 shards becomes 1 and one for 20 becomes 8, so there is at least one shard to
    // hash with and a shard's number fits the byte that names a line's owner.
    shards = std::clamp(shards, 1u, mostShards);
    for (unsigned i = 0; i < shards; ++i)
        m_shards.push_back(std::make_unique<Shard>(key));
}

RepeatedLineShards::~RepeatedLineShards() = default;

bool RepeatedLineShards::hasRoomFor(const LineList& incoming) const
{
    // Each shard as if all the lines were its own: lines built to share a hash all are.
    return std::all_of(m_shards.begin(), m_shards.end(), [&](const std::unique_ptr<Shard>& s) {
        return s->filter.hasRoomFor(incoming);
    });
}

void RepeatedLineShards::judgeIncoming(const LineList& incoming, YieldTimer& timer,
                                       PodBuffer<std::uint8_t>* verdicts,
                                       const std::function<void()>& meanwhile)
{
    // The filter checks for room itself on this path, so meanwhile has already run if it throws;
    // with more shards the check comes first.
    if (m_shards.size() == 1) {
        if (meanwhile)
            meanwhile();
        m_shards[0]->filter.judgeIncoming(incoming, timer, verdicts);
        return;
    }
    // judgeShare relies on this check and makes none of its own.
    if (!hasRoomFor(incoming))
        throw OutOfMemory();
    const std::size_t count = std::size_t(incoming.Count());
    if (count == 0) {
        if (meanwhile)
            meanwhile();
        return;
    }
    std::uint8_t* flags;
    // Each line has exactly one owner, so the shards write to separate elements of flags without
    // locking and together set them all. The verdicts are committed only once shareOut has
    // returned.
    if (verdicts) {
        flags = verdicts->appendSpace(count);
    } else {
        m_flags.resize(count);
        flags = m_flags.data();
    }
    shareOut(
        incoming, timer,
        [&](std::size_t shard, const RepeatedLineFilter::Share& share, YieldTimer& own) {
            m_shards[shard]->filter.judgeShare(incoming, share, own, flags);
        },
        meanwhile);
    if (verdicts)
        verdicts->commit(count);
}

void RepeatedLineShards::lookUpIncoming(const LineList& incoming, YieldTimer& timer,
                                        std::uint8_t* flags, const AfterLookUp& then)
{
    // Here then runs even for an empty batch; with more shards an empty batch returns without
    // calling it.
    if (m_shards.size() == 1) {
        m_shards[0]->filter.lookUpIncoming(incoming, timer, flags);
        then(0, nullptr, timer);
        return;
    }
    if (incoming.Count() == 0)
        return;
    shareOut(incoming, timer,
             [&](std::size_t shard, const RepeatedLineFilter::Share& share, YieldTimer& own) {
                 m_shards[shard]->filter.lookUpShare(incoming, share, own, flags);
                 then(unsigned(shard), share.owners, own);
             });
}

void RepeatedLineShards::shareOut(const LineList& incoming, YieldTimer& timer,
                                  const ShareWork& work, const std::function<void()>& meanwhile)
{
    const std::size_t count = std::size_t(incoming.Count());
    // Sized before any work is posted, so that the parts only write to elements of their own and
    // no buffer moves under them.
    m_tags.resize(count);
    m_owners.resize(count);
    const std::size_t shards = m_shards.size();
    const bool aside = m_workers && count >= sideBySideFrom;
    const std::size_t parts = aside ? shards : 1;
    // Set back to zero for each batch, because hashPart adds to these counts.
    m_shares.assign(parts * shards, Share());
    if (!aside) {
        if (meanwhile)
            meanwhile();
        hashPart(incoming, 0, 1, timer);
        for (std::size_t shard = 0; shard < shards; ++shard)
            work(shard, shareOf(shard, 1), timer);
        return;
    }
    // Two rounds, each waited for whole: every shard needs every part's hashes. This thread
    // takes a part and a shard, or, in the second round, does what is to be done meanwhile.
    const auto round = [&](const std::function<void(std::size_t, YieldTimer&)>& each,
                           const std::function<void()>& instead) {
        SideBySide together(*m_workers);
        // With something to do meanwhile, index 0 goes to a worker too. The tasks hold each by
        // reference, so they must end before this round returns.
        for (std::size_t i = instead ? 0 : 1; i < shards; ++i)
            together.post([&each, i](YieldTimer& own) { each(i, own); });
        if (instead)
            together.runHere([&instead](YieldTimer&) { instead(); }, timer);
        else
            together.runHere([&each](YieldTimer& own) { each(0, own); }, timer);
        together.waitUntil(0, timer);
    };
    round([&](std::size_t part, YieldTimer& own) { hashPart(incoming, part, parts, own); }, {});
    round([&](std::size_t shard, YieldTimer& own) { work(shard, shareOf(shard, parts), own); },
          meanwhile);
}

void RepeatedLineShards::hashPart(const LineList& incoming, std::size_t part, std::size_t parts,
                                  YieldTimer& timer)
{
    const std::size_t count = std::size_t(incoming.Count());
    // Neighbouring parts share a bound, so no line is missed or hashed twice: 10 lines in 4 parts
    // give 0-2, 2-5, 5-7 and 7-10, each end excluded.
    const std::size_t from = count * part / parts, to = count * (part + 1) / parts;
    const RepeatedLineFilter& hasher = m_shards[0]->filter; // every shard has the same key
    // Each part counts in a row of its own, so parts hashed at the same time never add to the same
    // entry.
    Share* const shares = m_shares.data() + part * m_shards.size();
    for (std::size_t i = from; i < to; ++i) {
        const LineList::Bytes line = incoming.storedBytes(qsizetype(i));
        const std::uint64_t hash = hasher.hashOf(line);
        // The lower half of the hash is scaled to the number of shards: with 4 shards, 0xC0000000
        // gives 3.
        const std::uint8_t owner = ownerOf(hash);
        m_tags[i] = std::uint32_t(hash >> 32);
        m_owners[i] = owner;
        ++shares[owner].lines;
        // The 2 is for the line break, which the share's stored size includes.
        shares[owner].bytes += line.size + 2;
        timer.tick();
    }
}

RepeatedLineFilter::Share RepeatedLineShards::shareOf(std::size_t shard, std::size_t parts) const
{
    RepeatedLineFilter::Share share{m_tags.data(), m_owners.data(), std::uint8_t(shard), 0, 0};
    // Adds up the shard's column over the parts: with 2 shards and 2 parts, shard 1 takes entries
    // 1 and 3. All parts must be hashed by then, and the count must be exact, since the filter
    // searches owners for that many lines without checking for the end.
    for (std::size_t part = 0; part < parts; ++part) {
        share.count += m_shares[part * m_shards.size() + shard].lines;
        share.storedBytes += m_shares[part * m_shards.size() + shard].bytes;
    }
    return share;
}

std::size_t RepeatedLineShards::kept() const
{
    return sumOver([](const Shard& shard) { return shard.kept.count(); });
}

std::size_t RepeatedLineShards::memoryUsed() const
{
    // Capacities are counted, not sizes, as the buffers are kept from batch to batch.
    return m_tags.capacity() * sizeof(std::uint32_t) + m_owners.capacity() + m_flags.capacity() +
           m_shares.capacity() * sizeof(Share) + sumOver([](const Shard& shard) {
               return shard.kept.memoryUsed() + shard.filter.memoryUsed();
           });
}

std::size_t RepeatedLineShards::inSecondTable() const
{
    return sumOver([](const Shard& shard) { return shard.filter.inSecondTable(); });
}

std::size_t RepeatedLineShards::overflowed() const
{
    return sumOver([](const Shard& shard) { return shard.filter.overflowed(); });
}

void RepeatedLineShards::useConstantHashForTesting(std::uint64_t hash, bool alsoSecond)
{
    // Every shard is told: shard 0 does the hashing, but the second table's tag is set in each
    // shard's own fallback.
    for (const auto& shard : m_shards)
        shard->filter.useConstantHashForTesting(hash, alsoSecond);
}

} // namespace txtmerge
