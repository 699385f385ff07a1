// A second copy of the program, as far as the settings file goes, for tests that need two
// processes. "write FILE PREFIX COUNT": writes keys PREFIX0.. with their numbers as values, one
// write each; exits 1 at the first that fails. "hold FILE": takes the lock a write takes, prints
// "held" and waits to be killed.

#include "settings/IniHelper.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QThread>

#include <cstdio>

using namespace txtmerge;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == "write") {
        const int count = args[4].toInt();
        for (int i = 0; i < count; ++i)
            if (!WriteIniInteger("Main", args[3] + QString::number(i), i, args[2]))
                return 1;
        return 0;
    }
    if (args.size() == 3 && args[1] == "hold") {
        QLockFile lock(args[2] + ".lock");
        if (!lock.tryLock(0))
            return 1;
        std::printf("held\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    return 2;
}
