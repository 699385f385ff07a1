#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace txtmerge {

// Work that reads files or draws pictures for a dialog (a cover's preview, a font's check) done
// off the window's thread, one piece at a time: the work runs on a thread of its own, named, and
// what it returns runs on the window's thread when it is done, unless newer work was asked for
// meanwhile (then it is dropped). Destroying the task waits for work under way, which must be
// bounded (a file read through io, a picture drawn).
class BesideTask final : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<std::function<void()>()>;

    explicit BesideTask(const char* threadName, QObject* parent = nullptr);
    ~BesideTask() override;

    void run(Work work);
    // Work is under way or its result waits to be shown.
    bool busy() const { return !m_threads.empty(); }

signals:
    // The newest work's result has been shown.
    void done();

private:
    struct Run;
    const char* m_threadName;
    std::vector<QThread*> m_threads;
    unsigned m_newest = 0;
};

} // namespace txtmerge
