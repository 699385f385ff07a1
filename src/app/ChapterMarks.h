#pragma once

#include "chapters/ChapterProblem.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;
class QTimer;

namespace txtmerge {

class FileGridModel;
class TextEncoding;

// The chapter check of the listed files, run again whenever the list changes, its problems
// marked on their rows (see FileGridModel::SetRowChapterNote). The check reads every file, so
// it runs beside the window, one at a time: a change of the list cancels the run under way, and
// a run whose list has changed since it began is thrown away.
class ChapterMarks final : public QObject
{
    Q_OBJECT
public:
    explicit ChapterMarks(FileGridModel* grid, QObject* parent = nullptr);
    // Cancels a run under way and waits for it.
    ~ChapterMarks() override;

    // The encoding the files are read in, the merge's; null: each in the one detected in it.
    // Another one checks the list again.
    void setEncoding(const TextEncoding* encoding);
    // No check is waiting or under way: the marks describe the list as it stands.
    bool idle() const;
    // The last finished check's summary (ChapterProblemSummary); empty for no problem.
    QString summary() const { return m_summary; }

signals:
    // The marks no longer describe the list (it or the encoding changed); a check will follow.
    void stale();
    // A check of the list as it stands has marked the rows.
    void checked(const QString& summary);

private:
    void listChanged();
    void start();
    void finished(const QList<ChapterProblem>& problems, const QStringList& names);
    void mark(const QList<ChapterProblem>& problems, const QStringList& names);

    FileGridModel* m_grid;
    // Lets a burst of changes (a drop's rows come in batches) end before a check starts.
    QTimer* m_settle;
    const TextEncoding* m_encoding = nullptr;
    QThread* m_thread = nullptr;                 // the run under way, if any
    std::shared_ptr<std::atomic<bool>> m_cancel; // that run's
    bool m_again = false;                        // a check is due once that run ends
    QString m_summary;
};

} // namespace txtmerge
