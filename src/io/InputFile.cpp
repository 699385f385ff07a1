/*
 * Opens a path, checks the open descriptor rather than the path for a regular file, and keeps it
 * until destruction while read() hands out the bytes in order.
 */
#include "InputFile.h"

#include "base/Errors.h"
#include "text/FileNameText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge {

InputFile::InputFile(const QByteArray& path) : m_fileName(FileNameText(path))
{
    const QString& fileName = m_fileName;
    m_fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw CannotOpenFile(fileName, SystemReason(errno));
    struct stat status;
    if (::fstat(m_fd, &status) != 0) {
        // close() may change errno, so fstat's reason is saved first. The destructor does not run
        // when a constructor throws, so each failing path closes the descriptor itself.
        const int error = errno;
        ::close(m_fd);
        throw CannotOpenFile(fileName, SystemReason(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(m_fd);
        throw CannotOpenFile(fileName, QStringLiteral("Not a regular file"));
    }
    m_size = std::uint64_t(status.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t InputFile::read(char* into, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, into, size);
        if (got >= 0)
            return std::size_t(got);
        // An interrupted read is tried again; a short count is returned as it is.
        if (errno != EINTR)
            throw CannotOpenFile(m_fileName, SystemReason(errno));
    }
}

} // namespace txtmerge
