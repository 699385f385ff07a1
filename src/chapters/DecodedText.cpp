#include "DecodedText.h"

#include "io/FileEncodingDetection.h"
#include "text/LineDecoding.h"

namespace txtmerge {

namespace {
constexpr std::size_t pieceBytes = std::size_t(64) << 10;
}

DecodedText::DecodedText(const QByteArray& path, const TextEncoding* encoding, int ansiCodePage)
    : m_encoding(encoding ? *encoding : DetectFileEncoding(path, ansiCodePage)),
      m_reader(path, m_encoding, pieceBytes)
{
}

bool DecodedText::next()
{
    m_lines.Clear();
    if (!m_reader.next(m_chunk))
        return false;
    AppendDecodedLines(m_lines, m_chunk.data(), m_chunk.size(), m_encoding, m_scratch);
    return true;
}

} // namespace txtmerge
