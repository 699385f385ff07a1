#pragma once

#include <QByteArrayView>
#include <QString>

namespace txtmerge {

// The text shown for a file name or folder given as the system's bytes, and written as its
// file-name line: UTF-8 as it is; else, when the user's "ANSI" code page reads every byte (a
// GBK name under a Chinese locale, a windows-1252 "Größe" under a Western one), that reading,
// unless it is a single-byte code page whose reading makes no words of the name (a GBK name
// read as "µÚ3ÕÂ"); then the code page detection finds in the name, or the first of GBK, Big5,
// Shift_JIS and EUC-KR, that reads every byte (a GBK name under C.UTF-8); else the locale's
// reading; else UTF-8 with U+FFFD for the bytes that are no character. Only for showing: the
// bytes themselves reach the file.
QString FileNameText(QByteArrayView bytes);

} // namespace txtmerge
