// How the window behaves while it merges: lists the given files as a drop would, runs the
// window's merge (all three options on, "UTF-8") offscreen, and reports the total time and the
// longest gap between two events the window handled meanwhile. A 5 ms timer stands for the user:
// each gap between its ticks is time in which the window could not have answered.
//
//   bench_window OUTPUT_FOLDER FILE...

#include "app/TfrmMain.h"
#include "settings/IniHelper.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace txtmerge;

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_window OUTPUT_FOLDER FILE...\n");
        return 2;
    }
    QTemporaryDir programFolder; // no Data folder: the benchmark stores no settings
    SetProgramFolderForTests(programFolder.path());

    TfrmMain window;
    window.show();
    app.processEvents();
    control<QCheckBox>(window, "chkAddFileName")->setChecked(true);
    control<QCheckBox>(window, "chkAddBlankLine")->setChecked(true);
    control<QCheckBox>(window, "chkDeleteRepeat")->setChecked(true);
    control<QComboBox>(window, "chkEncode")->setCurrentIndex(4);
    control<QLineEdit>(window, "edtOutputFolder")->setText(arguments.first());
    control<QLineEdit>(window, "edtOutputName")->setText(QStringLiteral("window-merge"));

    QElapsedTimer listing;
    listing.start();
    window.fileList()->WMDropFiles(arguments.mid(1));
    const double listSeconds = listing.nsecsElapsed() / 1e9;

    std::vector<qint64> gaps;
    QElapsedTimer sinceTick;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        gaps.push_back(sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    sinceTick.start();
    user.start();
    QElapsedTimer merging;
    merging.start();
    window.btnMergeClick();
    const double mergeSeconds = merging.nsecsElapsed() / 1e9;
    // From the last tick to the end: the save's last block and the flush of the file to disk,
    // which the system does in one call.
    const double tail = sinceTick.nsecsElapsed() / 1e6;
    user.stop();
    if (gaps.empty())
        gaps.push_back(0);

    std::sort(gaps.begin(), gaps.end());
    const double longest = gaps.back() / 1e6;
    const double p99 = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)] / 1e6;
    std::printf("files listed: %lld in %.3f s\n", static_cast<long long>(arguments.size() - 1),
                listSeconds);
    std::printf("window merge: %.3f s; %s\n", mergeSeconds,
                qPrintable(control<QLabel>(window, "lblMsg")->text()));
    std::printf("events handled during the merge: %zu; longest gap %.1f ms; 99th percentile "
                "%.1f ms; from the last event to the end (final flush to disk) %.1f ms\n",
                gaps.size(), longest, p99, tail);
    return control<QLabel>(window, "lblMsg")->text().contains(QStringLiteral("合并成功")) ? 0 : 1;
}
