#include "SafeFileWriter.h"

#include "base/Errors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <fcntl.h>
#include <unistd.h>

namespace txtmerge {

SafeFileWriter::SafeFileWriter(const QString& fileName, InPlace inPlace) : m_file(fileName)
{
    const QFileInfo target(fileName);
    if (target.exists()) {
        // Replacing the file through a rename would bypass its read-only mark.
        if (target.isDir())
            throw CannotCreateFile(fileName, QString::fromLocal8Bit(std::strerror(EISDIR)));
        if (::access(QFile::encodeName(fileName).constData(), W_OK) != 0)
            throw CannotCreateFile(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    }
    m_file.setDirectWriteFallback(inPlace == InPlace::Allowed);
    // Unbuffered, so that a short write shows at the write itself; the blocks are large anyway.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw CannotCreateFile(fileName, m_file.errorString());
}

SafeFileWriter::~SafeFileWriter()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void SafeFileWriter::write(const char* data, std::size_t size)
{
    while (size > 0) {
        const qint64 written = m_file.write(data, qint64(size));
        if (written <= 0) {
            m_file.cancelWriting();
            throw StreamWriteError();
        }
        data += written;
        size -= std::size_t(written);
        m_written += written;
    }
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    // The commit waits until every byte is on the disk. Starting the disk writes of each stretch
    // as soon as it is written lets them run while the rest is still being made, and waiting for
    // the stretch before the last keeps what is left for the commit to a few megabytes, so the
    // commit is short. Errors still surface at the commit.
    constexpr qint64 stretch = qint64(8) << 20;
    if (m_written - m_handedToDisk >= stretch) {
        const int fd = m_file.handle();
        ::sync_file_range(fd, m_handedToDisk, m_written - m_handedToDisk, SYNC_FILE_RANGE_WRITE);
        if (m_handedToDisk > m_onDisk) {
            ::sync_file_range(fd, m_onDisk, m_handedToDisk - m_onDisk,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER);
            m_onDisk = m_handedToDisk;
        }
        m_handedToDisk = m_written;
    }
#endif
}

void SafeFileWriter::commit(const std::function<void()>& yield)
{
    bool committed = false;
    if (!yield) {
        committed = m_file.commit();
    } else {
        // The wait for the disk, and dropping the pages of a large file that is replaced, can
        // take longer than a window may stand still. Nothing else touches the file meanwhile.
        std::future<bool> done = std::async(std::launch::async, [this] { return m_file.commit(); });
        while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            yield();
        committed = done.get();
    }
    if (!committed)
        throw StreamWriteError();
}

} // namespace txtmerge
