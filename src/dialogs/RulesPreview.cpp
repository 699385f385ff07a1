/*
 * Runs a merge on a worker thread to collect what the rules would do, then hands the outcome to
 * the thread that asked. What the two threads share sits in a Run: the worker's report fills its
 * result, and the thread's finished handler moves that into m_result and emits finished(). Until
 * the thread has ended the result is the worker's alone; cancel() reaches a run through its
 * control and dropped flag.
 */
#include "RulesPreview.h"

#include "base/Errors.h"
#include "merge/MergeControl.h"
#include "merge/MergeRun.h"
#include "rules/HeadingFinder.h"
#include "rules/RulesReport.h"

#include <QThread>

#include <algorithm>

namespace txtmerge {

namespace {

// The report's calls, kept as the preview shows them, up to what it shows.
class PreviewReport final : public RulesReport
{
public:
    PreviewReport(PreviewResult& result, MergeControl& control, bool cleans)
        : m_result(result), m_control(control), m_cleans(cleans)
    {
    }

    void ruleChosen(const QString&, const QString& rule, int count) override
    {
        m_result.rule = rule;
        m_result.count = count;
    }
    void heading(const QString& file, qint64 line, const Heading& heading) override
    {
        if (m_result.headings.size() < RulesPreview::mostShown)
            m_result.headings.push_back({file, line, heading.level, heading.title});
        else
            stop();
    }
    void cleanup(const QString& file, qint64 line, const QString& rule, const QString& before,
                 const QString& after) override
    {
        if (m_result.changes.size() < RulesPreview::mostShown)
            m_result.changes.push_back({file, line, rule, before, after});
        else
            stop();
    }

private:
    // One more than is shown has come: more would only cost time, once each list is full
    // (the changes' only when the job cleans).
    void stop()
    {
        m_result.cut = true;
        // A full list of headings alone does not end a cleaning run: with 1001 headings and 3
        // changes it goes on, since more changes may come. This cancel leaves dropped unset, so
        // the shortened result is still delivered.
        if (m_result.headings.size() >= RulesPreview::mostShown &&
            (!m_cleans || m_result.changes.size() >= RulesPreview::mostShown))
            m_control.cancel();
    }

    PreviewResult& m_result;
    MergeControl& m_control;
    const bool m_cleans;
};

} // namespace

// Held jointly by the worker, the finished handler and, until cancelled, m_current, so a dropped
// run stays valid while its thread winds down.
struct RulesPreview::Run
{
    MergeJob job;
    MergeControl control;
    PreviewResult result;
    std::atomic<bool> dropped{false};
};

RulesPreview::RulesPreview(QObject* parent) : QObject(parent) {}

RulesPreview::~RulesPreview()
{
    cancel();
    for (QThread* thread : m_threads) {
        // Threads of runs cancelled earlier may still be listed. Their finished handlers are bound
        // to this object and will not run once it is gone, so they are deleted here.
        thread->wait();
        delete thread;
    }
}

void RulesPreview::start(MergeJob job)
{
    cancel();
    auto run = std::make_shared<Run>();
    run->job = std::move(job);
    run->job.book = true;
    run->job.outputDescriptor = -1;
    QThread* thread = QThread::create([run] {
        Run& r = *run;
        PreviewReport report(r.result, r.control,
                             r.job.cleanupRules != nullptr || r.job.dropRepeatedTitle);
        r.control.rulesReport = &report;
        r.control.fileSkipped = [&r](const QString& path) { r.result.skipped << path; };
        r.control.ruleExceeded = [&r](const QString& rule, const QString& file, qint64 line) {
            r.result.exceeded << QStringLiteral("%1, %2, %3").arg(rule, file).arg(line);
        };
        try {
            MergeFiles(r.job, r.control);
        } catch (const MergeCancelled&) {
            // Cut short once enough was found, or cancelled: either way what was found stays.
        } catch (const Exception& error) {
            r.result.error = ErrorReportText(error, u'\n');
        } catch (...) {
            r.result.error = ErrorReportText(OutOfMemory(), u'\n');
        }
        r.control.rulesReport = nullptr;
    });
    thread->setObjectName(QStringLiteral("rules-preview")); // its name in top -H and gdb
    // With this as context the handler runs in this object's thread, not the worker, so m_threads
    // and m_current need no lock.
    connect(thread, &QThread::finished, this, [this, thread, run] {
        thread->wait(); // finished comes just before the thread's very end
        m_threads.erase(std::find(m_threads.begin(), m_threads.end(), thread));
        delete thread;
        // By now m_current may be a newer run, which a dropped one must not reset. The check also
        // covers a cancel() that came after the merge had ended.
        if (run->dropped.load())
            return;
        m_current.reset();
        m_result = std::move(run->result);
        emit finished();
    });
    m_current = run;
    m_threads.push_back(thread);
    thread->start(QThread::LowPriority);
}

void RulesPreview::cancel()
{
    if (!m_current)
        return;
    m_current->dropped.store(true);
    m_current->control.cancel();
    m_current.reset();
}

int RulesPreview::progress(int scale) const
{
    return m_current ? m_current->control.progress(scale) : 0;
}

} // namespace txtmerge
