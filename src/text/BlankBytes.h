#pragma once

#include <cstddef>
#include <cstring>

namespace txtmerge {

// The blanks a line of a book may start or end with, in its stored UTF-8: spaces, tabs and
// ideographic spaces (U+3000, which Chinese text indents with).
namespace blankbytes {

inline constexpr char ideographicSpace[] = "\xE3\x80\x80";

// How many bytes of blanks data starts with.
inline std::size_t leading(const char* data, std::size_t size)
{
    std::size_t at = 0;
    while (at < size) {
        if (data[at] == ' ' || data[at] == '\t')
            ++at;
        else if (size - at >= 3 && std::memcmp(data + at, ideographicSpace, 3) == 0)
            at += 3;
        else
            break;
    }
    return at;
}

// How many bytes of blanks data ends with.
inline std::size_t trailing(const char* data, std::size_t size)
{
    std::size_t end = size;
    for (;;) {
        if (end >= 1 && (data[end - 1] == ' ' || data[end - 1] == '\t'))
            end -= 1;
        else if (end >= 3 && std::memcmp(data + end - 3, ideographicSpace, 3) == 0)
            end -= 3;
        else
            return size - end;
    }
}

} // namespace blankbytes

} // namespace txtmerge
