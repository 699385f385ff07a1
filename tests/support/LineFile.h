#pragma once

#include <QString>

#include <functional>

namespace txtmerge {

class LineList;
class TextEncoding;

// Reading and writing a list of lines as a whole file, for the tests (see LineFile.cpp).

// Replaces the content of lines with the lines of the file, decoded with encoding. Only a regular
// file is read. Throws EFOpenError (the list is then unchanged) or EOutOfMemory.
void LoadFromFile(LineList& lines, const QString& fileName, const TextEncoding& encoding);
// Writes the encoding's preamble and every line followed by CR LF. The file is replaced only
// once it is complete: on any failure the previous file stays as it was. Throws
// EFCreateError or EWriteError.
// yield runs every few milliseconds while a long list is written.
void SaveToFile(const LineList& lines, const QString& fileName, const TextEncoding& encoding,
                const std::function<void()>& yield = {});

} // namespace txtmerge
