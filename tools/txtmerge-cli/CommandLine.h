#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace txtmerge {

// The whole command line: parses the arguments (the program's name first), runs the merge and
// returns the exit status. Help and the version go to standard output, every message to standard
// error. Needs a QCoreApplication. nativeArguments are the same arguments as the system gave
// them (argv): the FILEs are read by those bytes, so that a name that is not UTF-8 still
// reaches its file. Without them the FILEs are the texts' UTF-8 bytes.
int RunCommandLine(const QStringList& arguments, const QList<QByteArray>& nativeArguments = {});

} // namespace txtmerge
