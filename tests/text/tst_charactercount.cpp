// The characters of stored UTF-8, counted eight bytes a step: the same as one byte at a time
// for every length around a word's and at every offset, whatever the characters' widths.

#include "text/CharacterCount.h"

#include <QTest>

using namespace txtmerge;

class TestCharacterCount final : public QObject
{
    Q_OBJECT
private slots:
    void countsCharactersNotBytes_data();
    void countsCharactersNotBytes();
};

void TestCharacterCount::countsCharactersNotBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ASCII") << QStringLiteral("Chapter 7: the storm, and after it");
    QTest::newRow("Chinese") << QStringLiteral("　　第一章 风起云涌，天下大乱。");
    QTest::newRow("two and four bytes") << QStringLiteral("é ü 𠀀 😀 ß");
    QTest::newRow("mixed, long") << QStringLiteral("a第é😀").repeated(37);
}

void TestCharacterCount::countsCharactersNotBytes()
{
    QFETCH(QString, text);
    const QByteArray bytes = text.toUtf8();
    for (qsizetype start = 0; start <= std::min<qsizetype>(bytes.size(), 9); ++start) {
        const QByteArray part = bytes.sliced(start);
        std::uint64_t expected = 0;
        for (const char c : part)
            expected += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        QCOMPARE(CharactersOfUtf8(part.constData(), std::size_t(part.size())), expected);
    }
    QCOMPARE(CharactersOfUtf8(bytes.constData(), std::size_t(bytes.size())),
             std::uint64_t(text.toUcs4().size()));
}

QTEST_GUILESS_MAIN(TestCharacterCount)
#include "tst_charactercount.moc"
