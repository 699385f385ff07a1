#pragma once

#include <QString>

namespace txtmerge {

struct FileReading;

// The tooltip of a row whose file a merge read: the encoding it was read in and, when some of
// its bytes formed no character, how many were replaced and what detection makes of the file.
QString FileReadingNote(const FileReading& reading);

} // namespace txtmerge
