// The letters of a text by script, as ICU tells each character's: what the book's language is
// told from. Digits, punctuation, symbols and combining marks are no letters; only the start of
// a text is looked at.

#include "text/ScriptCount.h"

#include <QTest>

using namespace txtmerge;

namespace {

// The counts that are not zero, as "Han 2 Latin 1".
QString countsOf(const ScriptCount& count)
{
    static const char* const names[] = {"Han",    "Kana",   "Hangul", "Cyrillic", "Greek",
                                        "Arabic", "Hebrew", "Thai",   "Latin"};
    QStringList counts;
    for (int script = 0; script < ScriptCount::scriptCount; ++script) {
        if (const std::uint64_t n = count.count(ScriptCount::Script(script)))
            counts << QStringLiteral("%1 %2").arg(QLatin1String(names[script])).arg(n);
    }
    return counts.join(u' ');
}

} // namespace

class TestScriptCount final : public QObject
{
    Q_OBJECT
private slots:
    void countsLettersByScript_data();
    void countsLettersByScript();
    void looksAtTheStartOnly();
};

void TestScriptCount::countsLettersByScript_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("counts");
    QTest::newRow("Chinese, its digits and punctuation")
        << QByteArray("第12章，天色将晚。") << "Han 6";
    // Extension A, extension B (four bytes), a compatibility ideograph, 〇 and 々.
    QTest::newRow("Han beyond the basic block") << QByteArray("㐀𠀀豈〇々") << "Han 5";
    // The long vowel mark ー and the middle dot ・ are shared by both kana.
    QTest::newRow("Japanese kana") << QByteArray("ひらがなカタカナー・") << "Kana 8";
    QTest::newRow("Japanese") << QByteArray("日本語の文章です。") << "Han 5 Kana 3";
    QTest::newRow("Korean, with a compatibility jamo") << QByteArray("한국어 ㄱ") << "Hangul 4";
    QTest::newRow("Cyrillic, beyond Russian") << QByteArray("Привет Ӂԁ") << "Cyrillic 8";
    // U+037E, the Greek question mark, is common punctuation.
    QTest::newRow("Greek") << QByteArray("Τι\xCD\xBE ἀ") << "Greek 3";
    // The Arabic comma is common; the fatha (U+064E) a combining mark.
    QTest::newRow("Arabic") << QByteArray("مرحبا\xD8\x8C \xD9\x8E") << "Arabic 5";
    QTest::newRow("Hebrew") << QByteArray("שלום") << "Hebrew 4";
    QTest::newRow("Thai, its vowel signs") << QByteArray("สวัสดี ฿") << "Thai 6";
    // The combining acute (U+0301) is inherited; full-width letters are Latin.
    QTest::newRow("Latin") << QByteArray("Cafe\xCC\x81 ÿǅ ＡＢ") << "Latin 8";
    QTest::newRow("no letters") << QByteArray("123 ,.!? ☺ ① \t") << "";
    QTest::newRow("a lone surrogate as stored") << QByteArray("a\xED\xA0\x80z") << "Latin 2";
    QTest::newRow("ill-formed bytes") << QByteArray("\xFF\xC0x\xE4\xB8") << "Latin 1";
}

void TestScriptCount::countsLettersByScript()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, counts);
    ScriptCount count;
    count.add(stored.constData(), std::size_t(stored.size()));
    QCOMPARE(countsOf(count), counts);
}

// The sample ends inside a piece, and cuts no character into a letter of another; the Chinese
// characters kept for the Traditional-Simplified decision are the first ones.
void TestScriptCount::looksAtTheStartOnly()
{
    const QByteArray han = QStringLiteral("這").repeated(ScriptCount::hanCharacters + 5).toUtf8();
    ScriptCount count;
    count.add(han.constData(), std::size_t(han.size()));
    QCOMPARE(count.count(ScriptCount::Han), std::uint64_t(ScriptCount::hanCharacters + 5));
    QCOMPARE(count.hanSample(), QStringLiteral("這").repeated(ScriptCount::hanCharacters));

    const QByteArray latin(qsizetype(ScriptCount::sampleBytes) - han.size() - 1, 'a');
    count.add(latin.constData(), std::size_t(latin.size()));
    const QByteArray past = "中b"; // its first byte is the sample's last
    count.add(past.constData(), std::size_t(past.size()));
    count.add("xyz", 3);
    QCOMPARE(
        countsOf(count),
        QStringLiteral("Han %1 Latin %2").arg(ScriptCount::hanCharacters + 5).arg(latin.size()));
}

QTEST_GUILESS_MAIN(TestScriptCount)
#include "tst_scriptcount.moc"
