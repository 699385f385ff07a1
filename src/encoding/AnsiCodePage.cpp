/*
 * Maps a POSIX locale name to a Windows code page by cutting it into language, territory and
 * modifier, then testing the language against fixed groups. The codeset is cut off and plays no
 * part: "zh_CN.UTF-8" gives 936. The system's answer comes from the first environment variable
 * that has a value.
 */
#include "AnsiCodePage.h"

#include <QByteArray>

#include <cstdlib>
#include <initializer_list>

namespace txtmerge {

namespace {

bool isOneOf(QByteArrayView language, std::initializer_list<const char*> languages)
{
    for (const char* candidate : languages)
        if (language == QByteArrayView(candidate))
            return true;
    return false;
}

} // namespace

int AnsiCodePageForLocale(QByteArrayView localeName)
{
    // language[_territory][.codeset][@modifier]
    qsizetype end = localeName.size();
    QByteArrayView modifier;
    // Cut before the codeset, so a dot within the modifier is not taken for the codeset's.
    if (qsizetype at = localeName.indexOf('@'); at >= 0) {
        modifier = localeName.sliced(at + 1);
        end = at;
    }
    QByteArrayView name = localeName.first(end);
    if (qsizetype dot = name.indexOf('.'); dot >= 0)
        name = name.first(dot);
    QByteArrayView language = name, territory;
    if (qsizetype underscore = name.indexOf('_'); underscore >= 0) {
        language = name.first(underscore);
        territory = name.sliced(underscore + 1);
    }
    // Case is evened out for the comparisons below: "ZH_tw" becomes "zh" and "TW", giving 950.
    const QByteArray lang = language.toByteArray().toLower();
    const QByteArray land = territory.toByteArray().toUpper();

    // A bare "zh", or any other territory, gives 936.
    if (lang == "zh")
        return isOneOf(land, {"TW", "HK", "MO"}) ? 950 : 936;
    if (lang == "ja")
        return 932;
    if (lang == "ko")
        return 949;
    if (lang == "th")
        return 874;
    if (lang == "vi")
        return 1258;
    // The modifier's case is not evened out; only exactly "latin" gives 1250.
    if (lang == "sr")
        return modifier == QByteArrayView("latin") ? 1250 : 1251;
    if (isOneOf(lang, {"ru", "uk", "be", "bg", "mk", "kk", "ky", "tt", "mn", "tg", "ba", "sah",
                       "cv", "os"}))
        return 1251;
    if (isOneOf(lang, {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs", "tk", "hsb", "dsb"}))
        return 1250;
    if (lang == "el")
        return 1253;
    if (isOneOf(lang, {"tr", "az", "uz"}))
        return 1254;
    if (isOneOf(lang, {"he", "iw", "yi"}))
        return 1255;
    if (isOneOf(lang, {"ar", "fa", "ur", "ps", "sd", "ug"}))
        return 1256;
    if (isOneOf(lang, {"lt", "lv", "et"}))
        return 1257;
    // "C", "POSIX", an empty name and every language not listed end here.
    return 1252;
}

int SystemAnsiCodePage()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. The first with a value decides alone: LC_ALL=C gives
        // 1252 whatever LANG says.
        if (value && *value)
            return AnsiCodePageForLocale(QByteArrayView(value));
    }
    return 1252;
}

} // namespace txtmerge
