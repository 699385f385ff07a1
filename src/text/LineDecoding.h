#pragma once

#include "base/PodBuffer.h"

#include <cstddef>

namespace txtmerge {

class LineList;
class TextEncoding;

// Appends the lines of bytes, decoded with encoding, to lines: each byte sequence that forms no
// character becomes U+FFFD, and CR LF, a lone CR and a lone LF each end a line (a break at the
// very end makes no empty last line). The preamble, if any, is the caller's to skip. scratch
// is working space the caller may keep from one call to the next.
// Text cut into pieces right after a line feed decodes piece by piece to the same lines as whole.
// Returns how many of the bytes formed no character (see TextEncoding::undecodableBytes, with
// the bytes taken as complete); counting them costs a second look only when something was lost.
std::size_t AppendDecodedLines(LineList& lines, const char* bytes, std::size_t size,
                               const TextEncoding& encoding, PodBuffer<char16_t>& scratch);

// The same for one of the pieces of a file that may end within a line (see
// FileChunkReader::cutInLine), cut after a whole character. afterCr carries, from one piece of
// the file to the next, whether the last ended with a CR, so that an LF beginning this one ends
// no second line. lineOpen tells whether the bytes end within a line: that line is stored, with
// its break, and the next piece's first line goes on with it.
std::size_t AppendDecodedPiece(LineList& lines, const char* bytes, std::size_t size,
                               const TextEncoding& encoding, PodBuffer<char16_t>& scratch,
                               bool& afterCr, bool& lineOpen);

} // namespace txtmerge
