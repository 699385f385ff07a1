#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace txtmerge {

// One phrase dictionary, or a group of them, as one trie over code points, for the lookup a
// conversion makes at every character: the longest key of the first dictionary in the group
// that has a key starting there. The dictionaries' own lookups (marisa tries, one per
// dictionary, searched in turn) cost most of a conversion's time; this one walks the text once
// for the whole group, mostly one array read a character. Immutable once made: any number of
// threads may look up at once.
class PhraseTable
{
public:
    struct Entry
    {
        std::string key;    // UTF-8, not empty
        std::string value;  // what the key becomes
    };
    using Dictionary = std::vector<Entry>;

    struct Match
    {
        std::size_t length = 0;  // of the key, in bytes; 0 when no key starts here
        std::string_view value;
        std::size_t first = 0;   // bytes of the character here, which a caller steps past
                                 // where no key starts
    };

    // dictionaries: in the group's order, at most 32. A key twice in one dictionary keeps its
    // first value.
    explicit PhraseTable(const std::vector<const Dictionary*>& dictionaries);
    explicit PhraseTable(const std::vector<Dictionary>& dictionaries);

    // Bytes of memory the table holds.
    std::size_t memoryUsed() const;

    // among: the dictionaries asked, bit d for dictionary d (a group whose first dictionaries
    // are another group's serves as that group's table too).
    Match longestAt(const char* text, std::size_t size, std::uint32_t among = ~0u) const;

private:
    // The bytes of the character at text (its lead byte's count, never past size, 1 for a
    // byte that leads nothing), and the character in codePoint (noCharacter when not one).
    static std::size_t characterAt(const char* text, std::size_t size, std::uint32_t& codePoint);
    static constexpr std::uint32_t noCharacter = 0x1FFFFF;

    struct Node
    {
        std::uint32_t dictionaries = 0;  // bit d: a key of dictionary d ends here
        std::uint32_t valuesAt = 0;      // its values, one a set bit, lowest first
    };
    struct Slot
    {
        std::uint64_t edge = 0;  // parent << 21 | code point; 0 for a free slot
        std::uint32_t child = 0;
    };
    static std::uint64_t edgeOf(std::uint32_t parent, std::uint32_t codePoint)
    {
        return std::uint64_t(parent) << 21 | codePoint;
    }

    std::uint32_t childOf(std::uint32_t parent, std::uint32_t codePoint) const;
    // The index of the edges past the root's plane, at most half full.
    void insertSlot(std::uint64_t edge, std::uint32_t child);
    void growSlots();

    std::vector<std::uint32_t> m_rootPlane;  // the root's children in the BMP, 0 for none
    std::vector<Slot> m_slots;               // every other edge, open addressing
    unsigned m_slotBits = 0;
    std::vector<Node> m_nodes;               // 0 is the root
    std::vector<std::uint32_t> m_valueAt;    // offset, size pairs into m_values
    std::string m_values;
};

} // namespace txtmerge
