#include "FileReadingNote.h"

#include "merge/MergeControl.h"
#include "encoding/CodePageEncodings.h"

#include <QCoreApplication>

namespace txtmerge {

QString FileReadingNote(const FileReading& reading)
{
    QString note = QCoreApplication::translate("FileReadingNote", "编码: %1")
                       .arg(CodePageEncodingName(*reading.encoding));
    if (reading.undecodableBytes == 0)
        return note;
    note += u'\n' + QCoreApplication::translate("FileReadingNote",
                                                "%1 个字节无法以此编码解码，已替换为 �")
                         .arg(reading.undecodableBytes);
    if (reading.suggested)
        note += u'\n' + QCoreApplication::translate("FileReadingNote", "检测到的编码: %1")
                             .arg(CodePageEncodingName(*reading.suggested));
    return note;
}

} // namespace txtmerge
