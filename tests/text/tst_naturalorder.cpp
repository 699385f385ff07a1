/*
 * Checks natural ordering in two ways: rows of names are sorted in place and compared with the
 * expected list, and the comparison behind the order is called directly on pairs. The rows cover
 * numbers in ASCII, full-width and Chinese digits, and ties, where names with equal keys must stay
 * in the order given.
 */
#include "text/NaturalOrder.h"

#include <QTest>

using namespace txtmerge;

class TestNaturalOrder final : public QObject
{
    Q_OBJECT
private slots:
    void sortsNaturally_data();
    void sortsNaturally();
    void compareIsConsistent();
};

void TestNaturalOrder::sortsNaturally_data()
{
    // The names and types of the columns must match the QFETCH lines in sortsNaturally.
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");
    auto row = [](const char* name, QStringList given, QStringList expected) {
        QTest::newRow(name) << given << expected;
    };
    row("arabic digits", {"第10章.txt", "第2章.txt", "第1章.txt", "第120章.txt"},
        {"第1章.txt", "第2章.txt", "第10章.txt", "第120章.txt"});
    row("latin names", {"part 10.txt", "part 2.txt", "Part 1.txt"},
        {"Part 1.txt", "part 2.txt", "part 10.txt"});
    row("leading zeros", {"c010.txt", "c9.txt", "c007.txt"}, {"c007.txt", "c9.txt", "c010.txt"});
    row("full-width digits", {"第１０章", "第９章", "第２章"}, {"第２章", "第９章", "第１０章"});
    row("chinese numerals", {"第十二章", "第三章", "第十章", "第二十一章", "第一章"},
        {"第一章", "第三章", "第十章", "第十二章", "第二十一章"});
    // In the expected order these read 99, 103, 110, 999, 1001 and 2000.
    row("chinese hundreds and thousands",
        {"第一千零一回", "第一百零三回", "第九十九回", "第九百九十九回", "第两千回", "第一百一十回"},
        {"第九十九回", "第一百零三回", "第一百一十回", "第九百九十九回", "第一千零一回", "第两千回"});
    // Without units the digits are read by place, so 二〇一六 is 2016 and follows 900.
    row("chinese digit by digit", {"二〇一六年", "九百年"}, {"九百年", "二〇一六年"});
    // 万 alone once read 0 here and 10000 in the chapter check.
    row("ten thousand alone", {"第万章", "第9999章", "第一万零一章"},
        {"第9999章", "第万章", "第一万零一章"});
    row("mixed numerals", {"第十章", "第3章", "第十一章", "第12章"},
        {"第3章", "第十章", "第十一章", "第12章"});
    row("case ignored, equal keys keep order", {"b.txt", "Alpha.txt", "alpha.txt", "ALPHA.txt"},
        {"Alpha.txt", "alpha.txt", "ALPHA.txt", "b.txt"});
    // All three have the key a1, so the given order must come back unchanged; a sort that is not
    // stable could fail here.
    row("zeros only differ, order kept", {"a01.txt", "a1.txt", "a001.txt"},
        {"a01.txt", "a1.txt", "a001.txt"});
    row("number before text", {"ab.txt", "a1.txt"}, {"a1.txt", "ab.txt"});
    // After the equal 1 a space (U+0020) meets a full stop (U+002E), so the longer name comes
    // first.
    row("longer after its prefix", {"part 1 b.txt", "part 1.txt"}, {"part 1 b.txt", "part 1.txt"});
    // The two huge values are expected in their given order, behind 2 and 1000; a value that
    // wrapped round could land ahead of them.
    row("chinese numerals too large for 64 bits saturate",
        {"第一万万万万万万章", "第二章", "第九千万万万万万万万章", "第一千章"},
        {"第二章", "第一千章", "第一万万万万万万章", "第九千万万万万万万万章"});
    row("numbers beyond 64 bits", {"x99999999999999999999999", "x100000000000000000000000", "x2"},
        {"x2", "x99999999999999999999999", "x100000000000000000000000"});
}

void TestNaturalOrder::sortsNaturally()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    SortNaturally(given);
    QCOMPARE(given, expected);
}

// The comparison is an order: antisymmetric and the same as the sort.
void TestNaturalOrder::compareIsConsistent()
{
    const QStringList names = {"第2章", "第十章", "第10章", "a", "A", "b1", "b01", "b２", ""};
    // Each pair is taken both ways, and a name with itself, which must give 0. The results must be
    // exact negatives, not just of opposite sign.
    for (const QString& a : names)
        for (const QString& b : names)
            QCOMPARE(CompareNaturally(a, b), -CompareNaturally(b, a));
    QVERIFY(CompareNaturally("第2章", "第10章") < 0);
    // Equal numbers in different scripts tie, so a sort leaves such names in their given order.
    QCOMPARE(CompareNaturally("第10章", "第十章"), 0);
}

QTEST_GUILESS_MAIN(TestNaturalOrder)
#include "tst_naturalorder.moc"
