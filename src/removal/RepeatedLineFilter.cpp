#include "RepeatedLineFilter.h"

#include "base/Errors.h"
#include "base/Prefetch.h"
#include "base/YieldTimer.h"
#include "text/LineHash.h"

#include <cstring>

namespace txtmerge {

namespace {

// The pipeline's stages: hash the line and fetch its home slot; look at the slot and fetch the
// record of the line it holds; judge. Each stage runs this many lines behind the one before.
constexpr std::size_t stageDistance = 8;
constexpr std::size_t pipelineDepth = 2 * stageDistance;
// What is known of the lines in flight; larger than the pipeline, a power of two.
constexpr std::size_t ringSize = 32;
static_assert(ringSize > pipelineDepth && (ringSize & (ringSize - 1)) == 0);

struct InFlight
{
    std::uint32_t tag;
    std::uint32_t candidatePlusOne;  // the line the table shows for tag, if any
    std::uint32_t secondTag;
    bool hasSecondTag;
};

// What the pipeline judges, a line at a time: enter(step) names the line that enters it at that
// step and works out its tag, lineAt(step) names it again later.
// Every line of a batch, in order: the step-th line is line `step`.
class AllLines
{
public:
    AllLines(const RepeatedLineFilter& filter, const LineList& lines)
        : m_filter(filter), m_lines(lines)
    {
    }
    std::size_t enter(std::size_t step, std::uint32_t& tag) const
    {
        tag = std::uint32_t(m_filter.hashOf(m_lines.storedBytes(qsizetype(step))) >> 32);
        return step;
    }
    std::size_t lineAt(std::size_t step) const { return step; }

private:
    const RepeatedLineFilter& m_filter;
    const LineList& m_lines;
};

// The lines of a batch that are one share's, in order, their tags given: the step-th line is
// the step-th of the batch whose owner is the share's. The lines in the pipeline are named in a
// ring as large as the pipeline's.
class ShareLines
{
public:
    explicit ShareLines(const RepeatedLineFilter::Share& share) : m_share(share) {}
    std::size_t enter(std::size_t step, std::uint32_t& tag)
    {
        while (m_share.owners[m_next] != m_share.owner)
            ++m_next;
        m_lines[step % ringSize] = m_next;
        tag = m_share.tags[m_next];
        return m_next++;
    }
    std::size_t lineAt(std::size_t step) const { return m_lines[step % ringSize]; }

private:
    const RepeatedLineFilter::Share& m_share;
    std::size_t m_next = 0;
    std::size_t m_lines[ringSize] = {};
};

} // namespace

RepeatedLineFilter::RepeatedLineFilter(FirstOccurrences& kept, std::uint64_t key)
    : m_kept(kept), m_key(key), m_crowded(kept)
{
}

std::uint64_t RepeatedLineFilter::randomHashKey() { return linehash::randomKey(); }

void RepeatedLineFilter::useConstantHashForTesting(std::uint64_t hash, bool alsoSecond)
{
    m_constantHash = true;
    m_hashValue = hash;
    if (alsoSecond)
        m_crowded.useConstantTagForTesting();
}

std::uint64_t RepeatedLineFilter::hashOf(const LineList::Bytes& line) const
{
    return m_constantHash ? m_hashValue : linehash::hashBytes(line.data, line.size, m_key);
}

// The table grows by placing its lines anew, each where its chain now ends, so that a line equal
// to it will be led to the same place; the lines all differ, so no text is compared. A line that
// finds its chain crowded goes to the fallback; and a line of the fallback whose chain now has
// room moves up into it, where a line equal to it would stop.
void RepeatedLineFilter::makeRoomFor(std::size_t lines, YieldTimer& timer)
{
    if (m_table.fits(lines))
        return;
    const PodBuffer<Slot> old = m_table.makeAnew(m_table.used() + lines, m_table.capacity(),
                                                 &timer);
    try {
        for (const Slot& slot : old) {
            if (slot.placePlusOne != 0) {
                std::size_t at;
                if (m_table.probe(slot.tag, nullptr, m_kept, at) == Table::Probe::Empty)
                    m_table.put(at, slot);
                else
                    m_crowded.takeDisplaced(slot.placePlusOne - 1, slot.tag);
            }
            timer.tick();
        }
        m_crowded.offerBack(
            [this](std::uint32_t tag, std::uint32_t place) {
                std::size_t at;
                if (m_table.probe(tag, nullptr, m_kept, at) != Table::Probe::Empty)
                    return false;
                m_table.put(at, {tag, place + 1});
                return true;
            },
            timer);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

bool RepeatedLineFilter::insert(const LineList::Bytes& line, std::uint32_t place,
                                std::uint32_t tag, const std::uint32_t* knownSecondTag)
{
    std::size_t at;
    switch (m_table.probe(tag, &line, m_kept, at)) {
    case Table::Probe::Found:
        return false;
    case Table::Probe::Empty:
        m_table.put(at, {tag, place + 1});
        return true;
    case Table::Probe::Crowded:
        break;
    }
    return m_crowded.insert(line, place, tag, knownSecondTag);
}

// A line equal to an earlier one is found at its home slot or a few slots on, most often in the
// same cache line, which the pipeline has already fetched: the slots up to that line's end are
// looked at for the first one of the same tag, and the next cache line is fetched when the chain
// goes on beyond it.
std::uint32_t RepeatedLineFilter::firstCandidate(std::uint32_t tag) const
{
    constexpr std::size_t slotsPerLine = 64 / sizeof(Slot);
    const std::size_t home = m_table.home(tag);
    const std::size_t lineEnd = std::min((home | (slotsPerLine - 1)) + 1, m_table.capacity());
    for (std::size_t at = home; at < lineEnd; ++at) {
        const Slot& slot = m_table[at];
        if (slot.placePlusOne == 0)
            return 0;
        if (slot.tag == tag)
            return slot.placePlusOne;
    }
    prefetchForRead(m_table.slotAt(lineEnd));
    return 0;
}

bool RepeatedLineFilter::hasRoomFor(const LineList& incoming) const
{
    return m_kept.hasRoomFor(incoming);
}

void RepeatedLineFilter::judgeIncoming(const LineList& incoming, YieldTimer& timer,
                                       PodBuffer<std::uint8_t>* verdicts)
{
    const std::size_t count = std::size_t(incoming.Count());
    if (!hasRoomFor(incoming))
        throw OutOfMemory();
    if (count == 0)
        return;
    m_kept.reserveFor(incoming);
    // The first lines stand for more of their kind: the table starts at a size that will not
    // have to grow again at once.
    makeRoomFor(m_table.capacity() ? count : 4 * count, timer);
    std::uint8_t* const flags = verdicts ? verdicts->appendSpace(count) : nullptr;
    AllLines lines(*this, incoming);
    judgeInPipeline<true>(incoming, lines, count, timer, flags);
    if (verdicts)
        verdicts->commit(count);
}

void RepeatedLineFilter::lookUpIncoming(const LineList& incoming, YieldTimer& timer,
                                        std::uint8_t* flags)
{
    if (m_table.capacity() == 0) {  // nothing kept yet
        std::memset(flags, 1, std::size_t(incoming.Count()));
        return;
    }
    AllLines lines(*this, incoming);
    judgeInPipeline<false>(incoming, lines, std::size_t(incoming.Count()), timer, flags);
}

void RepeatedLineFilter::lookUpShare(const LineList& incoming, const Share& share,
                                     YieldTimer& timer, std::uint8_t* flags)
{
    ShareLines lines(share);
    if (m_table.capacity() == 0) {
        for (std::size_t step = 0; step < share.count; ++step) {
            std::uint32_t tag;
            flags[lines.enter(step, tag)] = 1;
        }
        return;
    }
    judgeInPipeline<false>(incoming, lines, share.count, timer, flags);
}

bool RepeatedLineFilter::contains(const LineList::Bytes& line, std::uint32_t tag,
                                  const std::uint32_t* knownSecondTag) const
{
    std::size_t at;
    switch (m_table.probe(tag, &line, m_kept, at)) {
    case Table::Probe::Found:
        return true;
    case Table::Probe::Empty:
        return false;
    case Table::Probe::Crowded:
        break;
    }
    return m_crowded.contains(line, knownSecondTag);
}

void RepeatedLineFilter::judgeShare(const LineList& incoming, const Share& share,
                                    YieldTimer& timer, std::uint8_t* flags)
{
    if (share.count == 0)
        return;
    m_kept.reserveFor(share.count, share.storedBytes);
    makeRoomFor(m_table.capacity() ? share.count : 4 * share.count, timer);
    ShareLines lines(share);
    judgeInPipeline<true>(incoming, lines, share.count, timer, flags);
}

template <bool keep, typename Source>
void RepeatedLineFilter::judgeInPipeline(const LineList& incoming, Source& source,
                                         std::size_t count, YieldTimer& timer,
                                         std::uint8_t* flags)
{
    const auto lineAt = [&](std::size_t i) { return incoming.storedBytes(qsizetype(i)); };
    InFlight ring[ringSize] = {};
    for (std::size_t step = 0; step < count + pipelineDepth; ++step) {
        if (step < count) {
            InFlight& line = ring[step % ringSize];
            source.enter(step, line.tag);
            prefetchForRead(m_table.slotAt(m_table.home(line.tag)));
        }
        if (step >= stageDistance && step - stageDistance < count) {
            InFlight& line = ring[(step - stageDistance) % ringSize];
            line.candidatePlusOne = firstCandidate(line.tag);
            if (line.candidatePlusOne)
                m_kept.prefetch(line.candidatePlusOne - 1);
            // Lines of one tag pile up only when they were built to: such a line will most
            // likely go on to the fallback, whose slot is fetched now.
            line.hasSecondTag = line.candidatePlusOne && !m_crowded.empty();
            if (line.hasSecondTag) {
                line.secondTag = m_crowded.tagOf(lineAt(source.lineAt(step - stageDistance)));
                m_crowded.prefetch(line.secondTag);
            }
        }
        if (step < pipelineDepth)
            continue;
        const std::size_t judgedStep = step - pipelineDepth;
        const InFlight& judged = ring[judgedStep % ringSize];
        const std::size_t i = source.lineAt(judgedStep);
        const LineList::Bytes line = lineAt(i);
        const std::uint32_t* const secondTag = judged.hasSecondTag ? &judged.secondTag : nullptr;
        bool first;
        if constexpr (keep) {
            // A kept line takes the next place among the first occurrences, where the set will
            // look for it.
            first = insert(line, m_kept.nextRef(), judged.tag, secondTag);
            if (first)
                m_kept.add(line.data, line.size);
        } else {
            first = !contains(line, judged.tag, secondTag);
        }
        if (flags)
            flags[i] = first ? 1 : 0;
        timer.tick();
    }
}

} // namespace txtmerge
