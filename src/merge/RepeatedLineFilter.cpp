#include "RepeatedLineFilter.h"

#include "base/Errors.h"
#include "base/Prefetch.h"
#include "text/LineHash.h"
#include "text/LineList.h"
#include "base/YieldTimer.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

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

std::uint64_t hashOf(LineList::Bytes line, std::uint64_t key)
{
    return linehash::hashBytes(line.data, line.size, key);
}

} // namespace

namespace {

// A chain is followed at most this many slots, and past at most this many other lines of the same
// tag; beyond, the line goes further down. Random lines at a table's fill almost never
// reach either limit.
constexpr std::size_t chainSlotLimit = 64;
constexpr std::size_t chainTagLimit = 2;

std::uint64_t prefixOf(const char* data, std::size_t size)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, data, std::min<std::size_t>(size, 8));
    std::uint64_t prefix = 0;
    for (unsigned char byte : bytes)
        prefix = prefix << 8 | byte;
    return prefix;
}

} // namespace

RepeatedLineFilter::OverflowProbe
RepeatedLineFilter::OverflowOrder::probeOf(const OverflowEntry& entry) const
{
    const LineList::Bytes bytes = entry.place == context->pendingPlace && context->pendingBytes.data
                                      ? context->pendingBytes
                                      : context->lines->storedBytes(entry.place);
    return {entry.prefix, bytes.data, bytes.size};
}

// By the bytes, a shorter line before the longer one it begins: zero-padding the prefix keeps
// this order, as no byte is below zero.
bool RepeatedLineFilter::OverflowOrder::less(const OverflowProbe& a, const OverflowProbe& b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    const int order = std::memcmp(a.data, b.data, std::min(a.size, b.size));
    return order != 0 ? order < 0 : a.size < b.size;
}

std::uint32_t RepeatedLineFilter::secondTagOf(const LineList::Bytes& line) const
{
    if (m_constantSecond)
        return 0x2545f491;
    const std::uint64_t hash = qHashBits(line.data, line.size, m_secondKey);
    return std::uint32_t(hash ^ (hash >> 32));
}

template <typename SlotType>
RepeatedLineFilter::Probe RepeatedLineFilter::probe(const PodBuffer<SlotType>& table,
                                                    std::size_t mask, std::uint32_t tag,
                                                    const LineList::Bytes* line,
                                                    std::size_t& at) const
{
    std::size_t sameTag = 0;
    at = tag & mask;
    for (std::size_t step = 0; step < chainSlotLimit; ++step, at = (at + 1) & mask) {
        const SlotType& slot = table[at];
        if (slot.indexPlusOne == 0)
            return Probe::Empty;
        if (slot.tag != tag || slot.indexPlusOne == tombstone)
            continue;
        if (line) {
            const LineList::Bytes other = m_lines.storedBytes(slot.indexPlusOne - 1);
            if (other.size == line->size && std::memcmp(other.data, line->data, line->size) == 0)
                return Probe::Found;
        }
        if (++sameTag == chainTagLimit)
            return Probe::Stopped;
    }
    return Probe::Stopped;
}

namespace {

template <typename SlotType>
void clearTable(PodBuffer<SlotType>& table, std::size_t capacity, YieldTimer* timer)
{
    table.resize(capacity);
    // Clearing a table of hundreds of megabytes takes a while: it yields between slices.
    constexpr std::size_t slice = (std::size_t(1) << 20) / sizeof(SlotType);
    for (std::size_t at = 0; at < capacity; at += slice) {
        std::memset(table.data() + at, 0, std::min(slice, capacity - at) * sizeof(SlotType));
        if (timer)
            timer->check();
    }
}

std::size_t capacityFor(std::size_t wanted, std::size_t current)
{
    // A table stays at most three quarters full.
    std::uint64_t capacity = std::max<std::uint64_t>(current, 1024);
    while (wanted > capacity / 4 * 3)
        capacity *= 2;
    // The tag gives the slot: 32 bits at most; and the table must fit the address space.
    if (capacity > (std::uint64_t(1) << 32) ||
        capacity > std::numeric_limits<std::size_t>::max() / 16)
        throw OutOfMemory();
    return std::size_t(capacity);
}

} // namespace

// Each table grows by placing its lines anew, each where its chain now ends, so that any line
// equal to it will be led to the same place. The lines in the tables and the set all differ, so
// no text is compared. A line further down (second table, set) whose chain in the grown table now
// has room moves up into it: a line equal to it would stop there.
void RepeatedLineFilter::makeRoomFor(std::size_t lines, YieldTimer& timer)
{
    const std::size_t capacity = capacityFor(m_firstUsed + lines, m_slots.size());
    if (capacity == m_slots.size())
        return;
    PodBuffer<Slot> old;
    clearTable(old, capacity, &timer);
    m_slots.swap(old);
    m_mask = capacity - 1;
    m_firstUsed = 0;
    try {
        for (const Slot& slot : old) {
            if (slot.indexPlusOne != 0) {
                std::size_t at;
                if (probe(m_slots, m_mask, slot.tag, nullptr, at) == Probe::Empty) {
                    m_slots[at] = slot;
                    ++m_firstUsed;
                } else {
                    const LineList::Bytes bytes = m_lines.storedBytes(slot.indexPlusOne - 1);
                    placeInSecond({secondTagOf(bytes), slot.indexPlusOne, slot.tag});
                }
            }
            timer.tick();
        }
        for (SecondSlot& slot : m_second) {
            std::size_t at;
            if (slot.indexPlusOne != 0 && slot.indexPlusOne != tombstone &&
                probe(m_slots, m_mask, slot.firstTag, nullptr, at) == Probe::Empty) {
                m_slots[at] = {slot.firstTag, slot.indexPlusOne};
                ++m_firstUsed;
                slot.indexPlusOne = tombstone;
                --m_secondLive;
            }
            timer.tick();
        }
        for (auto entry = m_overflow.begin(); entry != m_overflow.end(); timer.tick()) {
            std::size_t at;
            if (probe(m_slots, m_mask, entry->tag, nullptr, at) == Probe::Empty) {
                m_slots[at] = {entry->tag, entry->place + 1};
                ++m_firstUsed;
                entry = m_overflow.erase(entry);
            } else {
                ++entry;
            }
        }
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

void RepeatedLineFilter::makeRoomInSecond()
{
    if (m_secondUsed + 1 <= m_second.size() / 4 * 3)
        return;
    // Room for four times its lines (tombstones dropped): lines come here in floods, when they
    // come at all.
    const std::size_t capacity = capacityFor(4 * (m_secondLive + 1), m_second.size());
    PodBuffer<SecondSlot> old;
    clearTable(old, capacity, nullptr);
    m_second.swap(old);
    m_secondMask = capacity - 1;
    m_secondUsed = m_secondLive = 0;
    try {
        for (const SecondSlot& slot : old) {
            if (slot.indexPlusOne == 0 || slot.indexPlusOne == tombstone)
                continue;
            std::size_t at;
            if (probe(m_second, m_secondMask, slot.tag, nullptr, at) == Probe::Empty) {
                m_second[at] = slot;
                ++m_secondUsed;
                ++m_secondLive;
            } else {
                const std::uint32_t place = slot.indexPlusOne - 1;
                const LineList::Bytes bytes = m_lines.storedBytes(place);
                m_overflow.insert({prefixOf(bytes.data, bytes.size), slot.firstTag, slot.tag, place});
            }
        }
        for (auto entry = m_overflow.begin(); entry != m_overflow.end();) {
            std::size_t at;
            if (probe(m_second, m_secondMask, entry->secondTag, nullptr, at) == Probe::Empty) {
                m_second[at] = {entry->secondTag, entry->place + 1, entry->tag};
                ++m_secondUsed;
                ++m_secondLive;
                entry = m_overflow.erase(entry);
            } else {
                ++entry;
            }
        }
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

void RepeatedLineFilter::placeInSecond(const SecondSlot& slot)
{
    makeRoomInSecond();
    std::size_t at;
    if (probe(m_second, m_secondMask, slot.tag, nullptr, at) == Probe::Empty) {
        m_second[at] = slot;
        ++m_secondUsed;
        ++m_secondLive;
        return;
    }
    const std::uint32_t place = slot.indexPlusOne - 1;
    const LineList::Bytes bytes = m_lines.storedBytes(place);
    m_overflow.insert({prefixOf(bytes.data, bytes.size), slot.firstTag, slot.tag, place});
}

bool RepeatedLineFilter::insert(const LineList::Bytes& line, std::uint32_t place,
                                std::uint32_t tag, const std::uint32_t* knownSecondTag)
{
    std::size_t at;
    switch (probe(m_slots, m_mask, tag, &line, at)) {
    case Probe::Found:
        return false;
    case Probe::Empty:
        m_slots[at] = {tag, place + 1};
        ++m_firstUsed;
        ++m_stored;
        return true;
    case Probe::Stopped:
        break;
    }
    const std::uint32_t secondTag = knownSecondTag ? *knownSecondTag : secondTagOf(line);
    makeRoomInSecond();
    switch (probe(m_second, m_secondMask, secondTag, &line, at)) {
    case Probe::Found:
        return false;
    case Probe::Empty:
        m_second[at] = {secondTag, place + 1, tag};
        ++m_secondUsed;
        ++m_secondLive;
        ++m_stored;
        return true;
    case Probe::Stopped:
        break;
    }
    return insertOverflow(line, place, tag, secondTag);
}

bool RepeatedLineFilter::insertOverflow(const LineList::Bytes& line, std::uint32_t place,
                                        std::uint32_t tag, std::uint32_t secondTag)
{
    const OverflowProbe key{prefixOf(line.data, line.size), line.data, line.size};
    const auto next = m_overflow.lower_bound(key);
    if (next != m_overflow.end() &&
        !OverflowOrder::less(key, OverflowOrder{m_context.get()}.probeOf(*next)))
        return false;
    // The line is still at its index until the caller moves it to its place.
    m_context->pendingPlace = place;
    m_context->pendingBytes = line;
    try {
        m_overflow.insert(next, {key.prefix, tag, secondTag, place});
    } catch (const std::bad_alloc&) {
        m_context->pendingBytes = {nullptr, 0};
        throw OutOfMemory();
    }
    m_context->pendingBytes = {nullptr, 0};
    ++m_stored;
    return true;
}

std::uint64_t RepeatedLineFilter::randomHashKey() { return linehash::randomKey(); }

// A line equal to an earlier one is found at its home slot or a few slots on, most often in the
// same cache line, which the pipeline has already fetched: the slots up to that line's end are
// looked at for the first one of the same tag, and the line after is fetched when the chain goes
// on beyond it.
std::uint32_t RepeatedLineFilter::firstCandidate(std::uint32_t tag) const
{
    constexpr std::size_t slotsPerLine = 64 / sizeof(Slot);
    const std::size_t home = tag & m_mask;
    const std::size_t lineEnd = std::min((home | (slotsPerLine - 1)) + 1, m_slots.size());
    for (std::size_t at = home; at < lineEnd; ++at) {
        const Slot& slot = m_slots[at];
        if (slot.indexPlusOne == 0)
            return 0;
        if (slot.tag == tag)
            return slot.indexPlusOne;
    }
    prefetchForRead(&m_slots[lineEnd & m_mask]);
    return 0;
}

template <typename LineAt, typename Decided>
void RepeatedLineFilter::judgeEach(std::size_t count, LineAt lineAt, Decided decided,
                                   YieldTimer& timer)
{
    makeRoomFor(count, timer);
    std::uint32_t tags[ringSize];
    std::uint32_t candidates[ringSize] = {};
    std::uint32_t seconds[ringSize];
    bool hasSecond[ringSize] = {};
    for (std::size_t step = 0; step < count + pipelineDepth; ++step) {
        if (step < count) {
            const std::uint32_t tag =
                tagOf(m_constantHash ? m_hashValue : hashOf(lineAt(step), m_key));
            tags[step % ringSize] = tag;
            prefetchForRead(&m_slots[tag & m_mask]);
        }
        if (step >= stageDistance && step - stageDistance < count) {
            const std::size_t at = (step - stageDistance) % ringSize;
            candidates[at] = firstCandidate(tags[at]);
            if (candidates[at])
                m_lines.prefetchBounds(candidates[at] - 1);
            // Lines of one tag pile up only when they were built to: such a line will most
            // likely go on to the second table, whose slot is fetched now.
            hasSecond[at] = candidates[at] && m_secondLive > 0;
            if (hasSecond[at]) {
                seconds[at] = secondTagOf(lineAt(step - stageDistance));
                prefetchForRead(&m_second[seconds[at] & m_secondMask]);
            }
        }
        if (step >= 2 * stageDistance && step - 2 * stageDistance < count) {
            const std::size_t at = (step - 2 * stageDistance) % ringSize;
            if (candidates[at])
                m_lines.prefetchText(candidates[at] - 1);
        }
        if (step < pipelineDepth)
            continue;
        const std::size_t i = step - pipelineDepth;
        const LineList::Bytes line = lineAt(i);
        // A kept line takes the next place among the kept ones when thinning, which is where
        // the set will look for it; otherwise it stays where it is.
        const std::size_t place = m_thinned ? m_stored : m_keep.size() + i;
        const bool kept = insert(line, std::uint32_t(place), tags[i % ringSize],
                                 hasSecond[i % ringSize] ? &seconds[i % ringSize] : nullptr);
        decided(i, line, kept);
        timer.tick();
    }
}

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
    const auto lineAt = [&](std::size_t i) { return m_lines.storedBytes(qsizetype(first + i)); };
    if (m_thinned) {
        // Moving a kept line down never touches a line still to be judged.
        judgeEach(count, lineAt,
                  [&](std::size_t i, const LineList::Bytes&, bool kept) {
                      if (kept)
                          m_thinned->moveLineDown(qsizetype(first + i), qsizetype(m_stored - 1));
                      if (verdicts)
                          verdicts->append(
                              reinterpret_cast<const std::uint8_t*>(kept ? "\1" : "\0"), 1);
                  },
                  timer);
        m_thinned->truncate(qsizetype(m_stored));
        return;
    }
    std::uint8_t* const keep = m_keep.appendSpace(count);
    judgeEach(count, lineAt,
              [&](std::size_t i, const LineList::Bytes&, bool kept) { keep[i] = kept ? 1 : 0; },
              timer);
    m_keep.commit(count);
}

void RepeatedLineFilter::judgeIncoming(const LineList& incoming, YieldTimer& timer)
{
    // The kept lines are appended to the list, which must not be the one they are read from.
    if (!m_thinned || std::size_t(m_thinned->Count()) != m_stored || &incoming == m_thinned)
        throw std::logic_error("judgeIncoming needs a thinning filter with every line judged");
    const std::size_t count = std::size_t(incoming.Count());
    if (m_stored + count >= std::numeric_limits<std::uint32_t>::max())
        throw OutOfMemory();
    if (count == 0)
        return;
    judgeEach(count, [&](std::size_t i) { return incoming.storedBytes(qsizetype(i)); },
              [&](std::size_t, const LineList::Bytes& line, bool kept) {
                  if (kept)
                      m_thinned->AddStored(line.data, line.size);
              },
              timer);
}

} // namespace txtmerge
