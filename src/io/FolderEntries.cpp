/*
 * Lists a folder's names in one pass over its directory stream, which is closed on return.
 */
#include "FolderEntries.h"

#include "base/Errors.h"

#include <cerrno>
#include <dirent.h>
#include <memory>

namespace txtmerge {

std::optional<QList<QByteArray>> FolderEntries(const QByteArray& folder, QString& reason)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(
        folder.isEmpty() ? nullptr : ::opendir(folder.constData()), &::closedir);
    if (!dir) {
        // An empty path opens nothing and so sets no errno.
        reason = SystemReason(folder.isEmpty() ? ENOENT : errno);
        return std::nullopt;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        // The bytes are copied, as the next readdir may overwrite the entry.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    return names;
}

} // namespace txtmerge
