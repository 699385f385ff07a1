/*
 * Keeps a sequence of records in memory and moves them to a temporary file whenever they reach the
 * limit. A Reader gives them back in the order they were appended: first the file, which holds the
 * older ones, then the buffer in memory. It looks straight into the spool, so appending while one
 * is in use can move or empty what it reads.
 */
#include "RecordSpool.h"

#include "base/Errors.h"
#include "PrivateTemporary.h"
#include "text/FileNameText.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace txtmerge {

// A record is its size in four bytes, then its bytes.
RecordSpool::RecordSpool(std::size_t keptBytes) : m_keptBytes(std::max<std::size_t>(keptBytes, 64))
{
}

RecordSpool::~RecordSpool()
{
    if (m_file >= 0)
        ::close(m_file);
}

void RecordSpool::append(QByteArrayView record)
{
    const auto size = std::uint32_t(record.size());
    char header[4];
    std::memcpy(header, &size, 4);
    m_records.append(header, 4);
    m_records.append(record.data(), std::size_t(record.size()));
    ++m_count;
    // Spilling happens only between records, so the file ends on a whole one. With the limit at
    // 64, two records of 28 bytes take 32 each, and the second spills both.
    if (m_records.size() >= m_keptBytes)
        spill();
}

void RecordSpool::spill()
{
    if (m_file < 0) {
        m_folder = TemporaryFolder();
        m_file = OpenPrivateTemporary(m_folder);
    }
    for (std::size_t done = 0; done < m_records.size();) {
        const ssize_t wrote =
            ::pwrite(m_file, m_records.data() + done, m_records.size() - done, off_t(m_fileSize));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            throw CannotWriteFile(FileNameText(m_folder), SystemReason(wrote < 0 ? errno : ENOSPC));
        // Both advance together, so after a short write the next one goes on right where it
        // stopped.
        done += std::size_t(wrote);
        m_fileSize += std::uint64_t(wrote);
    }
    m_records.clear();
}

RecordSpool::Reader::Reader(const RecordSpool& spool) : m_spool(spool) {}

// Makes the next size bytes of the records whole in m_block from m_at on; false at their end.
bool RecordSpool::Reader::fill(std::size_t size)
{
    for (;;) {
        const std::size_t held =
            m_inMemory ? m_spool.m_records.size() - m_at : m_block.size() - m_at;
        if (held >= size)
            return true;
        if (m_inMemory)
            return false;
        // When nothing was ever spilled both are 0, and reading starts in memory.
        if (m_fileAt >= m_spool.m_fileSize) {
            // The file is through; what is held of it must have been whole records.
            if (held != 0)
                throw CannotReadFile(FileNameText(m_spool.m_folder), SystemReason(EIO));
            m_inMemory = true;
            m_at = 0;
            continue;
        }
        if (held)
            std::memmove(m_block.data(), m_block.data() + m_at, held);
        // Asks for at least the limit, so that small records do not cost a system call each.
        const std::size_t want = std::max(size - held, m_spool.m_keptBytes);
        m_block.resize(held + want);
        const ssize_t got = ::pread(m_spool.m_file, m_block.data() + held, want, off_t(m_fileAt));
        if (got < 0 && errno == EINTR) {
            m_block.resize(held);
            // The held bytes have already moved to the front, so m_at must follow even though
            // nothing was read.
            m_at = 0;
            continue;
        }
        if (got <= 0)
            throw CannotReadFile(FileNameText(m_spool.m_folder),
                                 SystemReason(got < 0 ? errno : EIO));
        m_fileAt += std::uint64_t(got);
        m_block.resize(held + std::size_t(got));
        m_at = 0;
    }
}

bool RecordSpool::Reader::next(QByteArrayView& record)
{
    if (!fill(4))
        return false;
    const char* base = m_inMemory ? m_spool.m_records.data() : m_block.data();
    std::uint32_t size;
    std::memcpy(&size, base + m_at, 4);
    if (!fill(4 + std::size_t(size)))
        throw CannotReadFile(FileNameText(m_spool.m_folder), SystemReason(EIO));
    // Fetched again because the second fill() may have moved the bytes and reset m_at. The view
    // made from it points into that buffer, so it holds only until the next call.
    base = m_inMemory ? m_spool.m_records.data() : m_block.data();
    record = QByteArrayView(base + m_at + 4, qsizetype(size));
    m_at += 4 + std::size_t(size);
    return true;
}

} // namespace txtmerge
