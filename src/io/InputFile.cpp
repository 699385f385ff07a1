/*
 * Opens a regular file and hands out its bytes in order. The constructor leaves the opening and
 * the checks to openRegular(), keeps the descriptor until destruction and turns failures into
 * exceptions.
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

int InputFile::openRegular(const QByteArray& path, struct stat& status, QString& reason)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer. The type is then checked on the
    // descriptor, so the file checked is the file read.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = SystemReason(errno);
        return -1;
    }
    if (::fstat(fd, &status) != 0) {
        // The reason is taken first because close may change errno.
        reason = SystemReason(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = QStringLiteral("Not a regular file");
        ::close(fd);
        return -1;
    }
    return fd;
}

InputFile::InputFile(const QByteArray& path) : m_fileName(FileNameText(path))
{
    struct stat status;
    QString reason;
    m_fd = openRegular(path, status, reason);
    if (m_fd < 0)
        throw CannotOpenFile(m_fileName, reason);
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
        // A read interrupted by a signal before it got any bytes is simply repeated.
        if (errno != EINTR)
            throw CannotOpenFile(m_fileName, SystemReason(errno));
    }
}

} // namespace txtmerge
