#pragma once

#include "base/PodBuffer.h"
#include "io/FileChunkReader.h"
#include "text/LineList.h"

#include <QByteArray>

namespace txtmerge {

class TextEncoding;

// A file's text as the merge reads it, piece by piece: in the encoding given, or else the one
// detected in the file, decoded into lines. Memory stays at a piece (64 KiB, or one longer line)
// whatever the file's size.
class DecodedText
{
public:
    // encoding null: the one detected in the file, ansiCodePage winning close calls (0 for the
    // locale's). Throws EFOpenError.
    DecodedText(const QByteArray& path, const TextEncoding* encoding, int ansiCodePage);

    // Replaces lines() with the next piece's; false when the file has no more. Throws EFOpenError.
    bool next();
    const LineList& lines() const { return m_lines; }

private:
    const TextEncoding& m_encoding;
    FileChunkReader m_reader;
    PodBuffer<char> m_chunk;
    PodBuffer<char16_t> m_scratch;
    LineList m_lines;
};

} // namespace txtmerge
