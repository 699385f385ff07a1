/*
 * Points the program at a temporary folder for the length of a test and drives a real window from
 * outside: merging, moving the pointer, dropping files, reading the grid. The folder is handed
 * over through one setting that the destructor clears, so fixtures alive together would overwrite
 * each other's. The waiting helpers keep handling events, since the window they wait for runs in
 * this same process.
 */
#include "WindowFixture.h"

#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "settings/IniHelper.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace txtmerge {

WindowFixture::WindowFixture(bool withDataFolder, const QByteArray& config)
{
    if (withDataFolder) {
        QDir(m_folder.path()).mkdir(QStringLiteral("Data"));
        // A null array, the default, leaves Config.ini absent, while an empty but non-null one
        // creates an empty file.
        if (!config.isNull())
            writeBytes(configPath(), config);
    }
    SetProgramFolderForTests(m_folder.path());
}

WindowFixture::~WindowFixture()
{
    SetProgramFolderForTests(QString());
}

QString WindowFixture::configPath() const
{
    return m_folder.filePath(QStringLiteral("Data/Config.ini"));
}

QString WindowFixture::config() const
{
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool mergeAndWait(TfrmMain& window, int timeoutMs)
{
    window.btnMergeClick();
    return QTest::qWaitFor([&window] { return !window.isMerging(); }, timeoutMs);
}

bool runWhileHandlingEvents(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    const QDeadlineTimer deadline(30'000);
    // Each turn blocks for at most 10 ms and then handles events. The state is asked first because
    // waitForFinished also returns false for a process that has already ended.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(10)) {
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        QCoreApplication::processEvents();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// xdotool's --sync waits for the pointer to move, so no move is asked for when it is there.
bool movePointer(const QPoint& to)
{
    return QCursor::pos() == to ||
           runWhileHandlingEvents(QStringLiteral("xdotool"),
                                  {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                   QString::number(to.x()), QString::number(to.y())});
}

bool showWindow(TfrmMain& window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

void dropFiles(TfrmMain& window, const QStringList& paths)
{
    window.fileList()->WMDropFiles(paths);
}

QStringList gridColumn(const TfrmMain& window, int column)
{
    QStringList texts;
    // Row 0 is left out as the header; a grid without data rows gives an empty list.
    for (int row = 1; row < window.grid()->RowCount(); ++row)
        texts << window.grid()->Cells(column, row);
    return texts;
}

} // namespace txtmerge
