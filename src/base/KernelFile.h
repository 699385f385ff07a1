#pragma once

#include <QByteArray>
#include <QString>

namespace txtmerge {

// The text of one of the kernel's own small files (under /proc and /sys): the limits, the
// settings and the figures the program sizes itself by. The file is opened without waiting and
// read only when it is a regular file, at most mostBytes of it, so that a path pointed elsewhere
// (a test's folder, a FIFO, a device) can neither block nor fill the memory. Empty when it
// cannot be read.
QByteArray ReadKernelFile(const QString& path, qsizetype mostBytes = qsizetype(1) << 16);

} // namespace txtmerge
