// Which of its languages the window speaks for a user's list of UI languages.

#include "app/Translations.h"

#include <QTest>

using namespace txtmerge;

// Registers the enum with Qt's metatype system, by which addColumn stores a cell and QFETCH reads
// it back.
Q_DECLARE_METATYPE(txtmerge::WindowLanguage)

class TestWindowLanguageFor final : public QObject
{
    Q_OBJECT
private slots:
    void firstLanguageSpokenDecides_data();
    void firstLanguageSpokenDecides();
};

void TestWindowLanguageFor::firstLanguageSpokenDecides_data()
{
    // Column names and types here must match the QFETCH lines in the test body.
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<WindowLanguage>("expected");
    constexpr auto simplified = WindowLanguage::SimplifiedChinese;
    constexpr auto traditional = WindowLanguage::TraditionalChinese;
    constexpr auto english = WindowLanguage::English;
    QTest::newRow("zh-CN") << QStringList{"zh-CN"} << simplified;
    QTest::newRow("zh_SG") << QStringList{"zh_SG"} << simplified;
    QTest::newRow("plain zh") << QStringList{"zh"} << simplified;
    // The script subtag wins: Hans gives simplified, though zh_HK alone, two rows down, gives
    // traditional.
    QTest::newRow("script beats region") << QStringList{"zh-Hans-HK"} << simplified;
    QTest::newRow("zh-TW") << QStringList{"zh-TW"} << traditional;
    QTest::newRow("zh_HK") << QStringList{"zh_HK"} << traditional;
    QTest::newRow("zh-MO") << QStringList{"zh-MO"} << traditional;
    QTest::newRow("zh-Hant") << QStringList{"zh-Hant"} << traditional;
    QTest::newRow("zh-Hant-TW") << QStringList{"zh-Hant-TW"} << traditional;
    // This row and the next two hold no language the window speaks, so English is the fallback,
    // for an empty list too.
    QTest::newRow("C") << QStringList{"C"} << english;
    QTest::newRow("none") << QStringList{} << english;
    QTest::newRow("German") << QStringList{"de-DE", "de"} << english;
    // de-DE is passed over and zh-TW decides. In the next row en-US already settles it, so zh-TW
    // is never reached.
    QTest::newRow("not spoken, then Chinese") << QStringList{"de-DE", "zh-TW"} << traditional;
    QTest::newRow("English before Chinese") << QStringList{"en-US", "zh-TW"} << english;
    QTest::newRow("Chinese before English") << QStringList{"zh-HK", "en-US"} << traditional;
    // The language subtag must match whole: "zha" starts with "zh" but is another language.
    QTest::newRow("not a zh prefix") << QStringList{"zha"} << english;
}

void TestWindowLanguageFor::firstLanguageSpokenDecides()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(WindowLanguage, expected);
    QCOMPARE(WindowLanguageFor(uiLanguages), expected);
}

QTEST_GUILESS_MAIN(TestWindowLanguageFor)
#include "tst_windowlanguagefor.moc"
