// A file name that is not UTF-8 reads in the code page its bytes are in, under any locale: an
// archive made on Windows unpacks with GBK or Big5 names, and its chapters must keep their titles
// and their order.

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
    QTest::addColumn<int>("codePage");  // 0: the name's bytes are given as they are
    QTest::addColumn<QString>("name");
    QTest::newRow("UTF-8") << 65001 << QStringLiteral("第3章 无标题.txt");
    QTest::newRow("GBK") << 936 << QStringLiteral("第3章 无标题.txt");
    QTest::newRow("GBK, longer") << 936 << QStringLiteral("第一百零三回 风雪山神庙.txt");
    QTest::newRow("Big5") << 950 << QStringLiteral("第3章 無標題的這一章.txt");
    QTest::newRow("Big5, longer") << 950 << QStringLiteral("第一百零三回 風雪山神廟.txt");
    QTest::newRow("windows-1252") << 1252 << QStringLiteral("Café crème.txt");
    QTest::newRow("Shift_JIS") << 932 << QStringLiteral("第三章 はじまり.txt");
}

void TestFileNameText::readsInTheCodePageOfItsBytes()
{
    QFETCH(int, codePage);
    QFETCH(QString, name);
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
