#pragma once

#include <QString>

namespace txtmerge {

// Whether the list takes a file of this name: its last four characters are ".txt" or ".rtf",
// with a to z in either case. Other letters are compared as they are.
bool IsListedType(const QString& fileName);

} // namespace txtmerge
