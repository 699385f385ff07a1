// txtmerge-cli: the merge of the window, without the window.

#include "CommandLine.h"

#include <QGuiApplication>

#include <csignal>
#include <memory>

namespace {

// The platform's own chatter while it starts (a session type it ignores, a runtime folder it
// lacks) is no concern of a command-line run, whose standard error is the user's.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char* argv[])
{
    // A reader of standard output that goes away (| head) ends the run quietly, as for cat, even
    // when the parent left SIGPIPE ignored (some process launchers do).
    std::signal(SIGPIPE, SIG_DFL);
    // The arguments as the system gave them, taken before Qt sees any: a name that is not UTF-8
    // keeps its bytes, and none is taken for one of Qt's own options (-platform, --title).
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    // A book's cover is drawn with Qt's painter and fonts, which need a QGuiApplication: on the
    // offscreen platform, which needs no display, whatever the session (named in the
    // environment, which also keeps Qt from looking for a Wayland socket), and without the
    // desktop's platform theme. A text needs no more than a QCoreApplication.
    int qtArgc = 1;
    char program[] = "txtmerge-cli";
    char* qtArgv[] = {program, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (txtmerge::CommandLineMakesBook(arguments)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("QT_QPA_PLATFORMTHEME");
        const QtMessageHandler previous = qInstallMessageHandler(quiet);
        app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
        qInstallMessageHandler(previous);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("txtmerge-cli"));
    return txtmerge::RunCommandLine(arguments);
}
