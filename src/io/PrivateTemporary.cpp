/*
 * Chooses a folder for temporary files and opens a nameless one there, falling back from O_TMPFILE
 * to a named file unlinked at once.
 */
#include "PrivateTemporary.h"

#include "base/Errors.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace txtmerge {

QByteArray TemporaryFolder()
{
    const QByteArray folder = qgetenv("TMPDIR");
    return folder.isEmpty() ? QByteArray("/var/tmp") : folder;
}

int OpenPrivateTemporary(const QByteArray& folder)
{
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    const int error = errno;
    // These three errors can mean that O_TMPFILE is unsupported, so the fallback is tried; others,
    // such as ENOENT, are final.
    if (fd < 0 && error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
        throw CannotCreateFile(QFile::decodeName(folder), SystemReason(error));
#endif
    if (fd < 0) {
        QByteArray pattern = folder + "/.txtmerge-spool-XXXXXX";
        // mkostemp writes the chosen name into pattern, which unlink then uses.
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            throw CannotCreateFile(QFile::decodeName(folder), SystemReason(errno));
        ::unlink(pattern.constData());
    }
    return fd;
}

} // namespace txtmerge
