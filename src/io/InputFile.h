#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

struct stat;

namespace txtmerge {

// One input file opened for reading. Only a regular file is read: a FIFO, socket or device could
// block forever or never end, so it is refused at opening, without waiting for it.
class InputFile
{
public:
    // Throws EFOpenError: missing, unreadable, or not a regular file.
    // path is the system's bytes; the file's name in messages is made of them.
    explicit InputFile(const QByteArray& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens path for reading as the constructor does and fills status: the descriptor, or -1
    // with the reason (the system's words, or "Not a regular file").
    static int openRegular(const QByteArray& path, struct stat& status, QString& reason);

    // The size at opening.
    std::uint64_t size() const { return m_size; }
    // Reads up to size bytes; 0 at the end. Throws EFOpenError.
    std::size_t read(char* into, std::size_t size);

private:
    QString m_fileName;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

} // namespace txtmerge
