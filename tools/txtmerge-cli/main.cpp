// txtmerge-cli: the merge of the window, without the window.

#include "CommandLine.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("txtmerge-cli"));
    return txtmerge::RunCommandLine(QCoreApplication::arguments());
}
