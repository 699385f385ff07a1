/*
 * Builds a row's tooltip line by line from one file's reading: the encoding first, then a line for
 * each kind of loss the merge counted.
 */
#include "FileReadingNote.h"

#include "merge/MergeControl.h"
#include "encoding/CodePageEncodings.h"

#include <QCoreApplication>

namespace txtmerge {

QString FileReadingNote(const FileReading& reading)
{
    // The encoding is dereferenced untested, so pass only the reading of a file that was read; one
    // that was not has no encoding.
    QString note = QCoreApplication::translate("FileReadingNote", "编码: %1")
                       .arg(CodePageEncodingName(*reading.encoding));
    if (reading.undecodableBytes != 0) {
        note += u'\n' + QCoreApplication::translate("FileReadingNote",
                                                    "%1 个字节无法以此编码解码，已替换为 �")
                             .arg(reading.undecodableBytes);
        // A null suggestion adds no line, and one without undecodable bytes is not told.
        if (reading.suggested)
            note += u'\n' + QCoreApplication::translate("FileReadingNote", "检测到的编码: %1")
                                 .arg(CodePageEncodingName(*reading.suggested));
    }
    // A conversion can make characters the output's code page has no bytes for.
    if (reading.unencodableCharacters != 0)
        note += u'\n' + QCoreApplication::translate("FileReadingNote",
                                                    "%1 个字符无法以输出编码保存，已写为 ?")
                             .arg(reading.unencodableCharacters);
    return note;
}

} // namespace txtmerge
