/*
 * Reads a file through plain system calls, growing the text by a chunk before each read and
 * trimming it to what arrived.
 */
#include "KernelFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge {

QByteArray ReadKernelFile(const QString& path, qsizetype mostBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text;
    struct stat status;
    // The kernel's files are regular files that give no size: they are read to their end.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        for (;;) {
            // With mostBytes 5000 the rooms are 4096, then 904, then 0, which ends the loop.
            const qsizetype room = std::min<qsizetype>(mostBytes - text.size(), 4096);
            if (room <= 0)
                break;
            const qsizetype at = text.size();
            text.resize(at + room);
            const ssize_t got = ::read(fd, text.data() + at, std::size_t(room));
            if (got < 0 && errno == EINTR) {
                // Drops the unfilled room, or the retry would append after garbage bytes.
                text.resize(at);
                continue;
            }
            // A failed read's -1 counts as 0, so earlier chunks are kept.
            text.resize(at + std::max<qsizetype>(got, 0));
            if (got <= 0)
                break;
        }
    }
    ::close(fd);
    return text;
}

} // namespace txtmerge
