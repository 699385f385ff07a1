#pragma once

#include "base/PodBuffer.h"
#include "io/InputFile.h"
#include "text/LineList.h"

#include <QByteArray>

namespace txtmerge {

class TextEncoding;

// A file's text as the merge reads it, piece by piece: in the encoding given, or else the one
// detected in it, decoded into lines. Each piece ends after a line feed, so that it decodes on
// its own. Memory stays within a few pieces whatever the file: a line longer than longestLine
// (no chapter's text has one; a binary file may) ends the reading there, and the text is then
// incomplete.
class DecodedText
{
public:
    static constexpr std::size_t pieceBytes = std::size_t(64) << 10;
    static constexpr std::size_t longestLine = std::size_t(1) << 20;

    // encoding null: the one detected in the file, ansiCodePage winning close calls (0 for the
    // locale's). Throws EFOpenError.
    DecodedText(const QByteArray& path, const TextEncoding* encoding, int ansiCodePage);

    // Replaces lines() with the next piece's; false when the file has no more, or has a line
    // too long. Throws EFOpenError.
    bool next();
    const LineList& lines() const { return m_lines; }
    const TextEncoding& encoding() const { return m_encoding; }
    // The file's size in bytes at opening.
    std::uint64_t fileSize() const { return m_file.size(); }
    // Whether a line too long ended the reading.
    bool incomplete() const { return m_incomplete; }

private:
    // Reads until piece holds at least size bytes or the file ends.
    void fill(std::size_t size);
    // The end of the last line feed in piece's bytes from `from` on, 0 when there is none.
    std::size_t endOfLastBreak(std::size_t from) const;

    const TextEncoding& m_encoding;
    InputFile m_file;
    int m_unit; // bytes of a code unit: 2 in UTF-16, else 1
    bool m_bigEndian;
    PodBuffer<char> m_piece;
    PodBuffer<char> m_carry; // what followed the last cut
    PodBuffer<char16_t> m_scratch;
    LineList m_lines;
    bool m_started = false;
    bool m_atEnd = false;
    bool m_incomplete = false;
};

} // namespace txtmerge
