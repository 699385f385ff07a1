// Times the long list operations of the window: clearing a long list, taking in a drop of many
// names, and listing a folder of many files (the folder add, natural sort included), with the
// longest time the window went without handling its events meanwhile. Runs on the offscreen
// platform with the window shown; prints the median of a few runs in milliseconds. Optional
// arguments: the number of rows to clear, of names to drop and of files in the folder.

#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileListPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace txtmerge;

namespace {

constexpr int runs = 5;

// Runs prepare (untimed) then work (timed) a few times and returns the median in milliseconds.
double medianMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Writes a small file at each path; false when one cannot be written.
bool writeFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("line\r\n") != 6)
            return false;
    }
    return true;
}

// The longest gap between two runs of a zero timer while it lives: how long the window would
// have left a click or a repaint waiting.
class GapWatch
{
public:
    GapWatch()
    {
        m_sinceLast.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, double(m_sinceLast.nsecsElapsed()) / 1e6);
            m_sinceLast.start();
        });
        m_timer.start(0);
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    double m_longest = 0;
};

// Fills the list as a drop of that many files in one folder would.
void fillList(FileGridModel& grid, int rows)
{
    grid.SetRowCount(1);
    grid.SetRowCount(rows + 1);
    const QString folder = QStringLiteral("/home/user/文档/合并/");
    for (int row = 1; row <= rows; ++row) {
        grid.SetCells(0, row, QString::number(row));
        grid.SetCells(1, row, QStringLiteral("file-%1.txt").arg(row));
        grid.SetCells(2, row, QStringLiteral("1.50 KB"));
        grid.SetCells(3, row, folder);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const int clearedRows = args.size() > 1 ? args[1].toInt() : 100000;
    const int droppedNames = args.size() > 2 ? args[2].toInt() : 10000;
    const int folderFiles = args.size() > 3 ? args[3].toInt() : 10000;
    if (clearedRows < 0 || droppedNames < 0 || folderFiles < 0)
        return 2;

    TfrmMain window;
    window.show();
    QApplication::processEvents();
    FileGridModel& grid = *window.grid();

    const double clearMs =
        medianMs([&] { fillList(grid, clearedRows); }, [&] { window.fileList()->miCleanClick(); });
    if (grid.RowCount() != 1)
        return 1;

    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < droppedNames; ++i)
        paths << dir.filePath(QStringLiteral("名字 %1.txt").arg(i, 5, 10, QLatin1Char('0')));
    if (!writeFiles(paths))
        return 1;
    const double dropMs =
        medianMs([&] { grid.SetRowCount(1); }, [&] { window.fileList()->WMDropFiles(paths); });
    if (grid.RowCount() != droppedNames + 1)
        return 1;

    // Chapter names whose numbers only a natural sort puts in order, beside files it leaves out.
    QTemporaryDir folder;
    QStringList chapters;
    for (int i = folderFiles; i >= 1; --i)
        chapters << folder.filePath(QStringLiteral("第%1章 part.txt").arg(i));
    if (!writeFiles(chapters + QStringList{folder.filePath(QStringLiteral("cover.jpg")),
                                           folder.filePath(QStringLiteral(".hidden.txt"))}))
        return 1;
    double folderGapMs = 0;
    const double folderMs = medianMs([&] { grid.SetRowCount(1); }, [&] {
        GapWatch gaps;
        window.fileList()->AddFolder(folder.path());
        folderGapMs = std::max(folderGapMs, gaps.longestMs());
    });
    const QString lastName = QStringLiteral("第%1章 part.txt").arg(folderFiles);
    if (grid.RowCount() != folderFiles + 1 || (folderFiles > 0 && grid.Cells(1, folderFiles) != lastName))
        return 1;

    std::printf("platform %s, median of %d runs\n", qPrintable(QApplication::platformName()), runs);
    std::printf("clear %d rows (miCleanClick):        %8.1f ms\n", clearedRows, clearMs);
    std::printf("list %d dropped names (WMDropFiles): %8.1f ms\n", droppedNames, dropMs);
    std::printf("add a folder of %d files (AddFolder): %8.1f ms, longest wait for events %.1f ms "
                "(goal: under 500 ms)\n",
                folderFiles, folderMs, folderGapMs);
    return 0;
}
