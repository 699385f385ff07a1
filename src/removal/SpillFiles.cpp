/*
 * Moves bytes between memory and disk through plain system calls. A Writer gathers records or
 * single bytes in its buffer and sends them out before they would overrun it; close() has to run
 * for the last of them to reach the file. A Reader refills its buffer through fill() and hands the
 * bytes on in file order. Nothing in the file says whether it holds records or single bytes, so it
 * must be read the way it was written. Positioned reads at given offsets, with no buffer.
 */
#include "SpillFiles.h"

#include "base/Errors.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace txtmerge {

namespace spillfiles {

namespace {

QString nameOf(const QByteArray& path)
{
    return QFile::decodeName(path);
}

void writeAll(int fd, const char* data, std::size_t size, const QByteArray& path)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, and retrying it could go on for ever, so it is
        // reported as a full disk.
        if (written <= 0)
            throw CannotWriteFile(nameOf(path), SystemReason(written < 0 ? errno : ENOSPC));
        data += written;
        size -= std::size_t(written);
    }
}

} // namespace

Writer::Writer(QByteArray path, std::size_t bufferSize)
    : m_path(std::move(path)), m_bufferSize(bufferSize),
      m_fd(::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600))
{
    if (m_fd < 0)
        throw CannotCreateFile(nameOf(m_path), SystemReason(errno));
}

Writer::~Writer()
{
    // No flush here: what is still in the buffer is dropped unless close() ran first, which leaves
    // m_fd at -1.
    if (m_fd >= 0)
        ::close(m_fd);
}

void Writer::addRecord(std::uint64_t place, const char* bytes, std::uint32_t size)
{
    // With a buffer of 100 and 60 bytes held, a record of 40 needs 12 + 40 more, 112 in all, so
    // the 60 go out first.
    if (m_buffer.size() + headerSize + size > m_bufferSize)
        flush();
    char header[headerSize];
    std::memcpy(header, &place, 8);
    std::memcpy(header + 8, &size, 4);
    m_buffer.append(header, headerSize);
    // Longer than the whole buffer: the bytes go straight from the caller's memory, after a flush
    // that puts their header before them.
    if (size > m_bufferSize) {
        flush();
        writeAll(m_fd, bytes, size, m_path);
    } else {
        m_buffer.append(bytes, size);
    }
    ++m_records;
    m_bytes += headerSize + size;
}

void Writer::addByte(std::uint8_t byte)
{
    if (m_buffer.size() >= m_bufferSize)
        flush();
    m_buffer.push_back(char(byte));
    ++m_bytes;
}

void Writer::flush()
{
    writeAll(m_fd, m_buffer.data(), m_buffer.size(), m_path);
    m_buffer.clear();
}

void Writer::close()
{
    flush();
    m_buffer.release();
    const int result = ::close(m_fd);
    // Cleared before the throw, or the destructor would close the same number again, which another
    // file may have by then.
    m_fd = -1;
    if (result != 0)
        throw CannotWriteFile(nameOf(m_path), SystemReason(errno));
}

Reader::Reader(QByteArray path, std::size_t bufferSize)
    : m_path(std::move(path)), m_fd(::open(m_path.constData(), O_RDONLY | O_CLOEXEC)),
      m_bufferSize(bufferSize)
{
    if (m_fd < 0)
        throw CannotReadFile(nameOf(m_path), SystemReason(errno));
}

Reader::~Reader()
{
    ::close(m_fd);
}

// What was written whole comes back whole: a shorter file lost bytes on the disk.
EReadError cutShort(const QByteArray& path)
{
    return CannotReadFile(nameOf(path), QStringLiteral("The file ends inside a record"));
}

bool Reader::nextRecord(std::uint64_t& place, const char*& bytes, std::uint32_t& size)
{
    if (!fill(headerSize))
        return false;
    std::memcpy(&place, m_buffer.data() + m_at, 8);
    std::memcpy(&size, m_buffer.data() + m_at + 8, 4);
    // Asks for the header again, since m_at still stands on it. This call may move the buffer's
    // content, so bytes is taken only afterwards.
    if (!fill(headerSize + size))
        throw cutShort(m_path);
    bytes = m_buffer.data() + m_at + headerSize;
    m_at += headerSize + size;
    m_read += headerSize + size;
    return true;
}

bool Reader::nextByte(std::uint8_t& byte)
{
    if (!fill(1))
        return false;
    byte = std::uint8_t(m_buffer[m_at++]);
    ++m_read;
    return true;
}

bool Reader::fill(std::size_t size)
{
    while (m_buffer.size() - m_at < size) {
        const std::size_t left = m_buffer.size() - m_at;
        if (left)
            std::memmove(m_buffer.data(), m_buffer.data() + m_at, left);
        m_buffer.resize(left);
        m_at = 0;
        // At least what is missing: with a buffer of 100, 30 bytes left and 250 asked for, room is
        // 220. A short read takes another turn of the loop.
        const std::size_t room = std::max(m_bufferSize, size - left);
        char* into = m_buffer.appendSpace(room);
        ssize_t got;
        do
            got = ::read(m_fd, into, room);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            throw CannotReadFile(nameOf(m_path), SystemReason(errno));
        m_buffer.commit(std::size_t(got));
        if (got == 0) {
            // m_at is 0 here, so an empty buffer means that the file ended between two records.
            if (m_buffer.size() == m_at)
                return false;
            throw cutShort(m_path);
        }
    }
    return true;
}

Positioned::Positioned(QByteArray path)
    : m_path(std::move(path)), m_fd(::open(m_path.constData(), O_RDONLY | O_CLOEXEC))
{
    if (m_fd < 0)
        throw CannotReadFile(nameOf(m_path), SystemReason(errno));
}

Positioned::~Positioned()
{
    ::close(m_fd);
}

void Positioned::readAt(std::uint64_t offset, char* into, std::size_t size) const
{
    while (size > 0) {
        // pread leaves the descriptor's file position alone, which lets threads share it.
        const ssize_t got = ::pread(m_fd, into, size, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw CannotReadFile(nameOf(m_path), SystemReason(errno));
        if (got == 0)
            throw cutShort(m_path);
        into += got;
        offset += std::uint64_t(got);
        size -= std::size_t(got);
    }
}

} // namespace spillfiles

} // namespace txtmerge
