#pragma once

#include <QByteArray>
#include <QString>

namespace txtmerge {

// Whether the list takes a file of this name: its last four characters are ".txt" or ".rtf",
// with a to z in either case. Other letters are compared as they are.
bool IsListedType(const QString& fileName);
// The same for a name given as the system's bytes. ".txt" and ".rtf" are the same ASCII bytes in
// every encoding a name may be in, and the last four bytes are those four characters exactly
// when the last four characters are.
bool IsListedType(const QByteArray& fileName);

} // namespace txtmerge
