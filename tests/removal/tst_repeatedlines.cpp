// The removal's judge: a line is kept when no earlier line equals it, whatever the lines, however
// they arrive, and however their hashes were chosen.

#include "base/YieldTimer.h"
#include "removal/RepeatedLineFilter.h"
#include "TestSupport.h"
#include "text/LineHash.h"
#include "text/LineList.h"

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

QStringList linesOf(const FirstOccurrences& kept)
{
    LineList list;
    kept.forEach([&](const LineList::Bytes& line) { list.AddStored(line.data, line.size); });
    return linesOf(list);
}

// The first occurrences of input, judged in one go by a filter of its own.
QStringList judgedAtOnce(const QStringList& input, std::uint64_t key = RepeatedLineFilter::randomHashKey())
{
    FirstOccurrences kept;
    RepeatedLineFilter filter(kept, key);
    YieldTimer timer({});
    filter.judgeIncoming(listOf(input), timer);
    return linesOf(kept);
}

} // namespace

class TestRepeatedLines final : public QObject
{
    Q_OBJECT
private slots:
    void removal_data();
    void removal();
    void matchesReferenceOnManyRandomLines();
    void linesArrivingInBatchesMatchReference();
    void linesThatShareTheTagStayApart();
    void linesWithOneHash_data();
    void linesWithOneHash();
    void crowdedLinesMoveBackUpWhenTheTableGrows();
    void firstOccurrencesReadBackWhole();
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
    QCOMPARE(judgedAtOnce(input), output);
    // Nothing is left to remove the second time.
    QCOMPARE(judgedAtOnce(output), output);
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

    QCOMPARE(judgedAtOnce(input), expected);
}

// Lines arrive in batches of every size, as the files of a merge do: after each, the kept list
// must hold exactly the first occurrences of all lines so far, and each verdict must be right.
void TestRepeatedLines::linesArrivingInBatchesMatchReference()
{
    QRandomGenerator random(7);
    QStringList all;
    std::set<QString> seen;
    FirstOccurrences kept;
    RepeatedLineFilter filter(kept);
    YieldTimer timer({});
    PodBuffer<std::uint8_t> verdicts;
    for (int batch = 0; batch < 300; ++batch) {
        const int count = batch % 50 == 0 ? 5000 : random.bounded(0, 200);
        LineList arriving;
        QList<std::uint8_t> expectedVerdicts;
        for (int i = 0; i < count; ++i) {
            const QString line = QString::number(random.bounded(3000)).repeated(random.bounded(1, 4));
            all << line;
            arriving.Add(line);
            expectedVerdicts << (seen.insert(line).second ? 1 : 0);
        }
        verdicts.clear();
        filter.judgeIncoming(arriving, timer, &verdicts);
        if (linesOf(kept) != firstOccurrences(all))
            QFAIL(qPrintable(QStringLiteral("differs after batch %1").arg(batch)));
        QCOMPARE(QList<std::uint8_t>(verdicts.begin(), verdicts.end()), expectedVerdicts);
    }
    QCOMPARE(filter.kept(), kept.count());
}

void TestRepeatedLines::linesThatShareTheTagStayApart()
{
    // Two different lines whose keyed hashes of their stored UTF-8 bytes agree in the upper half,
    // the tag that places a line in the table and settles most comparisons: only a comparison
    // of the text tells them apart. They have one length, so that the length does not either.
    constexpr std::uint64_t key = 0x5eed'2016'0328'0001;
    LineList candidates;
    std::unordered_map<std::uint32_t, qsizetype> seen;
    qsizetype first = -1, second = -1;
    for (int i = 0; i < 2'000'000 && first < 0; ++i) {
        candidates.Add(QStringLiteral("中文 %1 é").arg(i, 7, 10, QLatin1Char('0')));
        const LineList::Bytes bytes = candidates.storedBytes(candidates.Count() - 1);
        const std::uint32_t tag = std::uint32_t(linehash::hashBytes(bytes.data, bytes.size, key) >> 32);
        const auto [at, inserted] = seen.emplace(tag, candidates.Count() - 1);
        if (!inserted) {
            first = at->second;
            second = candidates.Count() - 1;
        }
    }
    QVERIFY(first >= 0);
    const QString a = candidates[first], b = candidates[second];
    qInfo("%s and %s share a tag", qPrintable(a), qPrintable(b));

    FirstOccurrences kept;
    RepeatedLineFilter filter(kept, key);
    YieldTimer timer({});
    filter.judgeIncoming(listOf({a, b, a, b, b}), timer);
    QCOMPARE(filter.overflowed(), std::size_t(0));
    QCOMPARE(linesOf(kept), QStringList({a, b}));
}

void TestRepeatedLines::linesWithOneHash_data()
{
    QTest::addColumn<int>("batches");
    QTest::addColumn<bool>("bothHashes");
    for (bool both : {false, true}) {
        const char* hashes = both ? "both hashes" : "first hash";
        QTest::addRow("one batch, %s", hashes) << 1 << both;
        QTest::addRow("many batches, %s", hashes) << 37 << both;
    }
}

// Every line gets the same hash, as a file built against the key would give (and, in the worst
// case, the same second hash too): distinct lines must all be kept and repeats removed, across
// the tables' growth, whichever way lines arrive.
void TestRepeatedLines::linesWithOneHash()
{
    QFETCH(int, batches);
    QFETCH(bool, bothHashes);
    // Lines that share long beginnings, are prefixes of one another or differ only after a NUL,
    // so the eight leading bytes settle few comparisons.
    QRandomGenerator random(1821);
    QStringList input;
    for (int i = 0; i < 30'000; ++i) {
        const int n = random.bounded(6000);
        QString line = QStringLiteral("same beginning, then %1").arg(n);
        if (n % 3 == 0)
            line.truncate(random.bounded(3) + 20);
        if (n % 5 == 0)
            line += QChar(u'\0') + QString::number(n % 7);
        input << line;
    }
    const QStringList expected = firstOccurrences(input);
    QVERIFY(expected.size() > 1000);

    FirstOccurrences kept;
    RepeatedLineFilter filter(kept);
    filter.useConstantHashForTesting(0x0123'4567'89ab'cdef, bothHashes);
    YieldTimer timer({});
    const qsizetype perBatch = input.size() / batches + 1;
    for (qsizetype at = 0; at < input.size(); at += perBatch)
        filter.judgeIncoming(listOf(input.mid(at, perBatch)), timer);
    QVERIFY(bothHashes ? filter.overflowed() > std::size_t(expected.size()) / 2
                       : filter.inSecondTable() > std::size_t(expected.size()) / 2);
    QCOMPARE(filter.kept(), std::size_t(expected.size()));
    QCOMPARE(linesOf(kept), expected);
}

// Lines whose home slots in the first table agree while it is small crowd one chain, and go down
// to the second table. When the table grows their homes part, and each is offered its chain
// again: it must move up and leave the second table, since an equal line now looks only up
// there. A later copy of each must still be found, and nothing kept twice.
void TestRepeatedLines::crowdedLinesMoveBackUpWhenTheTableGrows()
{
    constexpr std::uint64_t key = 0x5eed'2016'0328'0002;
    constexpr std::uint32_t smallMask = 1023;  // the first table's mask at its smallest
    QStringList sameHome;
    std::uint32_t home = 0;
    LineList probe;
    for (int i = 0; sameHome.size() < 90 && i < 1'000'000; ++i) {
        const QString line = QStringLiteral("crowded line %1").arg(i);
        probe.Clear();
        probe.Add(line);
        const LineList::Bytes bytes = probe.storedBytes(0);
        const auto tag = std::uint32_t(linehash::hashBytes(bytes.data, bytes.size, key) >> 32);
        if (sameHome.isEmpty())
            home = tag & smallMask;
        if ((tag & smallMask) == home)
            sameHome << line;
    }
    QCOMPARE(sameHome.size(), 90);
    QStringList others;
    for (int i = 0; i < 3000; ++i)
        others << QStringLiteral("other line %1").arg(i);

    FirstOccurrences kept;
    RepeatedLineFilter filter(kept, key);
    YieldTimer timer({});
    filter.judgeIncoming(listOf(sameHome), timer);
    const std::size_t down = filter.inSecondTable();
    QVERIFY2(down > 0, "no line crowded the chain");
    filter.judgeIncoming(listOf(others), timer);  // the first table grows
    QVERIFY2(filter.inSecondTable() < down, qPrintable(QString::number(filter.inSecondTable())));
    filter.judgeIncoming(listOf(sameHome + others.mid(0, 100)), timer);

    QCOMPARE(linesOf(kept), sameHome + others);
}

// Each kept line is a record padded to four bytes, found by its reference: lines of every length
// around the padding, empty ones, NULs and bytes above 0x7F must come back whole, by reference and
// in order.
void TestRepeatedLines::firstOccurrencesReadBackWhole()
{
    std::vector<QByteArray> lines;
    for (int size = 0; size <= 9; ++size)
        lines.push_back(QByteArray(size, char('a' + size)));
    lines.push_back(QByteArray("\0x\0", 3));
    lines.push_back(QByteArray("\xE4\xB8\xAD\xED\xA0\x80"));
    lines.push_back(QByteArray(70000, 'z'));
    lines.push_back(QByteArray());
    FirstOccurrences kept;
    std::vector<FirstOccurrences::Ref> refs;
    for (const QByteArray& line : lines) {
        refs.push_back(kept.nextRef());
        kept.add(line.constData(), std::size_t(line.size()));
    }
    QCOMPARE(kept.count(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineList::Bytes line = kept.at(refs[i]);
        QCOMPARE(QByteArray(line.data, qsizetype(line.size)), lines[i]);
    }
    std::size_t next = 0;
    kept.forEach([&](const LineList::Bytes& line) {
        QVERIFY(next < lines.size());
        QCOMPARE(QByteArray(line.data, qsizetype(line.size)), lines[next++]);
    });
    QCOMPARE(next, lines.size());
}

QTEST_GUILESS_MAIN(TestRepeatedLines)
#include "tst_repeatedlines.moc"
