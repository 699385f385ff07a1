/*
 * Loads a small file into memory under a size bound, either returning nothing with a reason or,
 * through a thin wrapper, throwing that reason. The file is opened first; its owner and size are
 * then checked on the status of that open file before any content is read. Size is checked again
 * after reading, since the file may have grown.
 */
#include "WholeFile.h"

#include "base/Errors.h"
#include "InputFile.h"
#include "text/FileNameText.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge {

namespace {

// "32 MiB", "64 KiB", "100 bytes": a bound as a message states it.
QString sizeText(std::uint64_t bytes)
{
    // Only exact multiples take the larger unit, so a bound is never rounded: 1536 leaves 512 over
    // 1024 and reads "1536 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

bool trusted(uid_t owner)
{
    return owner == ::getuid() || owner == 0;
}

// Reads what the descriptor gives, to its end, up to one byte past the bound: a file may grow
// while it is read, and that byte tells it has. Nothing on a read error.
std::optional<QByteArray> readUpTo(int fd, std::uint64_t sizeAtOpening, std::uint64_t mostBytes,
                                   QString& reason)
{
    QByteArray bytes;
    // The spare byte leaves room for the read that finds the end: 100 bytes reported gives a
    // buffer of 101.
    bytes.resize(qsizetype(std::min(sizeAtOpening, mostBytes) + 1));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (std::uint64_t(filled) > mostBytes)
                break;
            // A read into no room would return 0 and pass for the end of the file, so a full
            // buffer grows first. With a bound of 150, 101 becomes 151, not 202.
            bytes.resize(
                qsizetype(std::min<std::uint64_t>(std::uint64_t(bytes.size()) * 2, mostBytes + 1)));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = SystemReason(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += qsizetype(got);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

std::optional<QByteArray> ReadWholeFile(const QByteArray& path, std::uint64_t mostBytes,
                                        QString& reason, FileOrigin origin)
{
    struct stat status;
    const int fd = InputFile::openRegular(path, status, reason);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat link;
    // The status is the opened file's, so a link's own owner needs lstat.
    if (origin == FileOrigin::Found &&
        (!trusted(status.st_uid) || (::lstat(path.constData(), &link) == 0 &&
                                     S_ISLNK(link.st_mode) && !trusted(link.st_uid)))) {
        reason = QStringLiteral("Owned by another user");
    } else if (std::uint64_t(status.st_size) > mostBytes) {
        reason = QStringLiteral("Larger than %1").arg(sizeText(mostBytes));
    } else {
        bytes = readUpTo(fd, std::uint64_t(status.st_size), mostBytes, reason);
        // One byte past the bound means the content is incomplete, so it is dropped, not cut
        // short.
        if (bytes && std::uint64_t(bytes->size()) > mostBytes) {
            reason = QStringLiteral("Larger than %1").arg(sizeText(mostBytes));
            bytes.reset();
        }
    }
    ::close(fd);
    return bytes;
}

QByteArray ReadWholeFile(const QByteArray& path, std::uint64_t mostBytes, FileOrigin origin)
{
    QString reason;
    std::optional<QByteArray> bytes = ReadWholeFile(path, mostBytes, reason, origin);
    // An empty file still gives a value, an empty array, and does not throw.
    if (!bytes)
        throw CannotOpenFile(FileNameText(path), reason);
    return std::move(*bytes);
}

} // namespace txtmerge
