#pragma once

#include <QByteArray>
#include <QString>

namespace txtmerge {

// True when path names a regular file, a link being followed to its target. A FIFO, socket or
// device is not one: reading it could block forever or never end.
bool IsRegularFile(const QString& path);
// The same for a path given as the system's bytes.
bool IsRegularFile(const QByteArray& path);

} // namespace txtmerge
