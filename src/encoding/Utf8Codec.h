#pragma once

#include "base/PodBuffer.h"

#include <cstddef>
#include <cstdint>

namespace txtmerge {

// Bulk UTF-8 conversion with a fast path for runs of ASCII.

// Finds the end of the UTF-8 sequence that starts with the non-ASCII byte at in[i]: just after it
// when it is well formed (whole is then set), else just after its maximal subpart, the bytes that
// one U+FFFD stands for. Overlong forms, surrogates and values above U+10FFFF are ill formed.
inline std::size_t utf8SequenceEnd(const unsigned char* in, std::size_t i, std::size_t size,
                                   bool& whole)
{
    const unsigned lead = in[i];
    unsigned need = 0;
    unsigned low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    }
    whole = need != 0;  // C0, C1, F5..FF and stray continuation bytes start nothing
    std::size_t j = i + 1;
    for (unsigned k = 0; k < need; ++k, ++j) {
        if (j >= size || in[j] < low || in[j] > high) {
            whole = false;
            break;
        }
        low = 0x80;
        high = 0xBF;
    }
    return j;
}

// Decodes size bytes into out, which must hold at least size units (no sequence yields more
// units than it has bytes). Each maximal subpart of an ill-formed sequence becomes one U+FFFD,
// as Unicode recommends, and decoding goes on after it. Returns the number of units written.
std::size_t decodeUtf8(const char* bytes, std::size_t size, char16_t* out);

// Encodes size units into out, which must hold at least 3 * size bytes. A surrogate that is not
// part of a pair becomes U+FFFD. Returns the number of bytes written.
std::size_t encodeUtf8(const char16_t* text, std::size_t size, char* out);

} // namespace txtmerge
