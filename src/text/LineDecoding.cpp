#include "LineDecoding.h"

#include "LineList.h"
#include "encoding/TextEncoding.h"

#include <QSysInfo>

#include <cstring>

namespace txtmerge {

namespace {

// The line store split as the text of a decoder comes in stretches.
struct LineStretches final : DecodedStretches
{
    explicit LineStretches(LineList& into) : lines(into) {}
    std::size_t ascii(const char* bytes, std::size_t size) override
    {
        return lines.AddAsciiPiece(bytes, size, state);
    }
    void text(const char16_t* units, std::size_t count) override
    {
        lines.AddTextPiece(units, count, state);
    }
    LineList& lines;
    LineList::SplitState state;
};

// Whether decoding bytes may have lost some of them. A byte sequence that forms no character
// leaves U+FFFD in the stored text, so text without it lost nothing, except in UTF-16, whose
// odd last byte is dropped without a trace.
bool mayHaveLost(const LineList& lines, std::size_t storedBefore, std::size_t size,
                 const TextEncoding& encoding)
{
    if (encoding.kind() == TextEncoding::Kind::Unicode ||
        encoding.kind() == TextEncoding::Kind::BigEndianUnicode)
        return size % 2 != 0;
    // EF BF BD; memchr runs through text without EF far faster than memmem would.
    const char* at = lines.storedText(0) + storedBefore;
    const char* const end = lines.storedText(0) + lines.storedSize();
    while (end - at >= 3) {
        at = static_cast<const char*>(std::memchr(at, '\xEF', std::size_t(end - at - 2)));
        if (!at)
            return false;
        if (at[1] == '\xBF' && at[2] == '\xBD')
            return true;
        ++at;
    }
    return false;
}

} // namespace

std::size_t AppendDecodedPiece(LineList& lines, const char* bytes, std::size_t size,
                               const TextEncoding& encoding, PodBuffer<char16_t>& scratch,
                               bool& afterCr, bool& lineOpen)
{
    const std::size_t storedBefore = lines.storedSize();
    LineStretches stretches(lines);
    stretches.state.afterCr = afterCr;
    if (encoding.kind() == TextEncoding::Kind::Utf8) {
        lines.AddUtf8Piece(bytes, size, stretches.state);
    } else if (encoding.kind() == TextEncoding::Kind::Unicode &&
               QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // The file's units are the host's: split them where they lie. An odd last byte is no
        // unit, as for the decoder.
        lines.AddTextPiece(reinterpret_cast<const char16_t*>(bytes), size / 2, stretches.state);
    } else if (!encoding.decodeInStretches(bytes, size, stretches)) {
        scratch.clear();
        encoding.decode(bytes, size, scratch);
        lines.AddTextPiece(scratch.data(), scratch.size(), stretches.state);
    }
    afterCr = stretches.state.afterCr;
    lineOpen = stretches.state.lineOpen;
    lines.EndPieces(stretches.state);
    return mayHaveLost(lines, storedBefore, size, encoding)
               ? encoding.undecodableBytes(bytes, size, true)
               : 0;
}

std::size_t AppendDecodedLines(LineList& lines, const char* bytes, std::size_t size,
                               const TextEncoding& encoding, PodBuffer<char16_t>& scratch)
{
    bool afterCr = false, lineOpen = false;
    return AppendDecodedPiece(lines, bytes, size, encoding, scratch, afterCr, lineOpen);
}

} // namespace txtmerge
