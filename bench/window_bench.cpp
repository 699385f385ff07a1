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
#include <QEventLoop>
#include <QFile>
#include <QProgressBar>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace txtmerge;

namespace {

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1 << 20)
                             : 0;
}

} // namespace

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
    const double residentBefore = residentMiB();
    auto* progress = control<QProgressBar>(window, "pbMerge");
    int progressUpdates = 0;
    QObject::connect(progress, &QProgressBar::valueChanged, [&] { ++progressUpdates; });
    QEventLoop untilEnded;
    QObject::connect(&window, &TfrmMain::mergeEnded, &untilEnded, &QEventLoop::quit);
    QElapsedTimer merging;
    merging.start();
    window.btnMergeClick();
    untilEnded.exec();
    const double mergeSeconds = merging.nsecsElapsed() / 1e9;
    // From the last tick to the end: the report of the outcome.
    const double tail = sinceTick.nsecsElapsed() / 1e6;
    user.stop();
    if (gaps.empty())
        gaps.push_back(0);
    const QString outcome = control<QLabel>(window, "lblMsg")->text();
    app.processEvents();
    const double residentAfter = residentMiB();

    // A second run, cancelled once it is well under way, as Esc would.
    QObject::disconnect(progress, nullptr, nullptr, nullptr);
    window.btnMergeClick();
    QElapsedTimer waiting;
    waiting.start();
    while (progress->value() < progress->maximum() / 3 && waiting.elapsed() < 10000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 10);
    const int cancelPercent = progress->value() * 100 / std::max(progress->maximum(), 1);
    // A small input may be merged before it can be cancelled; then there is nothing to time.
    const bool cancellable = window.isMerging();
    QElapsedTimer cancelling;
    cancelling.start();
    window.cancelMerge();
    if (window.isMerging())
        untilEnded.exec();
    const double cancelMs = cancelling.nsecsElapsed() / 1e6;
    const QString cancelOutcome = control<QLabel>(window, "lblMsg")->text();

    std::sort(gaps.begin(), gaps.end());
    const double longest = gaps.back() / 1e6;
    const double p99 = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)] / 1e6;
    std::printf("files listed: %lld in %.3f s\n", static_cast<long long>(arguments.size() - 1),
                listSeconds);
    std::printf("window merge: %.3f s; %s\n", mergeSeconds, qPrintable(outcome));
    std::printf("events handled during the merge: %zu; longest gap %.1f ms; 99th percentile "
                "%.1f ms; from the last event to the end %.1f ms\n",
                gaps.size(), longest, p99, tail);
    std::printf("progress updates: %d in %.3f s, %.1f a second\n", progressUpdates, mergeSeconds,
                progressUpdates / std::max(mergeSeconds, 1e-9));
    if (cancellable)
        std::printf("cancel at %d%%: back to idle in %.1f ms; %s\n", cancelPercent, cancelMs,
                    qPrintable(cancelOutcome));
    else
        std::printf("cancel: the merge had ended before it could be cancelled\n");
    std::printf("resident memory: %.1f MiB before the merge, %.1f MiB after (%+.1f)\n",
                residentBefore, residentAfter, residentAfter - residentBefore);
    const bool cancelled = !cancellable || cancelOutcome.contains(QStringLiteral("合并已取消"));
    return outcome.contains(QStringLiteral("合并成功")) && cancelled ? 0 : 1;
}
