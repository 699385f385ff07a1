#include "StoredText.h"

#include "encoding/Utf8Codec.h"
#include "base/AsciiRuns.h"

#include <algorithm>
#include <cstring>

namespace txtmerge {

namespace storedtext {

namespace {

// Input is converted in blocks, each with room for its worst case made beforehand, so the inner
// loops never check for room: no unit or byte gives more than three bytes (a bad byte gives
// U+FFFD, an LF gives CR LF), and a step may run a few bytes past the block's end.
constexpr std::size_t blockSize = std::size_t(64) << 10;
constexpr std::size_t slack = 64;

inline void putLineBreak(unsigned char*& out)
{
    out[0] = '\r';
    out[1] = '\n';
    out += 2;
}

// Copies the UTF-8 sequence that starts with the non-ASCII byte at in[i] when it is well formed;
// otherwise writes one U+FFFD for its maximal subpart. Returns where the next sequence starts.
inline std::size_t storeSequence(const unsigned char* in, std::size_t i, std::size_t size,
                                 unsigned char*& out)
{
    bool whole = false;
    const std::size_t end = utf8SequenceEnd(in, i, size, whole);
    if (whole) {
        for (std::size_t k = i; k < end; ++k)
            *out++ = in[k];
    } else {
        *out++ = 0xEF;
        *out++ = 0xBF;
        *out++ = 0xBD;
    }
    return end;
}

// Ends the line at the break in[i] (a CR or an LF) and returns where the next line starts: after
// the LF of a CR LF, else just after the break. A CR that ends the piece sets state.afterCr.
template <typename Unit>
inline std::size_t takeLineBreak(const Unit* in, std::size_t i, std::size_t size,
                                 unsigned char*& out, PodBuffer<std::uint64_t>& ends,
                                 std::uint64_t offsetOfOut, SplitState& state)
{
    putLineBreak(out);
    ends.push_back(offsetOfOut + 2);
    if (in[i] == 13 && i + 1 == size)
        state.afterCr = true;
    return i + ((in[i] == 13 && i + 1 < size && in[i + 1] == 10) ? 2 : 1);
}

inline void putUnit(std::uint32_t cp, unsigned char*& out)
{
    if (cp < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
}

// Stores the non-ASCII unit at units[i] (with the next one when the two form a pair); returns
// where the next unit starts.
inline std::size_t storeUnit(const char16_t* units, std::size_t i, std::size_t size,
                             unsigned char*& out, bool& loneSurrogate)
{
    const std::uint32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
        const std::uint32_t cp = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        *out++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return i + 2;
    }
    if (unit >= 0xD800 && unit <= 0xDFFF)
        loneSurrogate = true;
    putUnit(unit, out);
    return i + 1;
}

} // namespace

void endLines(PodBuffer<char>& text, PodBuffer<std::uint64_t>& ends, SplitState& state)
{
    if (state.lineOpen) {
        auto* out = reinterpret_cast<unsigned char*>(text.appendSpace(2));
        putLineBreak(out);
        text.commit(2);
        ends.push_back(text.size());
        state.lineOpen = false;
    }
}

std::size_t appendUtf8LinePiece(const char* bytes, std::size_t size, PodBuffer<char>& text,
                                PodBuffer<std::uint64_t>& ends, SplitState& state, bool asciiOnly)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    if (size == 0)
        return 0;
    if (state.afterCr && in[0] == 10)
        i = 1;  // the LF of a CR LF cut in two
    state.afterCr = false;
    bool lineOpen = state.lineOpen;  // bytes were taken since the last line break
    bool stopped = false;
    while (i < size && !stopped) {
        const std::size_t blockEnd = std::min(size, i + blockSize);
        auto* const start =
            reinterpret_cast<unsigned char*>(text.appendSpace(3 * (blockEnd - i) + slack));
        const std::uint64_t base = text.size();
        unsigned char* out = start;
        while (i < blockEnd) {
            const std::size_t plain = asciiruns::copyPlainAscii(in + i, blockEnd - i, out);
            out += plain;
            i += plain;
            lineOpen |= plain != 0;
            if (i >= blockEnd)
                break;
            if (in[i] == 13 || in[i] == 10) {
                i = takeLineBreak(in, i, size, out, ends, base + std::uint64_t(out - start), state);
                lineOpen = false;
            } else if (asciiOnly) {
                stopped = true;
                break;
            } else {
                i = storeSequence(in, i, size, out);
                lineOpen = true;
            }
        }
        text.commit(std::size_t(out - start));
    }
    state.lineOpen = lineOpen;
    return i;
}

void appendUtf8Lines(const char* bytes, std::size_t size, PodBuffer<char>& text,
                     PodBuffer<std::uint64_t>& ends)
{
    SplitState state;
    appendUtf8LinePiece(bytes, size, text, ends, state);
    endLines(text, ends, state);
}

bool appendUtf16LinePiece(const char16_t* units, std::size_t size, PodBuffer<char>& text,
                          PodBuffer<std::uint64_t>& ends, SplitState& state)
{
    bool loneSurrogate = false;
    std::size_t i = 0;
    if (size == 0)
        return false;
    if (state.afterCr && units[0] == 10)
        i = 1;  // the LF of a CR LF cut in two
    state.afterCr = false;
    bool lineOpen = state.lineOpen;
    while (i < size) {
        const std::size_t blockEnd = std::min(size, i + blockSize);
        auto* const start =
            reinterpret_cast<unsigned char*>(text.appendSpace(3 * (blockEnd - i) + slack));
        const std::uint64_t base = text.size();
        unsigned char* out = start;
        while (i < blockEnd) {
            const std::size_t plain = asciiruns::narrowAscii(units + i, blockEnd - i, out, true);
            out += plain;
            i += plain;
            lineOpen |= plain != 0;
            if (i >= blockEnd)
                break;
            if (units[i] == 13 || units[i] == 10) {
                i = takeLineBreak(units, i, size, out, ends, base + std::uint64_t(out - start),
                                  state);
                lineOpen = false;
            } else {
                i = storeUnit(units, i, size, out, loneSurrogate);
                lineOpen = true;
            }
        }
        text.commit(std::size_t(out - start));
    }
    state.lineOpen = lineOpen;
    return loneSurrogate;
}

bool appendUtf16(const char16_t* units, std::size_t size, PodBuffer<char>& text)
{
    bool loneSurrogate = false;
    auto* const start = reinterpret_cast<unsigned char*>(text.appendSpace(3 * size + slack));
    unsigned char* out = start;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t plain = asciiruns::narrowAscii(units + i, size - i, out, false);
        out += plain;
        i += plain;
        if (i < size)
            i = storeUnit(units, i, size, out, loneSurrogate);
    }
    text.commit(std::size_t(out - start));
    return loneSurrogate;
}

std::size_t toUtf16(const char* bytes, std::size_t size, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    char16_t* const start = out;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t ascii = asciiruns::widenAscii(in + i, size - i, out);
        i += ascii;
        out += ascii;
        if (i >= size)
            break;
        // The store holds only sequences it wrote itself: no checks needed.
        const unsigned lead = in[i];
        if (lead < 0xE0) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
        } else if (lead < 0xF0) {
            *out++ = char16_t(((lead & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) |
                              (in[i + 2] & 0x3F));
            i += 3;
        } else {
            const std::uint32_t cp = (((lead & 0x07) << 18) | ((in[i + 1] & 0x3F) << 12) |
                                      ((in[i + 2] & 0x3F) << 6) | (in[i + 3] & 0x3F)) -
                                     0x10000;
            *out++ = char16_t(0xD800 + (cp >> 10));
            *out++ = char16_t(0xDC00 + (cp & 0x3FF));
            i += 4;
        }
    }
    return std::size_t(out - start);
}

std::size_t characterBoundary(const char* bytes, std::size_t size)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t lead = size;
    while (lead > 0 && size - lead < 4) {
        --lead;
        if ((in[lead] & 0xC0) != 0x80)
            break;
    }
    if (lead == size)
        return size;
    const unsigned first = in[lead];
    const std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    return lead + length <= size ? size : lead;
}

void copyAsUtf8(const char* bytes, std::size_t size, char* out)
{
    std::memcpy(out, bytes, size);
    char* at = out;
    char* const end = out + size;
    while ((at = static_cast<char*>(std::memchr(at, 0xED, std::size_t(end - at)))) != nullptr) {
        if (end - at >= 3 && static_cast<unsigned char>(at[1]) >= 0xA0) {
            at[0] = char(0xEF);
            at[1] = char(0xBF);
            at[2] = char(0xBD);
        }
        at += 1;
    }
}

} // namespace storedtext

} // namespace txtmerge
