#pragma once

#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace txtmerge {

class MergeControl;

// A line on standard error that shows a running merge's progress, redrawn a few times a second
// ("  42%  chapter 3.txt"), and erased when the merge ends.
class ProgressLine
{
public:
    ProgressLine(const MergeControl& control, QStringList names);
    ~ProgressLine();  // erases the line
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    void draw();

    const MergeControl& m_control;
    const QStringList m_names;
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace txtmerge
