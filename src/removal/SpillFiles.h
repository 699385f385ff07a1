#pragma once

#include "base/Errors.h"
#include "base/PodBuffer.h"

#include <QByteArray>

#include <cstdint>

namespace txtmerge {

// The files of the removal on the disk (RepeatedLineSpill), each written once from start to end
// and then read from start to end. A record is a line's place in the merge (8 bytes), its size
// (4 bytes) and its stored bytes. Failures throw EWriteError and EReadError, naming the file and
// the system's reason. Each object is used on one thread at a time.
namespace spillfiles {

constexpr std::size_t headerSize = 12;

// A file being written through a buffer of its own.
class Writer
{
public:
    // Creates path, which must not exist. Throws EFCreateError.
    Writer(QByteArray path, std::size_t bufferSize);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void addRecord(std::uint64_t place, const char* bytes, std::uint32_t size);
    void addByte(std::uint8_t byte);
    // Writes what is left and closes the file, giving its buffer back.
    void close();

    const QByteArray& path() const { return m_path; }
    std::uint64_t records() const { return m_records; }
    // Bytes of the records and bytes added.
    std::uint64_t bytes() const { return m_bytes; }

private:
    void flush();

    QByteArray m_path;
    std::size_t m_bufferSize;
    int m_fd = -1;
    PodBuffer<char> m_buffer;
    std::uint64_t m_records = 0;
    std::uint64_t m_bytes = 0;
};

// A file being read through a buffer of its own.
class Reader
{
public:
    Reader(QByteArray path, std::size_t bufferSize);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next record; false at the end of the file. bytes stays valid until the next call.
    bool nextRecord(std::uint64_t& place, const char*& bytes, std::uint32_t& size);
    // The next byte of a file of bytes; false at its end.
    bool nextByte(std::uint8_t& byte);
    std::uint64_t bytesRead() const { return m_read; }

private:
    // Makes size bytes available from m_at; false when the file has ended with none left.
    bool fill(std::size_t size);

    QByteArray m_path;
    int m_fd;
    std::size_t m_bufferSize;
    PodBuffer<char> m_buffer;
    std::size_t m_at = 0;
    std::uint64_t m_read = 0;
};

// A file open for reading at chosen offsets, from several threads at once.
class Positioned
{
public:
    explicit Positioned(QByteArray path);
    ~Positioned();
    Positioned(const Positioned&) = delete;
    Positioned& operator=(const Positioned&) = delete;

    // Reads the size bytes at offset into into, all of them.
    void readAt(std::uint64_t offset, char* into, std::size_t size) const;
    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path;
    int m_fd;
};

// The error of a file that ends inside a record, or holds less than it was written with.
EReadError cutShort(const QByteArray& path);

} // namespace spillfiles

} // namespace txtmerge
