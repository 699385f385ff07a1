#pragma once

#include <QStringList>

namespace txtmerge {

// The whole command line: parses the arguments (the program's name first), runs the merge and
// returns the exit status. Help and the version go to standard output, every message to standard
// error. Needs a QCoreApplication.
int RunCommandLine(const QStringList& arguments);

} // namespace txtmerge
