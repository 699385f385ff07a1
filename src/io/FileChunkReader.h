#pragma once

#include "InputFile.h"
#include "base/PodBuffer.h"

#include <QByteArray>

namespace txtmerge {

class TextEncoding;

// Reads a file's text in pieces of about a chosen size, each cut right after a line feed of the
// encoding (a byte 0A, or the unit 000A in UTF-16), so that each piece decodes on its own to the
// lines the whole file would give. A line longer than a piece makes its piece longer, unless
// long lines may be cut: then such a piece ends within the line, after its last whole character
// (TextEncoding::wholeCharacters), and the next goes on with it. The encoding's preamble at the
// start of the file is left out.
class FileChunkReader
{
public:
    // Throws EFOpenError.
    FileChunkReader(const QByteArray& path, const TextEncoding& encoding, std::size_t chunkBytes,
                    bool cutLongLines = false);

    std::uint64_t size() const { return m_file.size(); }
    // Replaces chunk with the next piece; false when the file has no more. Throws EFOpenError.
    bool next(PodBuffer<char>& chunk);
    // Bytes of the file read so far.
    std::uint64_t bytesRead() const { return m_read; }
    // The last piece ends within a line, which the next piece goes on with.
    bool cutInLine() const { return m_cutInLine; }

private:
    // The end of the last line feed in bytes, 0 when there is none.
    std::size_t endOfLastBreak(const char* bytes, std::size_t size) const;

    InputFile m_file;
    const TextEncoding& m_encoding;
    QByteArray m_preamble;
    int m_unit;  // 1, or 2 for UTF-16
    bool m_bigEndian;
    std::size_t m_chunkBytes;
    PodBuffer<char> m_carry;  // what followed the last cut
    std::uint64_t m_read = 0;
    bool m_started = false;
    bool m_atEnd = false;
    bool m_cutLongLines;
    bool m_cutInLine = false;
};

} // namespace txtmerge
