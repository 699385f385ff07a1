/*
 * Packs each heading into a byte record and plays the records back in order. add() appends to
 * m_records, and spill() moves them to the temporary file once they reach keptBytes, so the file
 * holds the older entries and m_records the newer. forEach() therefore reads the file first and
 * the memory after it. Spilling comes only after a complete record, so the file ends on a record
 * boundary.
 */
#include "BookContents.h"

#include "base/Errors.h"
#include "io/PrivateTemporary.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace txtmerge {

namespace {

// Kept in memory up to this size; written out in blocks of it past that.
constexpr std::size_t keptBytes = std::size_t(1) << 20;

// A record: its kind and level, then the title's and the target's sizes and bytes.
void appendSize(PodBuffer<char>& out, std::uint32_t size)
{
    char bytes[4];
    std::memcpy(bytes, &size, 4);
    out.append(bytes, 4);
}

// Sizes follow text of any length and may lie unaligned, which memcpy allows and a cast pointer
// would not.
std::uint32_t sizeAt(const char* at)
{
    std::uint32_t size;
    std::memcpy(&size, at, 4);
    return size;
}

} // namespace

BookContents::BookContents() = default;
BookContents::~BookContents()
{
    if (m_file >= 0)
        ::close(m_file);
}

void BookContents::add(bool chapter, int level, const QString& title, const QByteArray& target)
{
    // With m_lastLevel at 0 the first entry gets level 1 whatever is asked; after a level 2,
    // asking for 5 gives 3.
    level = std::clamp(level, 1, std::min(m_lastLevel + 1, deepestLevel));
    m_lastLevel = level;
    m_depth = std::max(m_depth, level);
    const QByteArray bytes = title.toUtf8();
    if (m_count++ == 0)
        m_first = {chapter, level, bytes, target};
    m_records.push_back(chapter ? 'c' : 's');
    m_records.push_back(char(level));
    appendSize(m_records, std::uint32_t(bytes.size()));
    m_records.append(bytes.constData(), std::size_t(bytes.size()));
    appendSize(m_records, std::uint32_t(target.size()));
    m_records.append(target.constData(), std::size_t(target.size()));
    if (m_records.size() >= keptBytes)
        spill();
}

void BookContents::spill()
{
    if (m_file < 0) {
        m_folder = TemporaryFolder();
        m_file = OpenPrivateTemporary(m_folder);
    }
    for (std::size_t done = 0; done < m_records.size();) {
        // One call may write only part of the data; m_fileSize moves on with each part, so the
        // next lands right behind it.
        const ssize_t wrote = ::pwrite(m_file, m_records.data() + done, m_records.size() - done,
                                       off_t(m_fileSize));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            throw CannotWriteFile(QFile::decodeName(m_folder),
                                  SystemReason(wrote < 0 ? errno : ENOSPC));
        done += std::size_t(wrote);
        m_fileSize += std::uint64_t(wrote);
    }
    m_records.clear();
}

void BookContents::forEach(const std::function<void(const Entry&)>& visit)
{
    Entry entry;
    const auto readAll = [&](const char* data, std::size_t size) {
        // Whole records only: what is left of one is read again with the next block.
        std::size_t at = 0;
        for (;;) {
            // Six bytes hold the kind, the level and the title's size. A title of 5 bytes puts the
            // target's size at offset 11, and with a target of 8 bytes the whole record takes 23.
            if (size - at < 6)
                break;
            const std::uint32_t titleSize = sizeAt(data + at + 2);
            if (size - at < 10 + std::size_t(titleSize))
                break;
            const std::uint32_t targetSize = sizeAt(data + at + 6 + titleSize);
            const std::size_t whole = 10 + std::size_t(titleSize) + targetSize;
            if (size - at < whole)
                break;
            entry.chapter = data[at] == 'c';
            entry.level = data[at + 1];
            entry.title = QByteArray(data + at + 6, titleSize);
            entry.target = QByteArray(data + at + 10 + titleSize, targetSize);
            visit(entry);
            at += whole;
        }
        return at;
    };
    if (m_file >= 0) {
        PodBuffer<char> block;
        std::size_t held = 0;  // of a record begun in the block before
        for (std::uint64_t at = 0; at < m_fileSize;) {
            // Resizing keeps the held bytes at the front and the next block is read in behind
            // them, so a record longer than a block gathers over several rounds.
            block.resize(held + keptBytes);
            const ssize_t got = ::pread(m_file, block.data() + held, keptBytes, off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw CannotReadFile(QFile::decodeName(m_folder),
                                     SystemReason(got < 0 ? errno : EIO));
            at += std::uint64_t(got);
            const std::size_t size = held + std::size_t(got);
            const std::size_t used = readAll(block.data(), size);
            held = size - used;
            // The remainder may overlap the place it moves to, hence memmove.
            std::memmove(block.data(), block.data() + used, held);
            block.resize(held);
        }
        // Bytes left over at the file's end are an incomplete record, reported as a read error.
        if (held != 0)
            throw CannotReadFile(QFile::decodeName(m_folder), SystemReason(EIO));
    }
    readAll(m_records.data(), m_records.size());
}

} // namespace txtmerge
