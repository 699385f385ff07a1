#pragma once

#include "merge/MergeJob.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

class QThread;

namespace txtmerge {

// What the rules make of the listed files before they are merged: the heading rule the book
// would use, each heading it finds with its level, and each line the cleanup changes.
struct PreviewHeading
{
    QString file;    // as the list shows it
    qint64 line = 0; // from 1
    int level = 1;   // 1 at the top of the contents
    QString title;
};
struct PreviewChange
{
    QString file;
    qint64 line = 0;
    QString rule;
    QString before;
    QString after; // empty when the line is deleted
};
struct PreviewResult
{
    QString rule;  // the heading rule chosen; empty when none found a heading
    int count = 0; // the headings it counted in the book's first 512,000 characters
    std::vector<PreviewHeading> headings; // at most RulesPreview::mostShown
    std::vector<PreviewChange> changes;   // at most RulesPreview::mostShown
    // More were found than are shown: the run stopped there.
    bool cut = false;
    QStringList skipped;  // listed files that are no regular files, left out as a merge does
    QStringList exceeded; // rules that ran past their limits: "rule, file, line N"
    QString error;        // a failure of the run, as the error box would say it
};

// Runs the merge's own pass over the listed files as --rules-report makes it (MergeFiles with a
// report): the files read through io, as the merge reads them (in the job's encoding or the one
// detected in each, converted, cleaned), nothing written. Off the window's thread, one run at a
// time: a new one cancels the one under way, whose result is dropped. Bounded: the rule is
// chosen on the book's first 512,000 characters, as the merge chooses it, and the run stops
// once it has found more headings (and changes, when the job cleans) than are shown; a FIFO or
// a device in the list is left out at once, and a line of any length goes by in pieces.
class RulesPreview final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::size_t mostShown = 1000;

    explicit RulesPreview(QObject* parent = nullptr);
    // Cancels a run under way and waits until it has stopped (at its next piece).
    ~RulesPreview() override;

    // Starts a preview of the job's files, a book's whatever the job's output.
    void start(MergeJob job);
    // The run under way stops at its next piece; finished() does not come for it.
    void cancel();
    bool running() const { return m_current != nullptr; }
    // How far the run under way has come, out of scale.
    int progress(int scale) const;
    // The last finished run's.
    const PreviewResult& result() const { return m_result; }

signals:
    void finished();

private:
    struct Run;
    std::shared_ptr<Run> m_current;
    std::vector<QThread*> m_threads; // the current run's and cancelled ones still stopping
    PreviewResult m_result;
};

} // namespace txtmerge
