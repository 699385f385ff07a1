#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace txtmerge {

// The time as hh:mm:ss on the 24-hour clock, two digits each, joined by the locale's time
// separator (a colon on most locales).
QString TimeText(const QTime& time, const QLocale& locale = QLocale::system());

} // namespace txtmerge
