#pragma once

#include <QByteArray>
#include <QList>

namespace txtmerge {

// The whole command line: parses the arguments as the system gave them (argv, the program's name
// first; see ParseCommandLine), runs the merge and returns the exit status. Help and the version
// go to standard output, every message to standard error, both through CommandLineStream. Needs
// a QCoreApplication.
int RunCommandLine(const QList<QByteArray>& arguments);

// Whether the arguments ask for a book, whose cover is drawn with Qt's painter: the program then
// needs a QGuiApplication rather than a QCoreApplication. Reads no file.
bool CommandLineMakesBook(const QList<QByteArray>& arguments);

} // namespace txtmerge
