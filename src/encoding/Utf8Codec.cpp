/*
 * Converts between UTF-8 bytes and UTF-16 units in both directions, into memory the caller has
 * sized for the worst case. Both loops alternate between a run of ASCII, copied in bulk by the
 * asciiruns helpers, and one character handled by hand. Neither direction reports errors or keeps
 * state between calls: what is ill-formed, or cut off by the end of the input, becomes U+FFFD, so
 * a character must lie whole within one call.
 */
#include "Utf8Codec.h"

#include "base/AsciiRuns.h"

#include <cstdint>

namespace txtmerge {

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

// Decodes the sequence that starts with the non-ASCII byte at in[i]; returns where the next one
// starts. A maximal subpart of an ill-formed sequence becomes one U+FFFD.
inline std::size_t decodeSequence(const unsigned char* in, std::size_t i, std::size_t size,
                                  char16_t*& out)
{
    bool whole = false;
    const std::size_t end = utf8SequenceEnd(in, i, size, whole);
    if (!whole) {
        *out++ = replacementCharacter;
        // For E2 82 41 the end is just after 82: those two bytes give one U+FFFD, and 41 is left
        // to be decoded as ASCII.
        return end;
    }
    const std::size_t length = end - i;
    // The mask keeps the lead byte's payload bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    std::uint32_t cp = in[i] & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (std::size_t k = i + 1; k < end; ++k)
        cp = (cp << 6) | (in[k] & 0x3F);
    if (cp >= 0x10000) {
        // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
        cp -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        *out++ = static_cast<char16_t>(cp);
    }
    return end;
}

} // namespace

std::size_t decodeUtf8(const char* bytes, std::size_t size, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    char16_t* const start = out;
    while (i < size) {
        const std::size_t ascii = asciiruns::widenAscii(in + i, size - i, out);
        i += ascii;
        out += ascii;
        if (i < size)
            i = decodeSequence(in, i, size, out);
    }
    return std::size_t(out - start);
}

std::size_t encodeUtf8(const char16_t* text, std::size_t size, char* out)
{
    auto* o = reinterpret_cast<unsigned char*>(out);
    std::size_t i = 0;
    while (i < size) {
        const std::size_t ascii = asciiruns::narrowAscii(text + i, size - i, o, false);
        i += ascii;
        o += ascii;
        if (i >= size)
            break;
        std::uint32_t cp = text[i++];
        // ASCII is encoded here too, so the result does not depend on the bulk copy taking a whole
        // run.
        if (cp < 0x80) {
            *o++ = static_cast<unsigned char>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else {
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                if (cp <= 0xDBFF && i < size && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
                    *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
                    *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
                    *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
                    *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
                    continue;
                }
                // Only the lone surrogate is consumed; the unit after it gets its own pass.
                cp = replacementCharacter;
            }
            *o++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    }
    return std::size_t(reinterpret_cast<char*>(o) - out);
}

} // namespace txtmerge
