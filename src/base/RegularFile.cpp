/*
 * Asks stat for the file type, the text overload encoding its path first; a failed stat counts as
 * not regular.
 */
#include "RegularFile.h"

#include <QFile>

#include <sys/stat.h>

namespace txtmerge {

bool IsRegularFile(const QString& path)
{
    return IsRegularFile(QFile::encodeName(path));
}

bool IsRegularFile(const QByteArray& path)
{
    if (path.isEmpty())
        return false;
    struct stat status;
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace txtmerge
