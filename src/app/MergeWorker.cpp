/*
 * Runs the merge on a std::thread and brings its end back to the window's thread. start() makes a
 * fresh MergeControl and clears the last results before the thread exists; from then on run() and
 * the control's callbacks write them, without a lock. The thread is joined either by the call that
 * run() queues at its end or by cancelAndWait().
 */
#include "MergeWorker.h"

#include "base/Errors.h"
#include "base/ThreadName.h"
#include "merge/MergeRun.h"

#include <QPointer>

#include <malloc.h>

namespace txtmerge {

MergeWorker::MergeWorker(QObject* parent) : QObject(parent) {}

MergeWorker::~MergeWorker()
{
    cancelAndWait();
}

void MergeWorker::start(MergeJob job)
{
    if (running())
        return;
    m_job = std::move(job);
    m_control = std::make_unique<MergeControl>();
    m_outcome = Outcome::Succeeded;
    m_errorText.clear();
    // Sized before the thread starts, since fileRead writes by index: a job of three files has
    // places 0 to 2.
    m_fileReadings.assign(std::size_t(m_job.files.size()), FileReading());
    m_refusedFiles.clear();
    m_control->foundFileRefused = [this](const QString& path, const QString& reason) {
        m_refusedFiles.append({path, reason});
    };
    m_control->fileRead = [this](int file, const FileReading& reading) {
        m_fileReadings[std::size_t(file)] = reading;
    };
    m_thread = std::thread([this] {
        NameThisThread("merge");
        run();
    });
}

void MergeWorker::cancel()
{
    if (m_control)
        m_control->cancel();
}

void MergeWorker::cancelAndWait()
{
    if (!running())
        return;
    m_control->cancel();
    m_thread.join();
}

void MergeWorker::run()
{
    try {
        MergeFiles(m_job, *m_control);
    } catch (const MergeCancelled&) {
        m_outcome = Outcome::Cancelled;
    } catch (const Exception& error) {
        m_outcome = Outcome::Failed;
        m_errorText = ErrorReportText(error);
    } catch (const std::exception& error) {
        m_outcome = Outcome::Failed;
        m_errorText = QStringLiteral("ClassName: Exception\rMessage: ") +
                      QString::fromLocal8Bit(error.what());
    }
    // The run's buffers are freed; hand their memory back to the system, so the idle window is
    // as small after a merge as before it.
    ::malloc_trim(0);
    // A thread cannot join itself, so the join is queued to this object's thread, and running()
    // stays true until it is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_thread.joinable())
                return; // waited for already
            m_thread.join();
            emit finished();
        },
        Qt::QueuedConnection);
}

} // namespace txtmerge
