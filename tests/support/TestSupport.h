#pragma once

#include <QByteArray>
#include <QString>

// Small helpers shared by the tests: real files on disk, read and written whole.
QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// Parses "61 0D 0A" into bytes.
QByteArray hexBytes(const char* spaced);
