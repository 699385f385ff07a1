/*
 * Treats an flock on a temporary file or folder as the sign that its owner still runs. Owners take
 * the lock through lock(), openLocked() or LockedFolder and keep it for as long as the descriptor
 * stays open, so the system frees it even when a process dies. The cleanup in removeStale() turns
 * that round: an entry that passes the tests of name, type and age goes only if its lock can be
 * had.
 */
#include "TemporaryLock.h"

#include "base/Errors.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge::temporaries {

namespace {

// A file younger than this may belong to a merge between creating it and locking it.
constexpr time_t minimumAgeSeconds = 5;

// The name ends in the marker and six characters as mkstemp/mkdtemp fill them in.
bool isOurs(const char* name, const char* marker)
{
    const std::size_t length = std::strlen(name), markerLength = std::strlen(marker);
    // The seven are the leading dot and the six filled-in characters: with the ten-character
    // marker ".txtmerge-" a name needs at least 17. This also keeps the marker comparison below
    // from starting before the name.
    if (name[0] != '.' || length < markerLength + 7)
        return false;
    const char* suffix = name + length - 6;
    if (std::memcmp(suffix - markerLength, marker, markerLength) != 0)
        return false;
    for (int i = 0; i < 6; ++i) {
        const char c = suffix[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The plain files in a folder; anything else stays.
void removePlainFiles(int folder)
{
    // closedir() closes the descriptor it was given, so it gets a duplicate. The caller's own
    // stays open and with it the lock, which both share.
    if (DIR* entries = ::fdopendir(::dup(folder))) {
        while (const dirent* entry = ::readdir(entries)) {
            struct stat status;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
                ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(status.st_mode))
                ::unlinkat(folder, entry->d_name, 0);
        }
        ::closedir(entries);
    }
}

bool oldEnough(const struct stat& status)
{
    // A file modified 3 seconds ago stays, one of 5 seconds may go. A time in the future gives a
    // negative age and counts as too young.
    return std::time(nullptr) - status.st_mtime >= minimumAgeSeconds;
}

// The spill folder holds only plain files; anything else keeps it.
void removeSpillFolder(int parent, const char* name, int folder)
{
    removePlainFiles(folder);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

} // namespace

bool lock(int fd)
{
    // Without LOCK_NB this would wait for the holder to finish. The lock belongs to the opened
    // descriptor, so a second open of the same file is refused even within one process.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

int openLocked(const QByteArray& path, bool folder)
{
    const int fd = ::open(path.constData(),
                          (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && !lock(fd)) {
        // close() may change errno, and callers are to see why the lock failed.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

LockedFolder::LockedFolder(QByteArray pattern)
{
    // mkdtemp fills in the six characters inside pattern itself, which from here on is the real
    // path.
    if (!::mkdtemp(pattern.data()))
        throw CannotCreateFile(QFile::decodeName(pattern), SystemReason(errno));
    m_lockFd = openLocked(pattern, true);
    if (m_lockFd < 0) {
        // The destructor does not run when the constructor throws, so the new folder is removed
        // here, with the reason saved first.
        const int error = errno;
        ::rmdir(pattern.constData());
        throw CannotCreateFile(QFile::decodeName(pattern), SystemReason(error));
    }
    m_path = pattern;
}

LockedFolder::~LockedFolder()
{
    // The order matters: rmdir takes only an empty folder, and the lock goes last so that no other
    // run starts on a half-removed folder.
    removePlainFiles(m_lockFd);
    ::rmdir(m_path.constData());
    ::close(m_lockFd);
}

void removeStale(const QByteArray& folder)
{
    const int parent = ::open(folder.isEmpty() ? "." : folder.constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    DIR* entries = ::fdopendir(::dup(parent));
    if (!entries) {
        ::close(parent);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        const bool spill = isOurs(name, ".txtmerge-spill-");
        // A spill name does not pass for a plain one: the ten characters before its suffix are
        // "rge-spill-".
        if (!spill && !isOurs(name, ".txtmerge-"))
            continue;
        // With O_NONBLOCK a named pipe that happens to bear such a name cannot hold up the open.
        const int fd = ::openat(parent, name,
                                (spill ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NOFOLLOW |
                                    O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Age is tested before the lock is tried: locking a fresh file even briefly could make its
        // own merge fail to lock it.
        struct stat status, now;
        // Locked: a merge holds it. The name must still lead to the file that was locked.
        if (::fstat(fd, &status) == 0 && (spill ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode)) &&
            oldEnough(status) && lock(fd) &&
            ::fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_ino == status.st_ino && now.st_dev == status.st_dev) {
            if (spill)
                removeSpillFolder(parent, name, fd);
            else
                ::unlinkat(parent, name, 0);
        }
        ::close(fd);
    }
    ::closedir(entries);
    ::close(parent);
}

} // namespace txtmerge::temporaries
