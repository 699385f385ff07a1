/*
 * Cuts a file's text into chunks that end right after a line feed. Each call of next() starts with
 * the carry left by the call before, reads until the chunk is full and searches it backwards for a
 * break; what follows the break becomes the new carry. When there is none, the chunk grows by
 * another round of reading, or is cut within the line if that is allowed. Once the file has ended,
 * the rest goes out uncut, so no carry remains.
 */
#include "FileChunkReader.h"

#include "encoding/TextEncoding.h"

#include <algorithm>
#include <cstring>

namespace txtmerge {

FileChunkReader::FileChunkReader(const QByteArray& path, const TextEncoding& encoding,
                                 std::size_t chunkBytes, bool cutLongLines)
    : m_file(path), m_encoding(encoding), m_preamble(encoding.preamble()),
      m_unit(encoding.kind() == TextEncoding::Kind::Unicode ||
                     encoding.kind() == TextEncoding::Kind::BigEndianUnicode
                 ? 2
                 : 1),
      m_bigEndian(encoding.kind() == TextEncoding::Kind::BigEndianUnicode),
      m_chunkBytes(std::max<std::size_t>(chunkBytes, 16)), m_cutLongLines(cutLongLines)
{
}

std::size_t FileChunkReader::endOfLastBreak(const char* bytes, std::size_t size) const
{
    if (m_unit == 1) {
        const void* found = size ? ::memrchr(bytes, '\n', size) : nullptr;
        return found ? std::size_t(static_cast<const char*>(found) - bytes) + 1 : 0;
    }
    // Pieces start on a unit boundary, so units lie at even offsets.
    const char low = m_bigEndian ? '\0' : '\n', high = m_bigEndian ? '\n' : '\0';
    // Stepping by whole units keeps a line feed from being seen across two of them: the
    // little-endian bytes 41 0A 00 42 are the units 0A41 and 4200, neither of them a break. An odd
    // last byte is half a unit and is left out.
    for (std::size_t at = size & ~std::size_t(1); at >= 2; at -= 2)
        if (bytes[at - 2] == low && bytes[at - 1] == high)
            return at;
    return 0;
}

bool FileChunkReader::next(PodBuffer<char>& chunk)
{
    chunk.clear();
    m_cutInLine = false;
    if (m_carry.size()) {
        chunk.append(m_carry.data(), m_carry.size());
        m_carry.clear();
    }
    std::size_t searched = 0; // bytes of chunk known to hold no line feed
    for (;;) {
        while (!m_atEnd && chunk.size() < searched + m_chunkBytes) {
            const std::size_t room = searched + m_chunkBytes - chunk.size();
            char* at = chunk.appendSpace(room);
            const std::size_t got = m_file.read(at, room);
            chunk.commit(got);
            // This counts the preamble and the carry too, so it can run ahead of the chunks handed
            // out.
            m_read += got;
            if (got == 0)
                m_atEnd = true;
        }
        if (!m_started) {
            // Filling comes first, so at least 16 bytes or the whole file are here to compare.
            const auto preamble = std::size_t(m_preamble.size());
            if (preamble && chunk.size() >= preamble &&
                std::memcmp(chunk.data(), m_preamble.constData(), preamble) == 0) {
                std::memmove(chunk.data(), chunk.data() + preamble, chunk.size() - preamble);
                chunk.resize(chunk.size() - preamble);
            }
            m_started = true;
        }
        if (m_atEnd)
            return chunk.size() > 0;
        const std::size_t found = endOfLastBreak(chunk.data() + searched, chunk.size() - searched);
        if (found > 0) {
            const std::size_t cut = searched + found;
            m_carry.append(chunk.data() + cut, chunk.size() - cut);
            chunk.resize(cut);
            return true;
        }
        // One line longer than a piece: cut it after its last whole character, where it may
        // be, else read on until it ends.
        if (m_cutLongLines && chunk.size() >= m_chunkBytes) {
            const std::size_t cut = m_encoding.wholeCharacters(chunk.data(), chunk.size());
            if (cut > 0) {
                m_carry.append(chunk.data() + cut, chunk.size() - cut);
                chunk.resize(cut);
                m_cutInLine = true;
                return true;
            }
        }
        // Rounded down to even: of 17 bytes 16 count as searched, so a UTF-16 unit whose second
        // half comes with the next read is looked at again whole.
        searched = chunk.size() & ~std::size_t(1);
    }
}

} // namespace txtmerge
