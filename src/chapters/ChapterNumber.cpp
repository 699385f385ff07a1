/*
 * Writes a chapter number in decimal, after its volume and a dot if it has one.
 */
#include "ChapterNumber.h"

namespace txtmerge {

QString ChapterNumber::text() const
{
    const QString number = QString::number(chapter);
    return hasVolume ? QString::number(volume) + u'.' + number : number;
}

} // namespace txtmerge
