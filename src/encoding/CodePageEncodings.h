#pragma once

#include "TextEncoding.h"

#include <QString>
#include <QStringList>

namespace txtmerge {

// The shared encoding for a Windows code page number: 65001, 1200 and 1201 give the list's
// UTF-8 and UTF-16 encodings; 936, 54936 (GB18030), 950, 932, 51932 (EUC-JP), 949, 1250 to 1258
// and 20866 (KOI8-R) an encoding of their own, the same object for every caller. Throws
// EEncodingError for any other number, or when the system has no table.
const TextEncoding& CodePageEncoding(int codePage);

// How an encoding is named to the user: "UTF-8", "GBK", "Shift_JIS", "windows-1251", ...
QString CodePageEncodingName(const TextEncoding& encoding);

// The code pages that have an encoding of their own, by those names, as a user may give them:
// GBK, GB18030, Big5, Shift_JIS, EUC-JP, EUC-KR, KOI8-R, windows-1250 to windows-1258.
QStringList CodePageNames();

// The code page of a name of CodePageNames() in any letter case ("gbk", "SHIFT_JIS"); 0 for any
// other text.
int CodePageNamed(QStringView name);

} // namespace txtmerge
