// Times the two long list operations of the window: clearing a long list, and taking in a drop
// of many names. Runs on the offscreen platform with the window shown; prints the median of a
// few runs in milliseconds. Optional arguments: the number of rows to clear and of names to drop.

#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileListPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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
    if (clearedRows < 0 || droppedNames < 0)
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
    for (int i = 0; i < droppedNames; ++i) {
        paths << dir.filePath(QStringLiteral("名字 %1.txt").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(paths.last());
        if (!file.open(QIODevice::WriteOnly) || file.write("line\r\n") != 6)
            return 1;
    }
    const double dropMs =
        medianMs([&] { grid.SetRowCount(1); }, [&] { window.fileList()->WMDropFiles(paths); });
    if (grid.RowCount() != droppedNames + 1)
        return 1;

    std::printf("platform %s, median of %d runs\n", qPrintable(QApplication::platformName()), runs);
    std::printf("clear %d rows (miCleanClick):        %8.1f ms\n", clearedRows, clearMs);
    std::printf("list %d dropped names (WMDropFiles): %8.1f ms\n", droppedNames, dropMs);
    return 0;
}
