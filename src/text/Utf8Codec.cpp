/*
 * Converts between UTF-8 and UTF-16 in one pass each way, writing into buffers the caller has
 * already sized. Both directions alternate two steps: copy a run of ASCII, 16 characters at a time
 * where SSE2 is present, then handle the single character that stopped the run. Bad input does not
 * stop a conversion; it becomes U+FFFD and the loop goes on. The two prefix functions expose the
 * ASCII step alone and return how far it got, so a caller can continue from there. No state is
 * kept between calls.
 */
#include "Utf8Codec.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>

namespace txtmerge {

#endif

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

// Widens the leading ASCII bytes; returns how many it took.
inline std::size_t widenAscii(const unsigned char* in, std::size_t size, char16_t* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // A block is stored only when all 16 bytes are ASCII, so the 16 units written never run past
    // size units of out.
    while (i + 16 <= size) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // movemask gathers the top bit of each byte, so a nonzero result means a byte of 0x80 or
        // more. The loop below then takes the ASCII bytes before it.
        if (_mm_movemask_epi8(chunk) != 0)
            break;
        // Interleaving with zero puts each byte in the low half of a little-endian unit: 41
        // becomes 41 00, which is U+0041.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
        i += 16;
    }
#endif
    while (i < size && in[i] < 0x80) {
        out[i] = in[i];
        ++i;
    }
    return i;
}

// Narrows the leading units below 0x80; returns how many it took.
inline std::size_t narrowAscii(const char16_t* in, std::size_t size, char* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (i + 16 <= size) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        __m128i any = _mm_and_si128(_mm_or_si128(a, b), highBits);
        // A unit below 0x80 has none of the bits in 0xFF80, so its lane compares equal to zero;
        // all 16 mask bits are set only if both halves of the block pass.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF)
            break;
        // packus saturates, but after the test above each unit is at most 0x7F and keeps its
        // value.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        i += 16;
    }
#endif
    while (i < size && in[i] < 0x80) {
        out[i] = static_cast<char>(in[i]);
        ++i;
    }
    return i;
}

// Decodes the sequence that starts with the non-ASCII byte at in[i]; returns where the next one
// starts. A maximal subpart of an ill-formed sequence becomes one U+FFFD.
inline std::size_t decodeSequence(const unsigned char* in, std::size_t i, std::size_t size,
                                  char16_t*& out)
{
    bool whole = false;
    const std::size_t end = utf8SequenceEnd(in, i, size, whole);
    if (!whole) {
        *out++ = replacementCharacter;
        return end;
    }
    const std::size_t length = end - i;
    // The lead byte keeps 5, 4 or 3 payload bits for a length of 2, 3 or 4, and each later byte
    // adds 6. F0 9F 98 80 gives 0, 1F, 7D8, then 1F600.
    std::uint32_t cp = in[i] & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (std::size_t k = i + 1; k < end; ++k)
        cp = (cp << 6) | (in[k] & 0x3F);
    if (cp >= 0x10000) {
        // The 20 bits left are split into two halves of 10: 1F600 becomes F600, giving D83D and
        // DE00.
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
        std::size_t ascii = widenAscii(in + i, size - i, out);
        i += ascii;
        out += ascii;
        // The ASCII run may have used up the input, and decodeSequence reads in[i] at once.
        if (i < size)
            i = decodeSequence(in, i, size, out);
    }
    return std::size_t(out - start);
}

std::size_t widenAsciiPrefix(const char* bytes, std::size_t size, char16_t* out)
{
    return widenAscii(reinterpret_cast<const unsigned char*>(bytes), size, out);
}

std::size_t narrowAsciiPrefix(const char16_t* text, std::size_t size, char* out)
{
    return narrowAscii(text, size, out);
}

// out needs room for 3 bytes per unit: a single unit takes at most 3, and a surrogate pair takes 4
// for its two.
std::size_t encodeUtf8(const char16_t* text, std::size_t size, char* out)
{
    auto* o = reinterpret_cast<unsigned char*>(out);
    std::size_t i = 0;
    while (i < size) {
        std::size_t ascii = narrowAscii(text + i, size - i, reinterpret_cast<char*>(o));
        i += ascii;
        o += ascii;
        if (i >= size)
            break;
        std::uint32_t cp = text[i++];
        if (cp < 0x80) {
            *o++ = static_cast<unsigned char>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else {
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                // The bound is tested before the next unit is read. A high surrogate at the very
                // end therefore counts as lone, so a text passed in pieces must not be cut inside
                // a pair.
                if (cp <= 0xDBFF && i < size && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
                    // D83D DE00 gives 10000 + F400 + 200 = 1F600, and i++ consumes the second half
                    // too.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
                    *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
                    *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
                    *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
                    *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
                    continue;
                }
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
