#pragma once

#include <QByteArray>

namespace txtmerge {

// The temporary files and spill folders a merge makes beside its output are named
// ".<target>.txtmerge-XXXXXX" and ".<target>.txtmerge-spill-XXXXXX", and the merge holds a lock
// (flock) on each for as long as it lives. A run killed outright leaves them behind unlocked;
// the next merge into that folder removes them, and never those of a merge still running.
namespace temporaries {

// Takes the lock on an open temporary file or folder; false when it cannot be had.
bool lock(int fd);

// Opens path and takes its lock, returning the descriptor that holds it (close it to let go),
// or -1 with errno set.
int openLocked(const QByteArray& path, bool folder);

// Removes from folder (ending in '/') the temporary files and spill folders of this program
// whose lock nobody holds and that are older than a few seconds (a merge that is starting may
// not have taken its lock yet). Failures are ignored: the files stay.
void removeStale(const QByteArray& folder);

// A spill folder, owned from the moment it exists: made by mkdtemp from pattern (ending in
// XXXXXX) and locked at once; when the object goes, its plain files, the folder and the lock go
// too, whatever happened. Throws EFCreateError, naming the folder and the system's reason, with
// nothing left behind.
class LockedFolder
{
public:
    explicit LockedFolder(QByteArray pattern);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path;
    int m_lockFd = -1;
};

} // namespace temporaries

} // namespace txtmerge
