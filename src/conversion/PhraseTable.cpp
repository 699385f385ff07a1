/*
 * Merges up to 32 dictionaries into one tree of characters and finds the key that matches at the
 * start of a text. The constructor adds each key as a path from the root, marks its last node with
 * a bit for the dictionary, and then lays the values out node by node. longestAt walks the same
 * edges through childOf and finds a value by counting bits. Both split text with characterAt, so
 * keys and text step alike.
 */
#include "PhraseTable.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace txtmerge {

namespace {

// Edges below this index m_rootPlane directly. Those in the hash slots are thus never 0, which
// leaves 0 to mark an empty slot.
constexpr std::uint32_t planeSize = 0x10000;

// The product wraps at 64 bits, and its high bits are the well mixed ones, so callers take the
// slot from the top.
std::uint64_t spread(std::uint64_t edge) { return edge * 0x9E3779B97F4A7C15ull; }

} // namespace

// Returns how many bytes the character takes, from 1 to size, so a caller's loop moves on even
// over malformed bytes. size must be at least 1, as the lead byte is read unchecked.
std::size_t PhraseTable::characterAt(const char* text, std::size_t size, std::uint32_t& codePoint)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned lead = bytes[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // A lead byte's count, as the dictionaries' own matcher steps; the text is UTF-8 (with lone
    // surrogates, which no key holds), so the rest is for bytes that never come.
    std::size_t length = 1;
    // Stays so for a stray continuation byte and for leads of 5 or 6 bytes, which are stepped over
    // as no character.
    std::uint32_t value = noCharacter;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
        length = 5;
    } else if ((lead & 0xFE) == 0xFC) {
        length = 6;
    }
    // A character cut off by the end takes all that is left, so nothing past size is read.
    if (length > size) {
        codePoint = noCharacter;
        return size;
    }
    if (value != noCharacter) {
        for (std::size_t i = 1; i < length; ++i) {
            if ((bytes[i] & 0xC0) != 0x80) {
                value = noCharacter;
                break;
            }
            // Each further byte adds six bits: E4 B8 80 goes 4, 0x138, 0x4E00, which is 一.
            value = value << 6 | (bytes[i] & 0x3F);
        }
    }
    codePoint = value < 0x110000 ? value : noCharacter;
    return length;
}

namespace {

// The pointers are good only while dictionaries lives, which is long enough for the constructor
// that uses them.
std::vector<const PhraseTable::Dictionary*>
pointersTo(const std::vector<PhraseTable::Dictionary>& dictionaries)
{
    std::vector<const PhraseTable::Dictionary*> pointers;
    for (const PhraseTable::Dictionary& dictionary : dictionaries)
        pointers.push_back(&dictionary);
    return pointers;
}

} // namespace

PhraseTable::PhraseTable(const std::vector<Dictionary>& dictionaries)
    : PhraseTable(pointersTo(dictionaries))
{
}

std::size_t PhraseTable::memoryUsed() const
{
    // Capacities, not sizes, since the spare room is held as well.
    return m_rootPlane.capacity() * sizeof(std::uint32_t) + m_slots.capacity() * sizeof(Slot) +
           m_nodes.capacity() * sizeof(Node) + m_valueAt.capacity() * sizeof(std::uint32_t) +
           m_values.capacity();
}

PhraseTable::PhraseTable(const std::vector<const Dictionary*>& dictionaries)
{
    // Each dictionary is one bit of a 32-bit mask, and its index must fit in the five bits it gets
    // beside the node.
    if (dictionaries.size() > 32)
        throw std::length_error("more than 32 dictionaries in a group");
    // The edges go straight into the index the lookups use, which grows as they come: no map of
    // them besides it, so that making a table takes little more memory than the table.
    m_nodes.emplace_back();  // the root
    // The root is node 0 and nobody's child, so 0 can mean "no child" here and in the slots.
    m_rootPlane.assign(planeSize, 0);
    m_slotBits = 4;
    m_slots.assign(std::size_t(1) << m_slotBits, Slot{});
    std::size_t slotsUsed = 0;
    // Each value by its node and dictionary, until the nodes are laid out.
    struct Value
    {
        std::uint64_t nodeAndDictionary;
        std::uint32_t offset, size;
    };
    std::vector<Value> values;
    for (std::size_t d = 0; d < dictionaries.size(); ++d) {
        for (const Entry& entry : *dictionaries[d]) {
            std::uint32_t node = 0;
            // An empty key would end at the root and match without taking any text.
            bool usable = !entry.key.empty();
            for (std::size_t at = 0; usable && at < entry.key.size();) {
                std::uint32_t codePoint = 0;
                at += characterAt(entry.key.data() + at, entry.key.size() - at, codePoint);
                if (codePoint == noCharacter) {
                    usable = false;  // never matched: the text has no such character
                    break;
                }
                std::uint32_t child = childOf(node, codePoint);
                if (child == 0) {
                    child = std::uint32_t(m_nodes.size());
                    m_nodes.emplace_back();
                    const std::uint64_t edge = edgeOf(node, codePoint);
                    if (edge < planeSize) {
                        m_rootPlane[std::size_t(edge)] = child;
                    } else {
                        // At most half the slots are filled, so every search meets an empty one.
                        // Of 16 slots, the ninth edge makes 18 > 16 and doubles them first.
                        if (++slotsUsed * 2 > m_slots.size())
                            growSlots();
                        insertSlot(edge, child);
                    }
                }
                node = child;
            }
            const std::uint32_t bit = 1u << d;
            // A key repeated within one dictionary keeps its first value; the same key in another
            // dictionary gets a bit and a value of its own.
            if (!usable || (m_nodes[node].dictionaries & bit))
                continue;
            m_nodes[node].dictionaries |= bit;
            // Node 3 and dictionary 2 make 3 * 32 + 2 = 98, so sorting orders by node and then by
            // dictionary, and shifting right by 5 gives the node back.
            values.push_back({std::uint64_t(node) << 5 | d, std::uint32_t(m_values.size()),
                              std::uint32_t(entry.value.size())});
            m_values += entry.value;
        }
    }
    // A node's values lie together, lowest dictionary first, as its bits are counted.
    std::sort(values.begin(), values.end(), [](const Value& a, const Value& b) {
        return a.nodeAndDictionary < b.nodeAndDictionary;
    });
    m_valueAt.reserve(values.size() * 2);
    std::size_t next = 0;
    for (std::uint32_t node = 0; node < m_nodes.size(); ++node) {
        // Counts values, while m_valueAt holds two numbers for each, an offset and a size. Nodes
        // without values get a start too, but it is never used.
        m_nodes[node].valuesAt = std::uint32_t(m_valueAt.size() / 2);
        for (; next < values.size() && values[next].nodeAndDictionary >> 5 == node; ++next) {
            m_valueAt.push_back(values[next].offset);
            m_valueAt.push_back(values[next].size);
        }
    }
    m_nodes.shrink_to_fit();
    m_values.shrink_to_fit();
}

void PhraseTable::insertSlot(std::uint64_t edge, std::uint32_t child)
{
    const std::size_t mask = m_slots.size() - 1;
    // The top m_slotBits bits: with 4 of them the shift is 60 and the slot 0 to 15. There must be
    // exactly 2 to the power m_slotBits slots, which also lets the mask wrap the search around.
    std::size_t slot = std::size_t(spread(edge) >> (64 - m_slotBits));
    while (m_slots[slot].edge != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = Slot{edge, child};
}

void PhraseTable::growSlots()
{
    std::vector<Slot> old(std::size_t(1) << (m_slotBits + 1), Slot{});
    old.swap(m_slots);
    // Raised before the edges go back in, because insertSlot takes their new places from it.
    ++m_slotBits;
    for (const Slot& slot : old)
        if (slot.edge != 0)
            insertSlot(slot.edge, slot.child);
}

std::uint32_t PhraseTable::childOf(std::uint32_t parent, std::uint32_t codePoint) const
{
    const std::uint64_t edge = edgeOf(parent, codePoint);
    if (edge < planeSize)
        return m_rootPlane[std::size_t(edge)];
    const std::size_t mask = m_slots.size() - 1;
    // Has no bound of its own: it ends at the edge or at an empty slot, which the constructor's
    // half-full limit provides.
    for (std::size_t slot = std::size_t(spread(edge) >> (64 - m_slotBits));;
         slot = (slot + 1) & mask) {
        const Slot& at = m_slots[slot];
        if (at.edge == edge)
            return at.child;
        if (at.edge == 0)
            return 0;
    }
}

// An earlier dictionary wins over a longer key of a later one; within one dictionary the longest
// key wins. With AB in the first and ABC in the second, the text ABC matches AB. among limits
// which dictionaries count, bit by bit.
PhraseTable::Match PhraseTable::longestAt(const char* text, std::size_t size,
                                          std::uint32_t among) const
{
    // The first dictionary met so far, and the deepest node where one of its keys ends.
    unsigned dictionary = 32;
    std::uint32_t matched = 0;
    std::size_t matchedLength = 0;
    std::uint32_t node = 0;
    std::size_t first = 0;
    for (std::size_t at = 0; at < size;) {
        std::uint32_t codePoint = 0;
        at += characterAt(text + at, size - at, codePoint);
        // Set before the walk can stop, so a caller with no match still learns how far to step.
        if (first == 0)
            first = at;
        if (codePoint == noCharacter || (node = childOf(node, codePoint)) == 0)
            break;
        if (const std::uint32_t bits = m_nodes[node].dictionaries & among) {
            const unsigned lowest = unsigned(std::countr_zero(bits));
            // Equal counts as well: the same dictionary at a deeper node has a longer key.
            if (lowest <= dictionary) {
                dictionary = lowest;
                matched = node;
                matchedLength = at;
            }
        }
    }
    if (dictionary == 32)
        return {0, {}, first};
    const Node& at = m_nodes[matched];
    // The node's values stand in the order of its bits, so the bits below the chosen one give its
    // place: of dictionaries 0, 2 and 3, number 3 has two below it and takes the third value. All
    // the node's bits count, not only those in among.
    const std::size_t value =
        at.valuesAt + std::size_t(std::popcount(at.dictionaries & ((1u << dictionary) - 1)));
    // The value is a view into m_values, good only while the table lives.
    return {matchedLength,
            std::string_view(m_values).substr(m_valueAt[2 * value], m_valueAt[2 * value + 1]),
            first};
}

} // namespace txtmerge
