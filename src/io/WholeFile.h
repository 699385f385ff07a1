#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace txtmerge {

// Who chose a file: the user, by naming it, or the program, which looked for it by a name of its
// own beside the user's files (a cover.jpg), where anyone who may write to that folder could
// have put it.
enum class FileOrigin
{
    Named,
    Found
};

// The whole of a small file that the program takes at once (a cover, OpenCC's configuration and
// dictionaries, a rules file). It is opened the way inputs are (InputFile: without waiting,
// regular files only, the path as the system's bytes), and refused when it holds more than
// mostBytes, however it grew while it was read: a FIFO, a device, a link to /dev/zero or a
// huge file neither blocks the run nor fills the memory. A file the program found must be this
// user's or the system's (root's), and so must a link by that name: in a folder others may
// write to, what they put there is not the user's choice. Nothing when it cannot be had, with
// the reason in the system's words or as "Not a regular file", "Larger than 32 MiB", "Owned
// by another user".
std::optional<QByteArray> ReadWholeFile(const QByteArray& path, std::uint64_t mostBytes,
                                        QString& reason, FileOrigin origin = FileOrigin::Named);

// The same, throwing EFOpenError naming the file.
QByteArray ReadWholeFile(const QByteArray& path, std::uint64_t mostBytes,
                         FileOrigin origin = FileOrigin::Named);

} // namespace txtmerge
