/*
 * Gives the fuzz targets their scratch files, their text helpers and their way to stop a run. The
 * first request for the scratch folder creates it and later ones return the same path, so no setup
 * call is needed. File access aborts when the system refuses, so a caller that gets control back
 * has a complete result. The text helpers work on single UTF-16 units, so ill-formed text can be
 * tested and printed too.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge {

namespace {

// Memory-backed when the system has it and TMPDIR says nothing else: every save of the list
// ends with a flush to disk, which would otherwise cost more than the code under test.
QByteArray scratchParent()
{
    // Creating an entry in a folder takes both write and search permission, hence the two flags.
    if (qEnvironmentVariableIsEmpty("TMPDIR") && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return QFile::encodeName(QDir::tempPath());
}

QString makeScratchDir()
{
    QByteArray pattern = scratchParent() + "/txtmerge-fuzz-XXXXXX";
    // mkdtemp overwrites the six X's in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return QFile::decodeName(pattern);
}

void removeScratchDir()
{
    QDir(fuzzScratchDir()).removeRecursively();
}

} // namespace

const QString& fuzzScratchDir()
{
    static const QString dir = [] {
        QString made = makeScratchDir();
        std::atexit(removeScratchDir);
        return made;
    }();
    return dir;
}

QString fuzzScratchPath(const QString& name)
{
    return fuzzScratchDir() + QLatin1Char('/') + name;
}

void fuzzWriteFile(const QString& path, const char* data, std::size_t size)
{
    // Plain system calls: QFile would cost more than the code under test for small inputs.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(name.constData());
        std::abort();
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop resumes at done. With size 0 it never
    // runs, and O_TRUNC has already emptied the file.
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put <= 0) {
            std::perror(name.constData());
            std::abort();
        }
        done += std::size_t(put);
    }
    ::close(fd);
}

QByteArray fuzzReadFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        std::perror(name.constData());
        std::abort();
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        // An end of file before the size measured above also aborts, so uninitialized bytes never
        // reach the caller.
        if (got <= 0) {
            std::perror(name.constData());
            std::abort();
        }
        done += got;
    }
    ::close(fd);
    return bytes;
}

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // D83D DE00 is passed over as a pair, while DE00 D83D returns true at its first unit. A
        // high surrogate at the very end has no partner and falls through to the test below.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(unit))
            return true;
    }
    return false;
}

QString unitsHex(QStringView text)
{
    constexpr qsizetype shown = 48;
    QString hex;
    for (qsizetype i = 0; i < text.size() && i < shown; ++i)
        hex += QString::asprintf("%04X ", unsigned(text[i].unicode()));
    // A text of 50 units prints 48 of them and then "... (50 units)".
    if (text.size() > shown)
        hex += QStringLiteral("... (%1 units)").arg(text.size());
    return hex;
}

void fuzzFail(const char* file, int line, const char* condition, const QString& detail)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition,
                 qPrintable(detail));
    removeScratchDir();  // abort() skips the exit handlers
    std::abort();
}

} // namespace txtmerge
