#pragma once

#include <QStringList>

class QCoreApplication;

namespace txtmerge {

// The language the window speaks. Its own texts are Simplified Chinese; English and Traditional
// Chinese (in Taiwan's usage) come from translations compiled into the program.
enum class WindowLanguage { SimplifiedChinese, TraditionalChinese, English };

// The first of the user's UI languages (QLocale::uiLanguages(), which follows LANGUAGE) that the
// window speaks: Chinese is Simplified (zh_CN, zh_SG, zh_Hans, plain zh) or Traditional (zh_TW,
// zh_HK, zh_MO, zh_Hant); English for English and for anything else, C and POSIX included.
WindowLanguage WindowLanguageFor(const QStringList& uiLanguages);

// Installs the window's translation for the language and Qt's own (for its dialogs and
// buttons) into app. Returns false when a translation that should be there is not.
bool InstallTranslations(QCoreApplication& app, WindowLanguage language);

} // namespace txtmerge
