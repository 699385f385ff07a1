/*
 * Copies standard input in blocks of up to 1 MiB to a temporary file, whose descriptor the object
 * owns and path() turns into a name once read() has succeeded.
 */
#include "StandardInputCopy.h"

#include "base/Errors.h"
#include "io/PrivateTemporary.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace txtmerge {

namespace {

// Writes all of size bytes; false on a failure, the system's reason in errno.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        // write may take less than asked: if 4 of 10 bytes went out, the next round starts at byte
        // 4 with 6 left.
        data += put;
        size -= std::size_t(put);
    }
    return true;
}

} // namespace

StandardInputCopy::~StandardInputCopy()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StandardInputCopy::read(QString& reason)
{
    try {
        m_fd = OpenPrivateTemporary(TemporaryFolder());
    } catch (const Exception& error) {
        reason = error.Message();
        return false;
    }
    std::vector<char> block(std::size_t(1) << 20);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = SystemReason(errno);
            return false;
        }
        if (got == 0)
            break;
        if (!writeAll(m_fd, block.data(), std::size_t(got))) {
            // A write that returns 0 need not set errno; if it is 0, a full disk is reported.
            reason = SystemReason(errno ? errno : ENOSPC);
            return false;
        }
    }
    return true;
}

QString StandardInputCopy::path() const
{
    // With m_fd 5 this gives /proc/self/fd/5, which Linux resolves within whichever process opens
    // it.
    return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

} // namespace txtmerge
