// Times the settings file's lock against a second copy of the program: a write that finds the
// lock of a killed copy takes it over at once (goal: under 2 s), and one that finds a live copy
// holding it gives up after a bounded wait (goal: 4 to 20 s), leaving the file as it was.
//   bench_inilock HOLDER
// HOLDER is the tests' second copy (build/tests/ini_writer): "HOLDER hold FILE" takes the lock,
// prints "held" and waits.

#include "settings/IniHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

using namespace txtmerge;

namespace {

bool startHolder(QProcess& holder, const QString& program, const QString& file)
{
    holder.start(program, {"hold", file});
    return holder.waitForReadyRead(30'000) && holder.readAll() == "held\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_inilock HOLDER\n");
        return 2;
    }
    const QString& holder = args[1];
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Config.ini"));
    QElapsedTimer clock;
    int failures = 0;

    QProcess killed;
    if (!startHolder(killed, holder, file))
        return 2;
    ::kill(pid_t(killed.processId()), SIGKILL);
    killed.waitForFinished(30'000);
    clock.start();
    const bool takenOver = WriteIniString("Main", "Key", "value", file);
    const qint64 takeOver = clock.elapsed();
    const bool takeOverMet = takenOver && takeOver < 2000;
    failures += !takenOver;
    std::printf("settings lock of a killed copy taken over in %6lld ms  (goal < 2000)  %s\n",
                static_cast<long long>(takeOver), takeOverMet ? "met" : "missed");

    QProcess live;
    if (!startHolder(live, holder, file))
        return 2;
    clock.restart();
    const bool written = WriteIniString("Main", "Key", "new", file);
    const qint64 waited = clock.elapsed();
    live.kill();
    live.waitForFinished(30'000);
    failures += written;
    const bool waitMet = !written && waited >= 4000 && waited < 20'000;
    std::printf("write refused after a live copy held the lock %6lld ms  (goal 4000 to 20000)  %s\n",
                static_cast<long long>(waited), waitMet ? "met" : "missed");
    return failures ? 1 : 0;
}
