/*
 * Raises a to z to capitals in the last four units or bytes and compares; a shorter name stays
 * whole and matches neither ending.
 */
#include "ListedType.h"

namespace txtmerge {

bool IsListedType(const QString& fileName)
{
    QString key = fileName.right(4);
    for (QChar& c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return key == QLatin1String(".TXT") || key == QLatin1String(".RTF");
}

bool IsListedType(const QByteArray& fileName)
{
    const QByteArray key = fileName.right(4).toUpper();
    return key == ".TXT" || key == ".RTF";
}

} // namespace txtmerge
