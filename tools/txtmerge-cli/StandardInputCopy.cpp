/*
 * Copies standard input in blocks of up to 1 MiB; path() is of use only after read() has returned
 * true.
 */
#include "StandardInputCopy.h"

#include "base/Errors.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace txtmerge {

bool StandardInputCopy::read(QString& reason)
{
    if (!m_file.open()) {
        reason = m_file.errorString();
        return false;
    }
    ::unlink(QFile::encodeName(m_file.fileName()).constData());
    // The name is free again, so a removal at destruction could hit another file.
    m_file.setAutoRemove(false);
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
        if (m_file.write(block.data(), got) != got) {
            reason = m_file.errorString();
            return false;
        }
    }
    // QFile buffers writes, and bytes still held there would be missing for whoever opens path().
    if (!m_file.flush()) {
        reason = m_file.errorString();
        return false;
    }
    return true;
}

QString StandardInputCopy::path() const
{
    // On Linux, opening this starts at offset 0 although m_file stands at its end; handle 5 gives
    // /proc/self/fd/5.
    return QStringLiteral("/proc/self/fd/%1").arg(m_file.handle());
}

} // namespace txtmerge
