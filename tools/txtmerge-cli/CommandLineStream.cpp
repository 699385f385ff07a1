/*
 * Sends each print, under one mutex, to a stdio stream or, while captured, to the end of the
 * caller's buffer.
 */
#include "CommandLineStream.h"

#include <unistd.h>

namespace txtmerge {

CommandLineStream& CommandLineStream::output()
{
    static CommandLineStream stream(stdout);
    return stream;
}

CommandLineStream& CommandLineStream::errors()
{
    static CommandLineStream stream(stderr);
    return stream;
}

void CommandLineStream::print(QByteArrayView bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_buffer)
        m_buffer->append(bytes);
    else
        std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), m_file);
}

void CommandLineStream::message(QByteArrayView text)
{
    // Joined into one array first: a single print takes the lock once, so another thread's output
    // cannot come between the prefix and its text.
    print(QByteArray("txtmerge-cli: ").append(text).append('\n'));
}

bool CommandLineStream::isTerminal() const
{
    std::lock_guard lock(m_mutex);
    return !m_buffer && ::isatty(::fileno(m_file));
}

void CommandLineStream::capture(QByteArray* buffer)
{
    std::lock_guard lock(m_mutex);
    // What stdio holds back belongs before whatever comes next.
    if (buffer && !m_buffer)
        std::fflush(m_file);
    // Only the pointer is kept, so the buffer must outlive the capture.
    m_buffer = buffer;
}

} // namespace txtmerge
