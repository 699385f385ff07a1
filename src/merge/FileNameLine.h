#pragma once

#include <QString>

namespace txtmerge {

// The line put before a file's lines: its name with A to Z lowered, then the first ".txt"
// removed, then the first ".rtf" removed, wherever they stand in the name.
QString FileNameLine(const QString& fileName);

// The output file: folder, one separator, name, extension, each untrimmed. The separator goes in
// even when the folder already ends with one.
QString OutputFilePath(const QString& folder, const QString& name, const QString& extension);

} // namespace txtmerge
