#include "RepeatedLineFilter.h"

#include "base/Errors.h"
#include "base/Prefetch.h"
#include "base/YieldTimer.h"
#include "text/LineHash.h"

#include <limits>
#include <stdexcept>

namespace txtmerge {

namespace {

// The pipeline's stages: hash the line and fetch its home slot; look at the slot and fetch the
// bounds of the line it holds; fetch that line's text; judge. Each stage runs this many lines
// behind the one before.
constexpr std::size_t stageDistance = 8;
constexpr std::size_t pipelineDepth = 3 * stageDistance;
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

} // namespace

RepeatedLineFilter::RepeatedLineFilter(LineList& kept, std::uint64_t key)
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

std::uint32_t RepeatedLineFilter::tagOf(const LineList::Bytes& line) const
{
    const std::uint64_t hash =
        m_constantHash ? m_hashValue : linehash::hashBytes(line.data, line.size, m_key);
    return std::uint32_t(hash >> 32);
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

void RepeatedLineFilter::judgeIncoming(const LineList& incoming, YieldTimer& timer,
                                       PodBuffer<std::uint8_t>* verdicts)
{
    // The kept lines are appended to the list, which must not be the one they are read from.
    if (&incoming == &m_kept)
        throw std::logic_error("judgeIncoming reads the list it appends to");
    const std::size_t count = std::size_t(incoming.Count());
    if (kept() + count >= std::numeric_limits<std::uint32_t>::max())
        throw OutOfMemory();
    if (count == 0)
        return;
    // The first lines stand for more of their kind: the table starts at a size that will not
    // have to grow again at once.
    makeRoomFor(m_table.capacity() ? count : 4 * count, timer);
    std::uint8_t* const flags = verdicts ? verdicts->appendSpace(count) : nullptr;
    const auto lineAt = [&](std::size_t i) { return incoming.storedBytes(qsizetype(i)); };
    InFlight ring[ringSize] = {};
    for (std::size_t step = 0; step < count + pipelineDepth; ++step) {
        if (step < count) {
            InFlight& line = ring[step % ringSize];
            const LineList::Bytes bytes = lineAt(step);
            line.tag = std::uint32_t(
                (m_constantHash ? m_hashValue : linehash::hashBytes(bytes.data, bytes.size, m_key)) >>
                32);
            prefetchForRead(m_table.slotAt(m_table.home(line.tag)));
        }
        if (step >= stageDistance && step - stageDistance < count) {
            InFlight& line = ring[(step - stageDistance) % ringSize];
            line.candidatePlusOne = firstCandidate(line.tag);
            if (line.candidatePlusOne)
                m_kept.prefetchBounds(line.candidatePlusOne - 1);
            // Lines of one tag pile up only when they were built to: such a line will most
            // likely go on to the fallback, whose slot is fetched now.
            line.hasSecondTag = line.candidatePlusOne && !m_crowded.empty();
            if (line.hasSecondTag) {
                line.secondTag = m_crowded.tagOf(lineAt(step - stageDistance));
                m_crowded.prefetch(line.secondTag);
            }
        }
        if (step >= 2 * stageDistance && step - 2 * stageDistance < count) {
            const InFlight& line = ring[(step - 2 * stageDistance) % ringSize];
            if (line.candidatePlusOne)
                m_kept.prefetchText(line.candidatePlusOne - 1);
        }
        if (step < pipelineDepth)
            continue;
        const std::size_t i = step - pipelineDepth;
        const InFlight& judged = ring[i % ringSize];
        const LineList::Bytes line = lineAt(i);
        // A kept line takes the next place in the kept list, where the set will look for it.
        const bool keep = insert(line, std::uint32_t(m_kept.Count()), judged.tag,
                                 judged.hasSecondTag ? &judged.secondTag : nullptr);
        if (keep)
            m_kept.AddStored(line.data, line.size);
        if (flags)
            flags[i] = keep ? 1 : 0;
        timer.tick();
    }
    if (verdicts)
        verdicts->commit(count);
}

} // namespace txtmerge
