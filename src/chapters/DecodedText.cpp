/*
 * Cuts a file's bytes into pieces at line feeds and decodes each into lines. next() starts a piece
 * with the bytes carried over from the last cut and lets fill() top it up from the file.
 * endOfLastBreak() then says where to cut, and what follows is carried to the next call.
 */
#include "DecodedText.h"

#include "encoding/TextEncoding.h"
#include "io/FileEncodingDetection.h"
#include "text/LineDecoding.h"

#include <cstring>

namespace txtmerge {

namespace {

bool isUtf16(const TextEncoding& encoding)
{
    return encoding.kind() == TextEncoding::Kind::Unicode ||
           encoding.kind() == TextEncoding::Kind::BigEndianUnicode;
}

} // namespace

// The encoding is held by reference, so one passed in must outlive this object.
DecodedText::DecodedText(const QByteArray& path, const TextEncoding* encoding, int ansiCodePage)
    : m_encoding(encoding ? *encoding : DetectFileEncoding(path, ansiCodePage)), m_file(path),
      m_unit(isUtf16(m_encoding) ? 2 : 1),
      m_bigEndian(m_encoding.kind() == TextEncoding::Kind::BigEndianUnicode)
{
}

void DecodedText::fill(std::size_t size)
{
    // A read may bring less than asked for; only one of zero bytes ends the file.
    while (!m_atEnd && m_piece.size() < size) {
        char* at = m_piece.appendSpace(size - m_piece.size());
        const std::size_t got = m_file.read(at, size - m_piece.size());
        m_piece.commit(got);
        m_atEnd = got == 0;
    }
    if (m_started)
        return;
    // The preamble is no text (as for the merge).
    const QByteArray& preamble = m_encoding.preamble();
    const auto length = std::size_t(preamble.size());
    if (length && m_piece.size() >= length &&
        std::memcmp(m_piece.data(), preamble.constData(), length) == 0) {
        // Done once, at the file's start; the piece may then be shorter than size.
        std::memmove(m_piece.data(), m_piece.data() + length, m_piece.size() - length);
        m_piece.resize(m_piece.size() - length);
    }
    m_started = true;
}

std::size_t DecodedText::endOfLastBreak(std::size_t from) const
{
    const char* bytes = m_piece.data();
    const std::size_t size = m_piece.size();
    if (m_unit == 1) {
        const void* found = size > from ? ::memrchr(bytes + from, '\n', size - from) : nullptr;
        return found ? std::size_t(static_cast<const char*>(found) - bytes) + 1 : 0;
    }
    // Pieces start on a unit boundary, so units lie at even offsets.
    const char low = m_bigEndian ? '\0' : '\n', high = m_bigEndian ? '\n' : '\0';
    // Both bytes must match at an even offset, as 0x0A can be half of another character. An odd
    // last byte is passed over.
    for (std::size_t at = size & ~std::size_t(1); at >= from + 2; at -= 2)
        if (bytes[at - 2] == low && bytes[at - 1] == high)
            return at;
    return 0;
}

bool DecodedText::next()
{
    m_lines.Clear();
    if (m_incomplete)
        return false;
    m_piece.clear();
    m_piece.append(m_carry.data(), m_carry.size());
    m_carry.clear();
    std::size_t searched = 0; // bytes of the piece known to hold no line feed
    for (std::size_t want = pieceBytes;; want += pieceBytes) {
        fill(want);
        if (m_atEnd && m_piece.size() == 0)
            return false;
        // At the file's end the rest goes out whole, with or without a line feed.
        const std::size_t cut = m_atEnd ? m_piece.size() : endOfLastBreak(searched);
        if (cut > 0) {
            m_carry.append(m_piece.data() + cut, m_piece.size() - cut);
            m_piece.resize(cut);
            AppendDecodedLines(m_lines, m_piece.data(), m_piece.size(), m_encoding, m_scratch);
            return true;
        }
        // Reached after 16 rounds of 64 KiB without a line feed.
        if (m_piece.size() >= longestLine) {
            m_incomplete = true;
            return false;
        }
        // Rounded down to even, so a split UTF-16 unit is searched again once complete: 65537
        // gives 65536.
        searched = m_piece.size() & ~std::size_t(1);
    }
}

} // namespace txtmerge
