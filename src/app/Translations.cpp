/*
 * Picks the window's language from the user's ordered preferences, then loads the matching
 * translators into the application. The two steps share no state: the language returned by the
 * first is passed to the second. Only the window's own catalogue decides the reported success; the
 * result of loading Qt's is dropped.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace txtmerge {

WindowLanguage WindowLanguageFor(const QStringList& uiLanguages)
{
    for (QString tag : uiLanguages) {
        // Both spellings of a tag compare alike after this: "zh_HK" becomes "zh-hk". For "fr-FR",
        // "zh_HK", "en-US" the loop skips French and returns Traditional Chinese before it reaches
        // English.
        tag = tag.toLower().replace(u'_', u'-');
        if (tag == u"en" || tag.startsWith(u"en-"))
            return WindowLanguage::English;
        if (tag != u"zh" && !tag.startsWith(u"zh-"))
            continue;  // a language the window does not speak: the next one may be
        // A script, when named, decides (zh-Hans-HK is Simplified); else the region does.
        const QStringList parts = tag.split(u'-');
        if (parts.contains(u"hans"))
            return WindowLanguage::SimplifiedChinese;
        // Whole subtags are compared, so plain "zh", with neither script nor region, falls through
        // to Simplified.
        const bool traditional = parts.contains(u"hant") || parts.contains(u"tw") ||
                                 parts.contains(u"hk") || parts.contains(u"mo");
        return traditional ? WindowLanguage::TraditionalChinese
                           : WindowLanguage::SimplifiedChinese;
    }
    return WindowLanguage::English;
}

bool InstallTranslations(QCoreApplication& app, WindowLanguage language)
{
    const auto install = [&app](const QString& name, const QString& folder) {
        // The application owns an installed translator, which must outlive this call; one that
        // failed to load is deleted at once.
        auto* translator = new QTranslator(&app);
        if (!translator->load(name, folder)) {
            delete translator;
            return false;
        }
        QCoreApplication::installTranslator(translator);
        return true;
    };
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    switch (language) {
    case WindowLanguage::SimplifiedChinese:
        // The window's own texts; Qt's dialogs and buttons in Chinese too.
        install(QStringLiteral("qtbase_zh_CN"), qtFolder);
        return true;
    case WindowLanguage::TraditionalChinese:
        install(QStringLiteral("qtbase_zh_TW"), qtFolder);
        return install(QStringLiteral("txtmerge_zh_TW"), QStringLiteral(":/i18n"));
    case WindowLanguage::English:
        return install(QStringLiteral("txtmerge_en"), QStringLiteral(":/i18n"));
    }
    return false;
}

} // namespace txtmerge
