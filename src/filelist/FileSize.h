#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

namespace txtmerge {

// The size in bytes of the file at path, a link followed to its target, from the directory entry
// without opening the file; -1 for a folder or when there is no such file.
qint64 QueryFileSize(const QString& path);
// The same for a path given as the system's bytes.
qint64 QueryFileSize(const QByteArray& path);

// The size in KiB with exactly two decimals, halves rounded away from zero, the locale's decimal
// separator, no grouping, then " KB": 1536 gives "1.50 KB" (or "1,50 KB"); -1 gives "0.00 KB".
QString FileSizeText(qint64 bytes, const QLocale& locale = QLocale::system());

// The last count characters of text; all of it when shorter or when count is negative.
QString RightChars(const QString& text, qsizetype count);

} // namespace txtmerge
