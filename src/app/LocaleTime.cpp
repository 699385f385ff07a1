/*
 * Writes a time of day with the separator found in the locale's short time pattern.
 */
#include "LocaleTime.h"

#include <QRegularExpression>

namespace txtmerge {

namespace {

// The characters between the hours and the minutes in the locale's short time format.
QString timeSeparator(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype at = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    if (at < 0)
        return QStringLiteral(":");
    // In "HH:mm" this stops at 2 and the m is found at 3, leaving ":" between them.
    while (at < format.size() && (format[at] == u'h' || format[at] == u'H'))
        ++at;
    const qsizetype end = format.indexOf(u'm', at);
    if (end <= at)
        return QStringLiteral(":");
    QString separator = format.mid(at, end - at);
    // Quotes mark literal text in a pattern: "H'h'mm" yields "'h'" and so "h".
    separator.remove(u'\'');
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

// Pads with a zero on the left: 7 becomes "07".
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace

QString TimeText(const QTime& time, const QLocale& locale)
{
    const QString separator = timeSeparator(locale);
    return twoDigits(time.hour()) + separator + twoDigits(time.minute()) + separator +
           twoDigits(time.second());
}

} // namespace txtmerge
