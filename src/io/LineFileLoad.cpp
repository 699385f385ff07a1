#include "LineFile.h"

#include "text/LineList.h"

#include "base/Errors.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge {

namespace {

// Buffers reused from one load to the next, so that merging many files touches no new memory.
struct LoadScratch
{
    PodBuffer<char> bytes;
    PodBuffer<char16_t> text;
    LineList spare;

    void trim()
    {
        constexpr std::size_t keep = std::size_t(256) << 20;
        if (bytes.capacity() > keep)
            bytes.release();
        if (text.capacity() > keep / 2)
            text.release();
        spare.Clear();
        spare.releaseSpare();
    }
};

LoadScratch& loadScratch()
{
    thread_local LoadScratch scratch;
    return scratch;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads the whole file as it is at opening. A FIFO, socket or device is refused instead of
// being read: it could block forever or never end.
void readWholeFile(const QString& fileName, PodBuffer<char>& bytes)
{
    const QByteArray path = QFile::encodeName(fileName);
    FileDescriptor file(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        throw CannotOpenFile(fileName, systemReason(errno));
    struct stat status;
    if (::fstat(file.get(), &status) != 0)
        throw CannotOpenFile(fileName, systemReason(errno));
    if (!S_ISREG(status.st_mode))
        throw CannotOpenFile(fileName, QStringLiteral("Not a regular file"));

    const std::size_t size = std::size_t(status.st_size);
    bytes.clear();
    char* at = bytes.appendSpace(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.get(), at + done, size - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw CannotOpenFile(fileName, systemReason(errno));
        }
        if (got == 0)
            break; // the file shrank: keep what was there, invent nothing
        done += std::size_t(got);
    }
    bytes.commit(done);
}

bool startsWith(const PodBuffer<char>& bytes, const QByteArray& prefix)
{
    return !prefix.isEmpty() && bytes.size() >= std::size_t(prefix.size()) &&
           std::memcmp(bytes.data(), prefix.constData(), std::size_t(prefix.size())) == 0;
}

} // namespace

void LoadFromFile(LineList& lines, const QString& fileName, const TextEncoding& encoding)
{
    LoadScratch& scratch = loadScratch();
    try {
        readWholeFile(fileName, scratch.bytes);
        const std::size_t skip = startsWith(scratch.bytes, encoding.preamble())
                                     ? std::size_t(encoding.preamble().size())
                                     : 0;
        const char* const body = scratch.bytes.data() + skip;
        const std::size_t size = scratch.bytes.size() - skip;
        // Decode into the spare list and swap, so that a failure leaves this list unchanged.
        scratch.spare.Clear();
        if (encoding.kind() == TextEncoding::Kind::Utf8) {
            scratch.spare.AddUtf8Text(body, size);
        } else if (encoding.kind() == TextEncoding::Kind::Unicode &&
                   QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            // The file's units are the host's: split them where they lie.
            scratch.spare.AddText(reinterpret_cast<const char16_t*>(body), size / 2);
        } else if (!encoding.decodeLinesInto(body, size, scratch.spare)) {
            scratch.text.clear();
            encoding.decode(body, size, scratch.text);
            scratch.spare.AddText(scratch.text.data(), scratch.text.size());
        }
        lines.swap(scratch.spare);
    } catch (...) {
        scratch.trim();
        throw;
    }
    scratch.trim();
}

} // namespace txtmerge
