// txtmerge-cli: the merge of the window, without the window.

#include "CommandLine.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    // A reader of standard output that goes away (| head) ends the run quietly, as for cat, even
    // when the parent left SIGPIPE ignored (some process launchers do).
    std::signal(SIGPIPE, SIG_DFL);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("txtmerge-cli"));
    // The arguments as the system gave them: a name that is not UTF-8 keeps its bytes.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return txtmerge::RunCommandLine(arguments);
}
