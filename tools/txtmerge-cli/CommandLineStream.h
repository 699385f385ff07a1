#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdio>
#include <mutex>

namespace txtmerge {

// Standard output and standard error of the command line, as two objects that a test can point
// at buffers: then the whole command line runs inside the test's own process and its output is
// compared byte for byte. Only the merged text of -o - bypasses them, written to the descriptor
// itself. Each print is one whole write, from any thread: the progress line draws from a thread
// of its own while the merge tells of its files.
class CommandLineStream
{
public:
    static CommandLineStream& output();  // the process's stdout, unless captured
    static CommandLineStream& errors();  // the process's stderr, unless captured

    void print(QByteArrayView bytes);
    // "txtmerge-cli: TEXT" and a line feed: how every message begins.
    void message(QByteArrayView text);
    // A terminal, on which a progress line may be drawn; a buffer never is.
    bool isTerminal() const;
    // From now on the prints go to the end of buffer; nullptr gives them back to the stream.
    void capture(QByteArray* buffer);

    explicit CommandLineStream(std::FILE* file) : m_file(file) {}
    CommandLineStream(const CommandLineStream&) = delete;
    CommandLineStream& operator=(const CommandLineStream&) = delete;

private:
    std::FILE* const m_file;
    mutable std::mutex m_mutex;
    QByteArray* m_buffer = nullptr;
};

} // namespace txtmerge
