#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace txtmerge {

// A path as the system's bytes. Linux names are bytes in no particular encoding: a name made on
// Windows in GBK, Shift_JIS or Latin-1 is not UTF-8, and turning it into text and back gives
// other bytes that name no file. Such paths stay bytes all the way to the call that opens them.

// The bytes of a path given as text (UTF-8 here).
QByteArray NativePath(const QString& path);
// Whether bytes are valid UTF-8, so that text made of them turns back into the same bytes.
bool IsUtf8Name(QByteArrayView bytes);
// The bytes of an existing file or folder chosen by its text, as a file dialog gives it. A name
// that is not UTF-8 has lost bytes in the text; each such part of the path is found again as
// the entry of its folder that reads as it. The text's own bytes when nothing is found.
QByteArray ExistingNativePath(const QString& path);
// Everything after the last "/": the file name. The whole path when it holds none.
QByteArray NativeFileName(const QByteArray& path);
// Everything up to and including the last "/": the folder. Empty when the path holds none.
QByteArray NativeFolder(const QByteArray& path);

} // namespace txtmerge
