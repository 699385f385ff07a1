#pragma once

#include <QString>

namespace txtmerge {

// True when path names a regular file, a link being followed to its target. A FIFO, socket or
// device is not one: reading it could block forever or never end.
bool IsRegularFile(const QString& path);

} // namespace txtmerge
