#pragma once

#include "filelist/FileListPanel.h"

#include <QApplication>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace txtmerge {

class TfrmMain;

// A program folder of its own for a window under test, with or without its Data folder, so the
// settings file starts from a known state. Restores the real program folder when destroyed.
class WindowFixture
{
public:
    explicit WindowFixture(bool withDataFolder = true, const QByteArray& config = {});
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    QString programFolder() const { return m_folder.path(); }
    QString configPath() const;
    // The settings file's text, or a null string when there is none.
    QString config() const;
    // A scratch folder for input and output files.
    QString filePath(const QString& name) const { return m_files.filePath(name); }

private:
    QTemporaryDir m_folder;
    QTemporaryDir m_files;
};

// A control of the window found by its object name, as assistive technology finds it.
template <class T> T* control(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("the window has no control named %s", name);
    return found;
}

// Presses the merge button and waits until the merge it started, if any, has ended and its outcome
// has been shown; false when it did not end in time.
bool mergeAndWait(TfrmMain& window, int timeoutMs = 60000);

// Runs a program (xdotool, say) to its end while this process keeps handling its events, so that
// what it does to the window arrives; false when it failed or took more than 30 s.
bool runWhileHandlingEvents(const QString& program, const QStringList& arguments);

// Moves the pointer through the X server (xdotool) and waits until it is there.
bool movePointer(const QPoint& to);

// Runs act and, as soon as a modal Dialog shows, hands it to answer, which must close it. Polls
// rather than waits for the dialog: act may yield to the event loop before it comes up. False
// when no such dialog showed.
template <class Dialog, class Answer>
bool whileModal(const std::function<void()>& act, Answer answer)
{
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        answered = true;
        answer(dialog);
    });
    poll.start();
    act();
    return QTest::qWaitFor([&answered] { return answered; });
}

// Shows the window and waits until it is exposed.
bool showWindow(TfrmMain& window);
// Lists files in the window as a drop would.
void dropFiles(TfrmMain& window, const QStringList& paths);
// The texts of one grid column, data rows top first.
QStringList gridColumn(const TfrmMain& window, int column);

} // namespace txtmerge
