// A file name that is not UTF-8 reads in the code page its bytes are in, under any locale: an
// archive made on Windows unpacks with GBK or Big5 names, and its chapters must keep their titles
// and their order. A name in the locale's own single-byte code page keeps the locale's reading:
// "Größe" in windows-1252 once read as GBK's "gr鲞e" under C.UTF-8. The test runs under C.UTF-8,
// de_DE.UTF-8 and ru_RU.UTF-8.

#include "encoding/AnsiCodePage.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/TextEncoding.h"
#include "text/FileNameText.h"
#include "text/NaturalOrder.h"

#include <QTest>

using namespace txtmerge;

class TestFileNameText final : public QObject
{
    Q_OBJECT
private slots:
    void readsInTheCodePageOfItsBytes_data();
    void readsInTheCodePageOfItsBytes();
    void chaptersNamedInGbkKeepTheirOrder();
};

void TestFileNameText::readsInTheCodePageOfItsBytes_data()
{
    // The code page of the name's bytes; a single-byte one is read only under a locale of it.
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("name");
    QTest::newRow("UTF-8") << 65001 << QStringLiteral("第3章 无标题.txt");
    QTest::newRow("GBK") << 936 << QStringLiteral("第3章 无标题.txt");
    QTest::newRow("GBK, longer") << 936 << QStringLiteral("第一百零三回 风雪山神庙.txt");
    QTest::newRow("Big5") << 950 << QStringLiteral("第3章 無標題的這一章.txt");
    QTest::newRow("Big5, longer") << 950 << QStringLiteral("第一百零三回 風雪山神廟.txt");
    QTest::newRow("windows-1252") << 1252 << QStringLiteral("Café crème.txt");
    QTest::newRow("Shift_JIS") << 932 << QStringLiteral("第三章 はじまり.txt");
    QTest::newRow("GBK, two characters") << 936 << QStringLiteral("正文.txt");
    QTest::newRow("GBK, a name") << 936 << QStringLiteral("张三 小说.txt");
    // Two letters outside ASCII side by side, which GBK or Big5 also read.
    QTest::newRow("windows-1252, Größe") << 1252 << QStringLiteral("Größe.txt");
    QTest::newRow("windows-1252, Informação") << 1252 << QStringLiteral("Informação.txt");
    QTest::newRow("windows-1252, Þórður") << 1252 << QStringLiteral("Þórður.txt");
    QTest::newRow("windows-1252, Señor Ñúñez") << 1252 << QStringLiteral("Señor Ñúñez.txt");
    QTest::newRow("windows-1252, Müßiggang") << 1252 << QStringLiteral("Müßiggang.txt");
    QTest::newRow("windows-1252, Füße") << 1252 << QStringLiteral("Füße.txt");
    QTest::newRow("windows-1252, words joined") << 1252 << QStringLiteral("CaféCrème.txt");
    QTest::newRow("windows-1252, capitals") << 1252 << QStringLiteral("ÆØÅ ÖL.txt");
    QTest::newRow("windows-1251") << 1251 << QStringLiteral("Глава первая.txt");
}

void TestFileNameText::readsInTheCodePageOfItsBytes()
{
    QFETCH(int, codePage);
    QFETCH(QString, name);
    const bool singleByte = codePage >= 1250 && codePage <= 1258;
    if (singleByte && codePage != SystemAnsiCodePage())
        QSKIP("a name in another single-byte code page than the locale's");
    const QByteArray bytes = CodePageEncoding(codePage).GetBytes(name);
    QCOMPARE(FileNameText(bytes), name);
}

// Under C.UTF-8 a GBK name once read as Latin-1 letters, and sorted before 第2章.
void TestFileNameText::chaptersNamedInGbkKeepTheirOrder()
{
    const TextEncoding& gbk = CodePageEncoding(936);
    QList<QByteArray> names;
    for (const QString& name : {QStringLiteral("第10章 归来.txt"), QStringLiteral("第3章 无标题.txt"),
                                QStringLiteral("第2章 出发.txt")})
        names << gbk.GetBytes(name);
    QStringList shown;
    for (const QByteArray& name : SortedNaturally(names))
        shown << FileNameText(name);
    QCOMPARE(shown, QStringList({QStringLiteral("第2章 出发.txt"), QStringLiteral("第3章 无标题.txt"),
                                 QStringLiteral("第10章 归来.txt")}));
}

QTEST_GUILESS_MAIN(TestFileNameText)
#include "tst_filenametext.moc"
