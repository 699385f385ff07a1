/*
 * Redraws the line from a thread that the constructor starts and the destructor stops and joins
 * before erasing it.
 */
#include "ProgressLine.h"

#include "CommandLineStream.h"

#include "base/ThreadName.h"
#include "merge/MergeControl.h"

#include <chrono>

namespace txtmerge {

ProgressLine::ProgressLine(const MergeControl& control, QStringList names)
    : m_control(control), m_names(std::move(names))
{
    m_thread = std::thread([this] {
        NameThisThread("progress");
        std::unique_lock lock(m_mutex);
        // The wait releases the mutex and yields false after 200 ms without a stop, which draws; a
        // line ended sooner is never drawn.
        while (
            !m_stop.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stopping; }))
            draw();
    });
}

ProgressLine::~ProgressLine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    // Joined before the erase, or a last draw could follow it.
    m_thread.join();
    CommandLineStream::errors().print("\r\033[K");
}

void ProgressLine::draw()
{
    const int percent = m_control.progress(100);
    const int file = m_control.currentFile();
    // An index outside the names leaves the percentage alone.
    const QString name = file >= 0 && file < m_names.size() ? m_names[file] : QString();
    CommandLineStream::errors().print(
        QStringLiteral("\r\033[K%1%  %2").arg(percent, 3).arg(name).toUtf8());
}

} // namespace txtmerge
