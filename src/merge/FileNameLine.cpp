/*
 * Builds the heading line of a file and the path of the output by string work alone, without
 * looking at the disk.
 */
#include "FileNameLine.h"

namespace txtmerge {

QString FileNameLine(const QString& fileName)
{
    QString line = fileName;
    for (QChar& c : line)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    // One removal per extension: "A.TXT.txt" becomes "a.txt".
    for (const QString& extension : {QStringLiteral(".txt"), QStringLiteral(".rtf")})
        if (qsizetype at = line.indexOf(extension); at >= 0)
            line.remove(at, extension.size());
    return line;
}

QString OutputFilePath(const QString& folder, const QString& name, const QString& extension)
{
    return folder + QLatin1Char('/') + name + extension;
}

} // namespace txtmerge
