#pragma once

#include <bit>
#include <initializer_list>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TXTMERGE_ASCII_RUNS_SSE2 1
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define TXTMERGE_ASCII_RUNS_NEON 1
#endif

namespace txtmerge {

// The inner loops of decoding, storing and writing text: each finds where a run of ASCII ends and
// copies, widens or narrows the run on the way. Most text is mostly ASCII, so these loops carry
// most of the bytes. Each has a vector path (SSE2 on x86, NEON on 64-bit ARM) that takes sixteen
// values a step and leaves the rest of the run to its plain twin, which every target compiles
// and which alone runs elsewhere; both give the same results.
//
// Each function returns n, the length of the leading run, and has written out[0, n). It may also
// write to out[n, size), never further; the caller overwrites those values or ignores them.
// One more scan of the kind lives here: the run of UTF-8 that XML text takes as it is.
namespace asciiruns {

namespace plain {

// The leading bytes below 0x80.
inline std::size_t asciiPrefix(const unsigned char* in, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && in[i] < 0x80)
        ++i;
    return i;
}

// Copies the leading bytes below 0x80 that are neither CR nor LF.
inline std::size_t copyPlainAscii(const unsigned char* in, std::size_t size, unsigned char* out)
{
    std::size_t i = 0;
    while (i < size && in[i] < 0x80 && in[i] != 13 && in[i] != 10) {
        out[i] = in[i];
        ++i;
    }
    return i;
}

// Whether XML text may need more than this byte as it is: a markup character, a control
// character, or the first byte of a character XML cannot hold (a lone surrogate, ED A0..BF, in
// the stored form of text; U+FFFE and U+FFFF, EF BF BE and EF BF BF).
inline bool mayNeedEscaping(unsigned char c)
{
    return c < 0x20 || c == '&' || c == '<' || c == '>' || c == 0xED || c == 0xEF;
}

// The leading bytes that XML text takes as they are.
inline std::size_t xmlTextPrefix(const unsigned char* in, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && !mayNeedEscaping(in[i]))
        ++i;
    return i;
}

// Widens the leading bytes below 0x80 to UTF-16 units.
inline std::size_t widenAscii(const unsigned char* in, std::size_t size, char16_t* out)
{
    std::size_t i = 0;
    while (i < size && in[i] < 0x80) {
        out[i] = in[i];
        ++i;
    }
    return i;
}

// Narrows the leading units below 0x80 to bytes; with stopAtBreaks, only those that are neither
// CR nor LF.
inline std::size_t narrowAscii(const char16_t* in, std::size_t size, unsigned char* out,
                               bool stopAtBreaks)
{
    std::size_t i = 0;
    while (i < size && in[i] < 0x80 && !(stopAtBreaks && (in[i] == 13 || in[i] == 10))) {
        out[i] = static_cast<unsigned char>(in[i]);
        ++i;
    }
    return i;
}

} // namespace plain

#if defined(TXTMERGE_ASCII_RUNS_NEON)
namespace neon {

// The index of the first flagged byte of sixteen (each 0x00 or 0xFF), or 16 for none.
inline std::size_t firstFlagged(uint8x16_t flags)
{
    // Four bits a byte, in order.
    const std::uint64_t bits =
        vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(flags), 4)), 0);
    return bits ? std::size_t(std::countr_zero(bits)) / 4 : 16;
}

inline uint8x16_t breaksOrHigh(uint8x16_t chunk)
{
    return vorrq_u8(vcgeq_u8(chunk, vdupq_n_u8(0x80)),
                    vorrq_u8(vceqq_u8(chunk, vdupq_n_u8(13)), vceqq_u8(chunk, vdupq_n_u8(10))));
}

// Eight units narrowed to bytes, and the flags of those that end the run.
inline uint8x8_t narrowEight(uint16x8_t units, bool stopAtBreaks, uint8x8_t& flags)
{
    uint16x8_t special = vcgeq_u16(units, vdupq_n_u16(0x80));
    if (stopAtBreaks)
        special = vorrq_u16(special, vorrq_u16(vceqq_u16(units, vdupq_n_u16(13)),
                                               vceqq_u16(units, vdupq_n_u16(10))));
    flags = vmovn_u16(special);
    return vmovn_u16(units);
}

} // namespace neon
#endif

inline std::size_t asciiPrefix(const unsigned char* in, std::size_t size)
{
    std::size_t i = 0;
#if defined(TXTMERGE_ASCII_RUNS_SSE2)
    for (; i + 16 <= size; i += 16) {
        const unsigned high =
            unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
        if (high)
            return i + std::size_t(std::countr_zero(high));
    }
#elif defined(TXTMERGE_ASCII_RUNS_NEON)
    for (; i + 16 <= size; i += 16) {
        const uint8x16_t chunk = vld1q_u8(in + i);
        if (vmaxvq_u8(chunk) >= 0x80)
            return i + neon::firstFlagged(vcgeq_u8(chunk, vdupq_n_u8(0x80)));
    }
#endif
    return i + plain::asciiPrefix(in + i, size - i);
}

inline std::size_t xmlTextPrefix(const unsigned char* in, std::size_t size)
{
    std::size_t i = 0;
#if defined(TXTMERGE_ASCII_RUNS_SSE2)
    const __m128i flip = _mm_set1_epi8(char(0x80)), below = _mm_set1_epi8(char(0x20 ^ 0x80));
    // Kept in registers across the loop: built inside it, each costs a broadcast per block.
    const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
    const __m128i ed = _mm_set1_epi8(char(0xED)), ef = _mm_set1_epi8(char(0xEF));
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Unsigned "below 0x20" as a signed comparison of the bytes with their top bit flipped.
        const __m128i control = _mm_cmplt_epi8(_mm_xor_si128(chunk, flip), below);
        const __m128i markup = _mm_or_si128(
            _mm_cmpeq_epi8(chunk, amp),
            _mm_or_si128(_mm_cmpeq_epi8(chunk, lt), _mm_cmpeq_epi8(chunk, gt)));
        const __m128i unfit = _mm_or_si128(_mm_cmpeq_epi8(chunk, ed), _mm_cmpeq_epi8(chunk, ef));
        const __m128i special = _mm_or_si128(control, _mm_or_si128(markup, unfit));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(special)))
            return i + std::size_t(std::countr_zero(mask));
    }
#elif defined(TXTMERGE_ASCII_RUNS_NEON)
    const uint8x16_t space = vdupq_n_u8(0x20), amp = vdupq_n_u8('&'), lt = vdupq_n_u8('<');
    const uint8x16_t gt = vdupq_n_u8('>'), ed = vdupq_n_u8(0xED), ef = vdupq_n_u8(0xEF);
    for (; i + 16 <= size; i += 16) {
        const uint8x16_t chunk = vld1q_u8(in + i);
        const uint8x16_t markup = vorrq_u8(vceqq_u8(chunk, amp),
                                           vorrq_u8(vceqq_u8(chunk, lt), vceqq_u8(chunk, gt)));
        const uint8x16_t unfit = vorrq_u8(vceqq_u8(chunk, ed), vceqq_u8(chunk, ef));
        const uint8x16_t special = vorrq_u8(vcltq_u8(chunk, space), vorrq_u8(markup, unfit));
        if (vmaxvq_u8(special))
            return i + neon::firstFlagged(special);
    }
#endif
    return i + plain::xmlTextPrefix(in + i, size - i);
}

inline std::size_t copyPlainAscii(const unsigned char* in, std::size_t size, unsigned char* out)
{
    std::size_t i = 0;
#if defined(TXTMERGE_ASCII_RUNS_SSE2)
    const __m128i cr = _mm_set1_epi8(13), lf = _mm_set1_epi8(10);
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf));
        const unsigned special =
            unsigned(_mm_movemask_epi8(chunk)) | unsigned(_mm_movemask_epi8(breaks));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), chunk);
        if (special)
            return i + std::size_t(std::countr_zero(special));
    }
#elif defined(TXTMERGE_ASCII_RUNS_NEON)
    for (; i + 16 <= size; i += 16) {
        const uint8x16_t chunk = vld1q_u8(in + i);
        vst1q_u8(out + i, chunk);
        const uint8x16_t special = neon::breaksOrHigh(chunk);
        if (vmaxvq_u8(special))
            return i + neon::firstFlagged(special);
    }
#endif
    return i + plain::copyPlainAscii(in + i, size - i, out + i);
}

inline std::size_t widenAscii(const unsigned char* in, std::size_t size, char16_t* out)
{
    std::size_t i = 0;
#if defined(TXTMERGE_ASCII_RUNS_SSE2)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(chunk) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#elif defined(TXTMERGE_ASCII_RUNS_NEON)
    for (; i + 16 <= size; i += 16) {
        const uint8x16_t chunk = vld1q_u8(in + i);
        if (vmaxvq_u8(chunk) >= 0x80)
            break;
        auto* to = reinterpret_cast<std::uint16_t*>(out + i);
        vst1q_u16(to, vmovl_u8(vget_low_u8(chunk)));
        vst1q_u16(to + 8, vmovl_high_u8(chunk));
    }
#endif
    return i + plain::widenAscii(in + i, size - i, out + i);
}

inline std::size_t narrowAscii(const char16_t* in, std::size_t size, unsigned char* out,
                               bool stopAtBreaks)
{
    std::size_t i = 0;
#if defined(TXTMERGE_ASCII_RUNS_SSE2)
    const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i cr = _mm_set1_epi16(13), lf = _mm_set1_epi16(10), zero = _mm_setzero_si128();
    const auto special = [&](__m128i units) {
        __m128i flags = _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(units, highBits), zero),
                                      _mm_set1_epi16(-1));
        if (stopAtBreaks)
            flags = _mm_or_si128(
                flags, _mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)));
        return flags;
    };
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        // Two bits a unit, in order.
        const unsigned flags =
            unsigned(_mm_movemask_epi8(special(a))) | unsigned(_mm_movemask_epi8(special(b))) << 16;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        if (flags)
            return i + std::size_t(std::countr_zero(flags)) / 2;
    }
#elif defined(TXTMERGE_ASCII_RUNS_NEON)
    for (; i + 16 <= size; i += 16) {
        const auto* from = reinterpret_cast<const std::uint16_t*>(in + i);
        uint8x8_t lowFlags, highFlags;
        const uint8x8_t low = neon::narrowEight(vld1q_u16(from), stopAtBreaks, lowFlags);
        const uint8x8_t high = neon::narrowEight(vld1q_u16(from + 8), stopAtBreaks, highFlags);
        vst1q_u8(out + i, vcombine_u8(low, high));
        const uint8x16_t flags = vcombine_u8(lowFlags, highFlags);
        if (vmaxvq_u8(flags))
            return i + neon::firstFlagged(flags);
    }
#endif
    return i + plain::narrowAscii(in + i, size - i, out + i, stopAtBreaks);
}

} // namespace asciiruns

} // namespace txtmerge
