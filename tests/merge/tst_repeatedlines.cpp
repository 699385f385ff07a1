#include "text/LineHash.h"
#include "TestSupport.h"
#include "text/LineList.h"
#include "merge/RepeatedLineFilter.h"
#include "merge/RepeatedLineRemoval.h"
#include "base/YieldTimer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <set>
#include <unordered_map>

using namespace txtmerge;

namespace {



// The plain definition: a line survives when no earlier line equals it.
QStringList firstOccurrences(const QStringList& lines)
{
    std::set<QString> seen;
    QStringList kept;
    for (const QString& line : lines)
        if (seen.insert(line).second)
            kept << line;
    return kept;
}

} // namespace

class TestRepeatedLines final : public QObject
{
    Q_OBJECT
private slots:
    void removal_data();
    void removal();
    void matchesReferenceOnManyRandomLines();
    void thinningAsLinesArriveMatchesReference();
    void linesThatShareHashBitsStayApart();
    void longListYieldsAndChangesOnlyAtTheEnd();
};

void TestRepeatedLines::removal_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("output");
    const QString nulB = QString::fromUtf16(u"a\0b", 3);
    const QString nulC = QString::fromUtf16(u"a\0c", 3);
    const QString composed = QStringLiteral("\u00E9");
    const QString decomposed = QStringLiteral("e\u0301");
    QTest::newRow("empty") << QStringList{} << QStringList{};
    QTest::newRow("one line") << QStringList{"x"} << QStringList{"x"};
    QTest::newRow("one empty line") << QStringList{""} << QStringList{""};
    QTest::newRow("no repeats") << QStringList{"c", "a", "b"} << QStringList{"c", "a", "b"};
    QTest::newRow("case differs") << QStringList{"Abc", "abc", "ABC"}
                                  << QStringList{"Abc", "abc", "ABC"};
    QTest::newRow("blanks differ")
        << QStringList{"a", " a", "a ", "a\t", "a"} << QStringList{"a", " a", "a ", "a\t"};
    QTest::newRow("empty line and separator")
        << QStringList{"", "  ", " ", "", "  "} << QStringList{"", "  ", " "};
    QTest::newRow("first occurrence, order kept")
        << QStringList{"b", "a", "b", "c", "a", "b"} << QStringList{"b", "a", "c"};
    QTest::newRow("all the same") << QStringList{"x", "x", "x"} << QStringList{"x"};
    QTest::newRow("prefixes") << QStringList{"ab", "a", "abc", "a", "ab"}
                              << QStringList{"ab", "a", "abc"};
    QTest::newRow("NUL inside a line") << QStringList{nulB, nulC, nulB} << QStringList{nulB, nulC};
    QTest::newRow("no normalisation")
        << QStringList{composed, decomposed, composed} << QStringList{composed, decomposed};
    QTest::newRow("Chinese and surrogates")
        << QStringList{"中文", "中", "😀", "中文", "😀"} << QStringList{"中文", "中", "😀"};
}

void TestRepeatedLines::removal()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, output);
    LineList lines = listOf(input);
    DeleteRepeatLines(lines);
    QCOMPARE(linesOf(lines), output);
    // Nothing is left to remove the second time.
    DeleteRepeatLines(lines, [] {});
    QCOMPARE(linesOf(lines), output);
}

void TestRepeatedLines::matchesReferenceOnManyRandomLines()
{
    // Short lines from a few characters: most lines repeat, many distinct lines share a length,
    // and the stored text is split at every possible place.
    const char16_t alphabet[] = {u'a', u'b', u' ', u'\u4E2D', u'\0'};
    QRandomGenerator random(20160328);
    QStringList input;
    for (int i = 0; i < 100'000; ++i) {
        QString line;
        const int length = random.bounded(9);
        for (int k = 0; k < length; ++k)
            line += QChar(alphabet[random.bounded(int(std::size(alphabet)))]);
        input << line;
    }
    const QStringList expected = firstOccurrences(input);
    QVERIFY(expected.size() > 1000 && expected.size() < input.size() / 2);

    LineList lines = listOf(input);
    DeleteRepeatLines(lines);
    QCOMPARE(lines.Count(), expected.size());
    QCOMPARE(linesOf(lines), expected);
}

// Lines arrive in batches of every size, as the files of a merge do, and the list is thinned
// after each: it must hold exactly the first occurrences of all lines so far, at every step.
void TestRepeatedLines::thinningAsLinesArriveMatchesReference()
{
    QRandomGenerator random(7);
    QStringList all;
    LineList lines;
    RepeatedLineFilter filter = RepeatedLineFilter::thinning(lines);
    const std::function<void()> noYield;
    YieldTimer timer(noYield);
    for (int batch = 0; batch < 300; ++batch) {
        const int count = batch % 50 == 0 ? 5000 : random.bounded(0, 200);
        for (int i = 0; i < count; ++i) {
            const QString line = QString::number(random.bounded(3000)).repeated(random.bounded(1, 4));
            all << line;
            lines.Add(line);
        }
        filter.judgeNewLines(timer);
        if (linesOf(lines) != firstOccurrences(all))
            QFAIL(qPrintable(QStringLiteral("differs after batch %1").arg(batch)));
    }
    QCOMPARE(filter.kept(), std::size_t(lines.Count()));
}

void TestRepeatedLines::linesThatShareHashBitsStayApart()
{
    // Two different lines of one length whose hashes agree in the 36 bits that a small table
    // looks at (the high half and the slot): only a comparison of the text tells them apart.
    std::unordered_map<std::uint64_t, QString> seen;
    QString first, second;
    for (int i = 0; i < 8'000'000 && first.isEmpty(); ++i) {
        const QString line = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
        const std::uint64_t hash = linehash::hashBytes(line.utf16(), 16);
        const std::uint64_t key = (hash >> 32) << 4 | (hash & 15);
        const auto [at, inserted] = seen.emplace(key, line);
        if (!inserted) {
            first = at->second;
            second = line;
        }
    }
    QVERIFY(!first.isEmpty());
    qInfo("%s and %s", qPrintable(first), qPrintable(second));

    LineList lines = listOf({first, second, first, second});
    DeleteRepeatLines(lines);
    QCOMPARE(linesOf(lines), QStringList({first, second}));
}

void TestRepeatedLines::longListYieldsAndChangesOnlyAtTheEnd()
{
    constexpr int count = 3'000'000;
    constexpr int distinct = 1'000'000;
    LineList lines;
    for (int i = 0; i < count; ++i)
        lines.Add(QString::number(i % distinct));

    int yields = 0;
    bool unchangedDuringYields = true;
    QElapsedTimer timer;
    timer.start();
    DeleteRepeatLines(lines, [&] {
        ++yields;
        unchangedDuringYields = unchangedDuringYields && lines.Count() == count &&
                                lines[count - 1] == QString::number((count - 1) % distinct);
    });
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(lines.Count(), distinct);
    for (int i : {0, 1, 12345, distinct - 1})
        QCOMPARE(lines[i], QString::number(i));
    QVERIFY(unchangedDuringYields);
    // The yields come on a budget of about 20 ms, never more often. The scan makes up most of a
    // run that lasts this long, so at least one of them must have come.
    QVERIFY2(yields <= elapsed / 20 + 1, qPrintable(QString::number(yields)));
    if (elapsed >= 100)
        QVERIFY2(yields >= 1, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    qInfo("%d yields in %lld ms", yields, elapsed);
}

QTEST_GUILESS_MAIN(TestRepeatedLines)
#include "tst_repeatedlines.moc"
