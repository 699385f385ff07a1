#pragma once

#include <QString>

namespace txtmerge {

// The text of --help, without the exit statuses: the usage, then each option of
// CommandLineOptionTable with its help wrapped beside it, lines of fewer than helpColumns
// columns (a Chinese character takes two).
QString CommandLineHelp(const QString& programName);
constexpr int helpColumns = 80;

// How many columns of a terminal text takes: two for each wide character, one for the rest.
int TerminalColumns(QStringView text);

} // namespace txtmerge
