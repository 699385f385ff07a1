#pragma once

// A book's entries read back with minizip's reader, for tests that link it
// (PkgConfig::MINIZIP).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unzip.h>

namespace txtmerge {

// The bytes of the archive's current entry; empty when it cannot be read.
inline QByteArray currentEntry(unzFile zip)
{
    QByteArray bytes;
    if (unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[1 << 14];
        for (int got; (got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, got);
        unzCloseCurrentFile(zip);
    }
    return bytes;
}

// The entry's bytes, read from the archive at the path (its bytes); empty when it is not there.
inline QByteArray entryOf(const QByteArray& archive, const char* name)
{
    unzFile zip = unzOpen64(archive.constData());
    if (!zip)
        return {};
    const QByteArray bytes =
        unzLocateFile(zip, name, 1) == UNZ_OK ? currentEntry(zip) : QByteArray();
    unzClose(zip);
    return bytes;
}

inline QByteArray entryOf(const QString& archive, const char* name)
{
    return entryOf(QFile::encodeName(archive), name);
}

} // namespace txtmerge
