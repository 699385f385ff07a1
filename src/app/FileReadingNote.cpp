#include "FileReadingNote.h"

#include "merge/MergeControl.h"
#include "text/CodePageEncodings.h"

namespace txtmerge {

QString FileReadingNote(const FileReading& reading)
{
    QString note = QStringLiteral("编码: ") + CodePageEncodingName(*reading.encoding);
    if (reading.undecodableBytes == 0)
        return note;
    note += QStringLiteral("\n%1 个字节无法以此编码解码，已替换为 \uFFFD")
                .arg(reading.undecodableBytes);
    if (reading.suggested)
        note += QStringLiteral("\n检测到的编码: ") + CodePageEncodingName(*reading.suggested);
    return note;
}

} // namespace txtmerge
