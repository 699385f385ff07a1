#include "BesideTask.h"

#include <QThread>

#include <algorithm>

namespace txtmerge {

BesideTask::BesideTask(const char* threadName, QObject* parent)
    : QObject(parent), m_threadName(threadName)
{
}

BesideTask::~BesideTask()
{
    for (QThread* thread : m_threads) {
        thread->wait();
        delete thread;
    }
}

void BesideTask::run(Work work)
{
    const unsigned number = ++m_newest;
    auto result = std::make_shared<std::function<void()>>();
    QThread* thread = QThread::create([work = std::move(work), result] {
        try {
            *result = work();
        } catch (...) {
            // Out of memory or threads: nothing to show rather than no window.
        }
    });
    thread->setObjectName(QLatin1String(m_threadName)); // its name in top -H and gdb
    connect(thread, &QThread::finished, this, [this, thread, number, result] {
        thread->wait(); // finished comes just before the thread's very end
        m_threads.erase(std::find(m_threads.begin(), m_threads.end(), thread));
        delete thread;
        if (number != m_newest)
            return;
        if (*result)
            (*result)();
        emit done();
    });
    m_threads.push_back(thread);
    thread->start(QThread::LowPriority);
}

} // namespace txtmerge
