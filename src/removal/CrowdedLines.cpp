/*
 * Keeps lines in two tiers: a hash table and, for lines whose chain there is crowded, a set
 * ordered by their bytes. Entries hold tags and places, while the text is read from the first
 * occurrences. insert and contains probe the table first and turn to the set when the probe ends
 * Crowded. Growing the table places its lines again, which can move lines either way between the
 * tiers. offerBack is for the time after the first table has grown, and removes the lines that
 * table takes.
 */
#include "CrowdedLines.h"

#include "base/Errors.h"
#include "base/Prefetch.h"
#include "text/LineHash.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <new>

namespace txtmerge {

CrowdedLines::CrowdedLines(const FirstOccurrences& lines)
    : m_lines(lines), m_key(std::size_t(linehash::randomKey())),
      m_reading(std::make_unique<Reading>(Reading{&lines})),
      m_ordered(Order{m_reading.get()})
{
}

std::uint32_t CrowdedLines::tagOf(const LineList::Bytes& line) const
{
    // With one tag for all, two lines reach the chain's same-tag limit, so a third goes to the
    // ordered set.
    if (m_constantTag)
        return 0x2545f491;
    const std::uint64_t hash = qHashBits(line.data, line.size, m_key);
    return std::uint32_t(hash ^ (hash >> 32));
}

void CrowdedLines::prefetch(std::uint32_t tag) const
{
    // There are no slots until the first line is taken in.
    if (m_table.capacity())
        prefetchForRead(m_table.slotAt(m_table.home(tag)));
}

CrowdedLines::Key CrowdedLines::keyOf(const LineList::Bytes& line)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, line.data, std::min<std::size_t>(line.size, 8));
    std::uint64_t prefix = 0;
    // Unsigned bytes, the first one highest, make integer order agree with memcmp: "ab" becomes
    // 0x6162000000000000.
    for (unsigned char byte : bytes)
        prefix = prefix << 8 | byte;
    return {prefix, line.data, line.size};
}

CrowdedLines::Key CrowdedLines::Reading::keyOf(const Entry& entry) const
{
    const LineList::Bytes bytes = entry.place == pendingPlace && pendingBytes.data
                                      ? pendingBytes
                                      : lines->at(entry.place);
    return {entry.prefix, bytes.data, bytes.size};
}

// By the bytes, a shorter line before the longer one it begins: zero-padding the prefix keeps
// this order, as no byte is below zero.
bool CrowdedLines::Order::less(const Key& a, const Key& b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    // Equal prefixes do not mean equal lines: "a" and "a" followed by a zero byte share one, and
    // the size settles it.
    const int order = std::memcmp(a.data, b.data, std::min(a.size, b.size));
    return order != 0 ? order < 0 : a.size < b.size;
}

bool CrowdedLines::insert(const LineList::Bytes& line, std::uint32_t place,
                          std::uint32_t firstTag, const std::uint32_t* knownTag)
{
    const std::uint32_t tag = knownTag ? *knownTag : tagOf(line);
    // Room comes before the probe: a table without slots cannot be probed, and growing afterwards
    // would make at stale.
    makeRoom();
    std::size_t at;
    switch (m_table.probe(tag, &line, m_lines, at)) {
    case Table::Probe::Found:
        return false;
    case Table::Probe::Empty:
        m_table.put(at, {tag, place + 1, firstTag});
        ++m_tableLive;
        return true;
    case Table::Probe::Crowded:
        break;
    }
    return insertOrdered(line, place, firstTag, tag);
}

bool CrowdedLines::contains(const LineList::Bytes& line, const std::uint32_t* knownTag) const
{
    if (empty())
        return false;
    std::size_t at;
    switch (m_table.probe(knownTag ? *knownTag : tagOf(line), &line, m_lines, at)) {
    case Table::Probe::Found:
        return true;
    case Table::Probe::Empty:
        return false;
    case Table::Probe::Crowded:
        break;
    }
    const Key key = keyOf(line);
    const auto next = m_ordered.lower_bound(key);
    // lower_bound gives the first entry not below key, so the two are equal unless key is below
    // it.
    return next != m_ordered.end() && !Order::less(key, m_reading->keyOf(*next));
}

bool CrowdedLines::insertOrdered(const LineList::Bytes& line, std::uint32_t place,
                                 std::uint32_t firstTag, std::uint32_t tag)
{
    const Key key = keyOf(line);
    const auto next = m_ordered.lower_bound(key);
    if (next != m_ordered.end() && !Order::less(key, m_reading->keyOf(*next)))
        return false;
    // Until the caller stores it, the line is read from where it is now.
    m_reading->pendingPlace = place;
    m_reading->pendingBytes = line;
    try {
        // The set may compare the new entry with its neighbours, which reads its text through
        // pendingBytes. next is the hint that spares a second search.
        m_ordered.insert(next, {key.prefix, firstTag, tag, place});
    } catch (const std::bad_alloc&) {
        // Left set, these bytes would go on standing in for whatever is later stored at this
        // place.
        m_reading->pendingBytes = {nullptr, 0};
        throw OutOfMemory();
    }
    m_reading->pendingBytes = {nullptr, 0};
    return true;
}

void CrowdedLines::keepOrdered(std::uint32_t place, std::uint32_t firstTag, std::uint32_t tag)
{
    // The line must be stored at place already, as nothing is pending here.
    const LineList::Bytes bytes = m_lines.at(place);
    try {
        m_ordered.insert({keyOf(bytes).prefix, firstTag, tag, place});
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

void CrowdedLines::takeDisplaced(std::uint32_t place, std::uint32_t firstTag)
{
    makeRoom();
    placeLine({tagOf(m_lines.at(place)), place + 1, firstTag});
}

void CrowdedLines::placeLine(const Slot& slot)
{
    std::size_t at;
    if (m_table.probe(slot.tag, nullptr, m_lines, at) == Table::Probe::Empty) {
        m_table.put(at, slot);
        ++m_tableLive;
    } else {
        keepOrdered(slot.placePlusOne - 1, slot.firstTag, slot.tag);
    }
}

// Lines come here in floods, when they come at all: the table is made for four times its lines,
// and those it held are placed anew, where their chains now end (the lines all differ, so no
// text is compared); lines of the set whose chain now has room move into it.
void CrowdedLines::makeRoom()
{
    // Slots of lines that left count too: 1024 slots take 768 lines, and the next one makes the
    // table anew.
    if (m_table.fits(1))
        return;
    // Sized by live lines, but never below the present capacity: 768 live ask for 3076, more than
    // the 3072 that 4096 slots allow, so 8192 are made.
    const PodBuffer<Slot> old = m_table.makeAnew(4 * (m_tableLive + 1), m_table.capacity(), nullptr);
    // Reset first, since placeLine counts each line again.
    m_tableLive = 0;
    for (const Slot& slot : old)
        if (slot.placePlusOne != 0 && slot.placePlusOne != Table::gone)
            placeLine(slot);
    for (auto entry = m_ordered.begin(); entry != m_ordered.end();) {
        std::size_t at;
        if (m_table.probe(entry->tag, nullptr, m_lines, at) == Table::Probe::Empty) {
            m_table.put(at, {entry->tag, entry->place + 1, entry->firstTag});
            ++m_tableLive;
            entry = m_ordered.erase(entry);
        } else {
            ++entry;
        }
    }
}

void CrowdedLines::offerBack(
    const std::function<bool(std::uint32_t firstTag, std::uint32_t place)>& moveUp,
    YieldTimer& timer)
{
    for (std::size_t at = 0; at < m_table.capacity(); ++at) {
        const Slot& slot = m_table[at];
        if (slot.placePlusOne != 0 && slot.placePlusOne != Table::gone &&
            moveUp(slot.firstTag, slot.placePlusOne - 1)) {
            // Marked, not emptied: a zero here would end the chains that run past this slot.
            m_table.leave(at);
            --m_tableLive;
        }
        timer.tick();
    }
    for (auto entry = m_ordered.begin(); entry != m_ordered.end(); timer.tick()) {
        if (moveUp(entry->firstTag, entry->place))
            entry = m_ordered.erase(entry);
        else
            ++entry;
    }
}

} // namespace txtmerge
