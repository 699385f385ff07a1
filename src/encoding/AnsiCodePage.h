#pragma once

#include <QByteArrayView>

namespace txtmerge {

// The Windows ANSI code page that Windows gives a user of the same language and territory,
// so that files merged here read the same as on a Windows machine of that language.
// localeName is a POSIX locale name such as "zh_CN.UTF-8", "sr_RS@latin" or "C".
int AnsiCodePageForLocale(QByteArrayView localeName);

// The code page for the user's locale: LC_ALL, else LC_CTYPE, else LANG; never 65001.
int SystemAnsiCodePage();

} // namespace txtmerge
