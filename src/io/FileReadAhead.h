#pragma once

#include <QString>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace txtmerge {

class LineList;
class TextEncoding;

// Loads one file at a time on a helper thread, so that the next file is read and decoded while
// the current one is merged and written. The helper keeps its load buffers from file to file.
class FileReadAhead
{
public:
    FileReadAhead();
    ~FileReadAhead();  // waits for a load still running
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    // Starts LoadFromFile of path into lines, which must stay untouched until collect().
    void start(const QString& path, const TextEncoding& encoding, LineList& lines);
    // Waits for the load started last and throws what it threw.
    void collect();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_path;
    const TextEncoding* m_encoding = nullptr;
    LineList* m_lines = nullptr;  // the pending load's list; null when there is none
    bool m_done = true;
    bool m_quit = false;
    std::exception_ptr m_failure;
    std::thread m_thread;  // last: it starts once everything above is ready
};

} // namespace txtmerge
