/*
 * One worker thread loads a file into the caller's LineList while the caller does other work.
 * start posts a request by clearing m_done, run carries it out, and collect waits until m_done is
 * set; one mutex guards the shared fields. Each start needs its collect before the next one, since
 * the end of the load in hand sets m_done and would drop a newer request.
 */
#include "FileReadAhead.h"
#include "LineFile.h"

#include "text/LineList.h"

#include <utility>

namespace txtmerge {

FileReadAhead::FileReadAhead() : m_thread([this] { run(); }) {}

FileReadAhead::~FileReadAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void FileReadAhead::start(const QString& path, const TextEncoding& encoding, LineList& lines)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_path = path;
        m_encoding = &encoding;
        m_lines = &lines;
        m_done = false;
        m_failure = nullptr;
    }
    m_changed.notify_all();
}

void FileReadAhead::collect()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_done; });
    // Taking the exception out of the field means a failure is thrown only once.
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void FileReadAhead::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || !m_done; });
        // A pending request is loaded even after m_quit is set, so the destructor can wait for a
        // whole file.
        if (m_done)
            return;  // quit with nothing pending
        const QString path = m_path;
        LineList* const lines = m_lines;
        const TextEncoding* const encoding = m_encoding;
        // The load runs unlocked through the caller's own objects, so lines and encoding must stay
        // alive, and lines untouched, until collect returns.
        lock.unlock();
        std::exception_ptr failure;
        try {
            LoadFromFile(*lines, path, *encoding);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failure = failure;
        m_done = true;
        m_changed.notify_all();
    }
}

} // namespace txtmerge
