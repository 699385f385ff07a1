#pragma once

#include <QByteArray>

namespace txtmerge {

class TextEncoding;

// The encoding of a file's text (see DetectEncoding), judged from its first 64 KiB, or from up to
// 1 MiB when those leave it open. ansiCodePage wins close calls; 0 for the locale's.
// Throws EFOpenError.
const TextEncoding& DetectFileEncoding(const QByteArray& path, int ansiCodePage = 0);

} // namespace txtmerge
