// A book's language from the script of its text: the user's own language where it is written in
// that script, else the script's first; Japanese told from Chinese by its kana; a Chinese,
// Japanese or Korean character weighing as a word of three letters. (Traditional and Simplified
// Chinese: tst_bookwriter, in the book itself.)

#include "book/BookLanguage.h"

#include <QTest>

using namespace txtmerge;

class TestBookLanguage final : public QObject
{
    Q_OBJECT
private slots:
    void languageOfTheText_data();
    void languageOfTheText();
    void markBecomesTheLanguage();
};

void TestBookLanguage::languageOfTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("language");
    const auto row = [](const char* name, const char* text, const char* user,
                        const char* language) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(user)
                            << QString::fromUtf8(language);
    };
    row("Japanese", "これは日本語の文章です。", "en", "ja");
    row("Japanese, a Japanese user", "これは日本語の文章です。", "ja-JP", "ja-JP");
    row("Chinese with a little kana",
        "这是一篇很长的中文文章，里面只引用了一个日语词：かな，其余都是汉字写成的句子。", "en",
        "zh-Hans");
    row("Korean", "한국어 문장입니다", "zh-CN", "ko");
    row("Cyrillic, an English user", "Привет, мир", "en", "ru");
    row("Cyrillic, a Ukrainian user", "Привіт, світе", "uk", "uk");
    row("Greek", "Καλημέρα", "en", "el");
    row("Arabic", "مرحبا بالعالم", "en", "ar");
    row("Hebrew", "שלום עולם", "en", "he");
    row("Thai", "สวัสดีชาวโลก", "en", "th");
    row("Latin, a French user", "Bonjour le monde", "fr-FR", "fr-FR");
    row("Latin, a Chinese user", "Hello world", "zh-CN", "en");
    row("English with a Chinese word", "The word 中文 means Chinese", "zh-CN", "en");
    row("Chinese with an English word", "他说了一句 hello 就走了", "en", "zh-Hans");
    row("no letters: the user's", "1234 !?", "de-DE", "de-DE");
}

void TestBookLanguage::languageOfTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, user);
    QFETCH(QString, language);
    BookLanguage book(user);
    const QByteArray bytes = text.toUtf8();
    book.sample(bytes.constData(), std::size_t(bytes.size()));
    QVERIFY(!book.decided());
    book.decide();
    QCOMPARE(book.language(), language);
    // Text after the decision changes nothing.
    const QByteArray more = QStringLiteral("Ещё много текста").repeated(100).toUtf8();
    book.sample(more.constData(), std::size_t(more.size()));
    book.decide();
    QCOMPARE(book.language(), language);
}

// The first file's header is written before the language is known: the mark in its place (in
// lang and xml:lang) becomes the language, and the rest of the block stays as it was.
void TestBookLanguage::markBecomesTheLanguage()
{
    BookLanguage book(QStringLiteral("en"));
    const QByteArray mark = book.attribute();
    const QByteArray header = "<html lang=\"" + mark + "\" xml:lang=\"" + mark + "\">";
    const QByteArray text = QByteArray("<p>這一夜無人入睡，城門關閉。</p>").repeated(4000);
    PodBuffer<char> block;
    block.append(header.constData(), std::size_t(header.size()));
    block.append(text.constData(), std::size_t(text.size()));
    book.sample(text.constData(), std::size_t(text.size()));
    book.decide();
    book.fillIn(block);
    QCOMPARE(QByteArray(block.data(), qsizetype(block.size())),
             "<html lang=\"zh-Hant\" xml:lang=\"zh-Hant\">" + text);
    QCOMPARE(book.attribute(), QByteArray("zh-Hant"));
}

QTEST_GUILESS_MAIN(TestBookLanguage)
#include "tst_booklanguage.moc"
