#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace txtmerge {

// The characters of stored UTF-8 (see StoredText.h): every byte that does not go on a character
// begun before it (10xxxxxx). Eight bytes a step: a long chapter's paragraphs are counted as they
// go by, and the count must cost next to nothing beside them.
inline std::uint64_t CharactersOfUtf8(const char* bytes, std::size_t size)
{
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    std::uint64_t continuing = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        // A byte goes on a character when its top bit is set and the one below it is not.
        continuing += std::uint64_t(std::popcount(word & ~(word << 1) & highBits));
    }
    for (; i < size; ++i)
        continuing += (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
    return size - continuing;
}

} // namespace txtmerge
