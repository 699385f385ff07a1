#pragma once

#include "merge/MergeControl.h"
#include "merge/MergeJob.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

namespace txtmerge {

// Runs one merge job at a time off the window's thread, so the window keeps answering, shows
// the progress and can stop it. finished() comes on the window's thread once the run is over
// and its files are cleaned up.
class MergeWorker final : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Succeeded, Failed, Cancelled };

    explicit MergeWorker(QObject* parent = nullptr);
    ~MergeWorker() override;  // cancels a running merge and waits for it

    bool running() const { return m_thread.joinable(); }
    void start(MergeJob job);
    void cancel();
    // Cancels a running merge and waits until it has removed its files; finished() is not sent.
    void cancelAndWait();
    // The running (or last) merge's progress.
    const MergeControl* control() const { return m_control.get(); }
    const MergeJob& job() const { return m_job; }
    // How each file of the last job was read, by its place in the job; no encoding for a file
    // not read. For use once finished() has come.
    const std::vector<FileReading>& fileReadings() const { return m_fileReadings; }
    // The files the last merge found by a name of its own but could not use (a cover.jpg beside
    // the inputs), with the reasons. For use once finished() has come.
    struct RefusedFile
    {
        QString path;
        QString reason;
    };
    const QList<RefusedFile>& refusedFiles() const { return m_refusedFiles; }

    Outcome outcome() const { return m_outcome; }
    // For Failed: the error box's text.
    QString errorText() const { return m_errorText; }

signals:
    void finished();

private:
    void run();

    MergeJob m_job;
    std::unique_ptr<MergeControl> m_control;
    std::thread m_thread;
    Outcome m_outcome = Outcome::Succeeded;
    QString m_errorText;
    std::vector<FileReading> m_fileReadings;  // written by the merge's thread while it runs
    QList<RefusedFile> m_refusedFiles;        // likewise
};

} // namespace txtmerge
