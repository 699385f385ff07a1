/*
 * Turns path text into the bytes that system calls take, and splits such bytes at the last slash.
 * The text is first encoded directly. Folders are searched part by part only when that names
 * nothing, and a failed search falls back to the direct bytes.
 */
#include "NativePath.h"

#include <QFile>
#include <QStringList>

#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace txtmerge {

QByteArray NativePath(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray ExistingNativePath(const QString& path)
{
    const QByteArray direct = NativePath(path);
    struct stat status;
    if (path.isEmpty() || ::lstat(direct.constData(), &status) == 0)
        return direct;
    QByteArray found;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            found += '/';
        QByteArray part = NativePath(parts[i]);
        const QByteArray tried = found + part;
        // An empty part comes from a leading, doubled or trailing slash and needs no lookup: "/a"
        // splits into "" and "a", so found is "/" when "a" is tried.
        if (!part.isEmpty() && ::lstat(tried.constData(), &status) != 0) {
            std::unique_ptr<DIR, int (*)(DIR*)> dir(
                ::opendir(found.isEmpty() ? "." : found.constData()), &::closedir);
            if (!dir)
                return direct;
            bool matched = false;
            while (const dirent* entry = ::readdir(dir.get())) {
                const QByteArray name(entry->d_name);
                // The first entry that decodes to the same text wins, even if another would too.
                if (QFile::decodeName(name) == parts[i]) {
                    part = name;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return direct;
        }
        found += part;
    }
    return found;
}

bool IsUtf8Name(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

QByteArray NativeFileName(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray NativeFolder(const QByteArray& path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

} // namespace txtmerge
