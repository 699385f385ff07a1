#include "NativePath.h"

#include <QFile>

namespace txtmerge {

QByteArray NativePath(const QString& path)
{
    return QFile::encodeName(path);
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
