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
    QList<QByteArray> native;
    for (int i = 0; i < argc; ++i)
        native << QByteArray(argv[i]);
    return txtmerge::RunCommandLine(QCoreApplication::arguments(), native);
}
