#pragma once

#include <QByteArray>

namespace txtmerge {

// Where a run keeps what it must hold on a disk for a while with no output folder to put it
// beside: the folder the user names for temporary files ($TMPDIR), else /var/tmp, where
// long-lived ones go (not a /tmp that may live in memory).
QByteArray TemporaryFolder();

// A file with no name in folder, open for reading and writing: nobody else can read, name,
// replace or block it, and it is gone when its descriptor is closed. Where the file system has
// no unnamed files, a name nobody can guess is taken exclusively with mode 0600 and unlinked at
// once. Throws EFCreateError naming the folder, with the system's reason.
int OpenPrivateTemporary(const QByteArray& folder);

} // namespace txtmerge
