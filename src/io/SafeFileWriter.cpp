#include "SafeFileWriter.h"

#include "base/Errors.h"
#include "PrivateTemporary.h"
#include "TemporaryLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge {

namespace {

SafeFileWriter::DataSync& dataSync()
{
    static SafeFileWriter::DataSync sync = [](int fd) { return ::fdatasync(fd); };
    return sync;
}


// A link in a folder that anyone may write to but only owners may delete from (/tmp, /var/tmp)
// may have been planted by another user to send the output elsewhere. It is trusted only when
// its owner is this user or the folder's, the rule of the kernel's fs.protected_symlinks, kept
// here whatever that setting says, since the links are followed by hand.
bool isTrustedLink(const QByteArray& path, const struct stat& link)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? path.left(slash + 1) : QByteArray(".");
    struct stat status;
    if (::stat(folder.constData(), &status) != 0)
        return false;
    const bool shared = (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == status.st_uid;
}

// The file a path names once its symbolic links are followed, as the system would follow them
// to open it: a link's relative target is read from the link's folder, and a dangling link names
// the file it would create. 0 in error, or the system's reason (ELOOP for a loop or too long a
// chain, EACCES for a link another user left in a shared folder).
QByteArray followLinks(QByteArray path, int& error)
{
    error = 0;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;  // the file itself, or none yet
        if (!isTrustedLink(path, status)) {
            error = EACCES;
            return path;
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
        if (length < 0 || length >= target.size()) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return path;
        }
        target.truncate(length);
        if (!target.startsWith('/'))
            target.prepend(path.left(path.lastIndexOf('/') + 1));
        path = target;
    }
    error = ELOOP;
    return path;
}

} // namespace

void SafeFileWriter::setDataSyncForTests(DataSync sync)
{
    dataSync() = sync ? std::move(sync) : [](int fd) { return ::fdatasync(fd); };
}

SafeFileWriter::SafeFileWriter(const QString& fileName)
    : SafeFileWriter(QFile::encodeName(fileName), fileName)
{
}

SafeFileWriter::SafeFileWriter(const QByteArray& target, const QString& fileName)
    : m_fileName(fileName)
{
    // An output that is a symbolic link is written through it, as a shell's redirection would:
    // the file it points to is replaced, and the link stays.
    int linkError = 0;
    m_target = followLinks(target, linkError);
    if (linkError)
        throw CannotCreateFile(fileName, SystemReason(linkError));
    struct stat status;
    const bool exists = ::stat(m_target.constData(), &status) == 0;
    if (exists) {
        // Replacing the file through a rename would bypass its read-only mark.
        if (S_ISDIR(status.st_mode))
            throw CannotCreateFile(fileName, SystemReason(EISDIR));
        if (::access(m_target.constData(), W_OK) != 0)
            throw CannotCreateFile(fileName, SystemReason(errno));
    }
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray folder = m_target.left(slash + 1);
    const QByteArray name = m_target.mid(slash + 1);
    // Hidden, beside the target, and named so that a run killed half-way leaves a file whose
    // origin is plain.
    // Those a killed run left are removed first; the lock keeps another merge from taking this
    // one's for such, and is held on a descriptor of its own, as the writing one is closed
    // before the rename.
    temporaries::removeStale(folder);
    QByteArray pattern = folder + '.' + name.left(120) + ".txtmerge-XXXXXX";
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw CannotCreateFile(fileName, SystemReason(errno));
    m_temporary = pattern;
    m_lockFd = temporaries::openLocked(pattern, false);
    if (m_lockFd < 0) {
        // Unlocked, another merge into this folder could take the file for a stale one.
        const int error = errno;
        discard();
        throw CannotCreateFile(fileName, SystemReason(error));
    }
    // The file keeps the target's permissions, or gets those of a newly created file.
    mode_t mode = status.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
}

std::unique_ptr<SafeFileWriter> SafeFileWriter::spoolIn(const QByteArray& folder)
{
    return std::unique_ptr<SafeFileWriter>(new SafeFileWriter(Spool{}, folder));
}

SafeFileWriter::SafeFileWriter(Spool, const QByteArray& folder)
    : m_fileName(QFile::decodeName(folder)), m_isSpool(true), m_fd(OpenPrivateTemporary(folder))
{
}

SafeFileWriter::~SafeFileWriter()
{
    discard();
}

void SafeFileWriter::discard()
{
    m_behind.reset();  // no write is under way once it is gone
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    m_patches.clear();
    releaseLock();
}

void SafeFileWriter::releaseLock()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

void SafeFileWriter::fail(int error)
{
    discard();
    if (m_isSpool)
        throw CannotWriteFile(m_fileName, SystemReason(error ? error : EIO));
    throw StreamWriteError();
}

void SafeFileWriter::write(const char* data, std::size_t size)
{
    if (m_fd < 0)
        throw StreamWriteError();
    if (!m_behind)
        m_behind = std::make_unique<WriteBehind>(
            [this](const char* bytes, std::size_t count) { return writeNow(bytes, count); });
    if (!m_behind->put(data, size))
        fail(m_error);
}

// On the WriteBehind's thread, or the caller's for a small file.
bool SafeFileWriter::writeNow(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_error = written < 0 ? errno : ENOSPC;
            return false;
        }
        data += written;
        size -= std::size_t(written);
        m_written += written;
    }
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    // Starting the disk writes of each stretch as soon as it is written lets them run while the
    // rest is still being made, so the wait at the commit is short. Whether they succeeded is
    // learnt from the sync at the commit, which reports any failure of the file's writes.
    constexpr qint64 stretch = qint64(8) << 20;
    if (m_written - m_handedToDisk >= stretch) {
        if (::sync_file_range(m_fd, m_handedToDisk, m_written - m_handedToDisk,
                              SYNC_FILE_RANGE_WRITE) != 0 &&
            errno != ESPIPE && errno != EINVAL) {
            m_error = errno;
            return false;
        }
        m_handedToDisk = m_written;
    }
#endif
    return true;
}

void SafeFileWriter::patch(std::uint64_t offset, const char* data, std::size_t size)
{
    if (m_fd < 0)
        throw StreamWriteError();
    m_patches.emplace_back(offset, QByteArray(data, qsizetype(size)));
}

bool SafeFileWriter::settle()
{
    if (m_behind && !m_behind->drain())
        return false;
    m_behind.reset();
    for (const auto& [offset, bytes] : m_patches) {
        const ssize_t written =
            ::pwrite(m_fd, bytes.constData(), std::size_t(bytes.size()), off_t(offset));
        if (written != ssize_t(bytes.size())) {
            m_error = written < 0 ? errno : ENOSPC;
            return false;
        }
    }
    m_patches.clear();
    return true;
}

void SafeFileWriter::sendTo(int descriptor)
{
    if (m_fd < 0 || !settle())
        fail(m_error);
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(m_fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(errno);
        if (got == 0)
            break;
        at += got;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t put = ::write(descriptor, buffer + sent, std::size_t(got - sent));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                // Standard output's failure, not the spool's.
                discard();
                throw StreamWriteError();
            }
            sent += put;
        }
    }
    discard();
}

void SafeFileWriter::sync()
{
    if (m_fd < 0)
        throw StreamWriteError();
    if (!settle())
        fail(m_error);
    if (dataSync()(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
}

void SafeFileWriter::replace()
{
    if (m_temporary.isEmpty() || m_fd >= 0)
        throw StreamWriteError();
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(errno);
    m_temporary.clear();
    releaseLock();
    // The rename itself reaches the disk with the folder; a failure here loses nothing.
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? m_target.left(slash + 1) : QByteArray(".");
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace txtmerge
