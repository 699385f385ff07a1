#pragma once

#include <QByteArray>

namespace txtmerge {

class TextEncoding;

// Whether two files hold the same text as lines (see ChapterFileFacts), each read in its
// encoding. Reads both side by side, a piece at a time, and stops at the first difference.
// Throws EFOpenError.
bool SameDecodedText(const QByteArray& first, const TextEncoding& firstEncoding,
                     const QByteArray& second, const TextEncoding& secondEncoding);

} // namespace txtmerge
