#pragma once

#include "base/PodBuffer.h"

#include <cstddef>
#include <cstdint>

namespace txtmerge {

// The byte form in which a LineList keeps its lines: UTF-8, where a surrogate that is not part of
// a pair is kept as the three bytes UTF-8 would give its value (ED A0..BF xx), so that every
// sequence of UTF-16 units has exactly one stored form and comes back unchanged. Each stored line
// is followed by CR LF, so the store of a list is already the body of its UTF-8 file.
namespace storedtext {

// Where splitting stands between two pieces of one text: whether the last piece left a line open,
// and whether it ended with a CR (so that an LF starting the next piece ends no second line).
struct SplitState
{
    bool lineOpen = false;
    bool afterCr = false;
};

// Appends the lines of UTF-8 bytes to text, each followed by CR LF, and the offset just after
// each line's CR LF to ends. Each maximal subpart of an ill-formed sequence becomes one U+FFFD.
// CR LF, a lone CR and a lone LF each end a line, and a break at the very end makes no empty
// last line.
void appendUtf8Lines(const char* bytes, std::size_t size, PodBuffer<char>& text,
                     PodBuffer<std::uint64_t>& ends);

// The same for one piece of a text: the lines go on from state, and a line left open stays open
// (endLines ends it). With asciiOnly, stops at the first byte above 0x7F; returns the number of
// bytes taken.
std::size_t appendUtf8LinePiece(const char* bytes, std::size_t size, PodBuffer<char>& text,
                                PodBuffer<std::uint64_t>& ends, SplitState& state,
                                bool asciiOnly = false);

// The same for UTF-16 units. Returns whether a lone surrogate was stored.
bool appendUtf16LinePiece(const char16_t* units, std::size_t size, PodBuffer<char>& text,
                          PodBuffer<std::uint64_t>& ends, SplitState& state);

// Ends the line the pieces left open, if any.
void endLines(PodBuffer<char>& text, PodBuffer<std::uint64_t>& ends, SplitState& state);

// Appends units as they are, line breaks included, in the stored form. Returns whether a lone
// surrogate was stored.
bool appendUtf16(const char16_t* units, std::size_t size, PodBuffer<char>& text);

// Decodes stored bytes, which must end on a character boundary, into out, which must hold size
// units. Returns the number of units written.
std::size_t toUtf16(const char* bytes, std::size_t size, char16_t* out);

// The largest length up to size that ends on a character boundary of the stored bytes.
std::size_t characterBoundary(const char* bytes, std::size_t size);

// Copies stored bytes to out (size bytes), turning each lone surrogate into U+FFFD, which takes
// as many bytes: what the UTF-8 encoding writes for them.
void copyAsUtf8(const char* bytes, std::size_t size, char* out);

} // namespace storedtext

} // namespace txtmerge
