// The removal's judge shared out by hash: however many shards, and however the lines arrive or
// their hashes were chosen, each verdict is the one a single filter gives; a cancel stops every
// shard at work.

#include "base/WorkerThreads.h"
#include "base/YieldTimer.h"
#include "removal/RepeatedLineShards.h"
#include "TestSupport.h"
#include "text/LineList.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <set>

using namespace txtmerge;

namespace {

enum class Hashes
{
    Keyed,
    OneHash,
    BothHashes
};

// Short lines from a few characters, most of them repeats, and longer ones that come once, so
// that the tables grow as they fill.
QStringList someLines(quint32 seed, int count)
{
    const char16_t alphabet[] = {u'a', u'b', u' ', u'\u4E2D', u'\0'};
    QRandomGenerator random(seed);
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line;
        if (random.bounded(3) == 0) {
            line = QStringLiteral("line %1 of its own").arg(i);
        } else {
            for (int k = random.bounded(9); k > 0; --k)
                line += QChar(alphabet[random.bounded(int(std::size(alphabet)))]);
        }
        lines << line;
    }
    return lines;
}

QStringList keptBy(const RepeatedLineShards& shards)
{
    QStringList kept;
    for (unsigned shard = 0; shard < shards.count(); ++shard)
        shards.keptIn(shard).forEach([&](const LineList::Bytes& line) {
            LineList one;
            one.AddStored(line.data, line.size);
            kept << linesOf(one);
        });
    return kept;
}

struct Cancelled
{
};

} // namespace

class TestRepeatedLineShards final : public QObject
{
    Q_OBJECT
private slots:
    void shardsJudgeAsOneFilter_data();
    void shardsJudgeAsOneFilter();
    void cancelStopsEveryShard_data();
    void cancelStopsEveryShard();
};

void TestRepeatedLineShards::shardsJudgeAsOneFilter_data()
{
    QTest::addColumn<int>("shards");
    QTest::addColumn<Hashes>("hashes");
    for (int shards : {1, 2, 3, 8}) {
        QTest::addRow("%d shards, keyed hash", shards) << shards << Hashes::Keyed;
        QTest::addRow("%d shards, lines built to share a hash", shards)
            << shards << Hashes::OneHash;
        QTest::addRow("%d shards, and the second hash too", shards) << shards << Hashes::BothHashes;
    }
}

// Batches of every size, some judged side by side and some on the caller's thread alone: after
// each, every verdict must be the plain definition's, and the shards must hold the first
// occurrences, each once. Lines built to share a hash all go to one shard, whose fallback must
// take them.
void TestRepeatedLineShards::shardsJudgeAsOneFilter()
{
    QFETCH(int, shards);
    QFETCH(Hashes, hashes);
    const QStringList input = someLines(20270103, hashes == Hashes::Keyed ? 200'000 : 30'000);
    WorkerThreads workers(3, "test"); // fewer than the shards: their jobs wait their turn
    RepeatedLineShards judge(unsigned(shards), &workers);
    if (hashes != Hashes::Keyed)
        judge.useConstantHashForTesting(0x0123'4567'89ab'cdef, hashes == Hashes::BothHashes);
    YieldTimer timer({});
    std::set<QString> seen;
    QStringList expected;
    PodBuffer<std::uint8_t> verdicts;
    const int sizes[] = {5000, 1, 37, 4096, 4095, 20000, 0, 60000};
    for (qsizetype at = 0, batch = 0; at < input.size(); ++batch) {
        const QStringList lines = input.mid(at, sizes[batch % std::size(sizes)]);
        at += lines.size();
        QList<std::uint8_t> expectedVerdicts;
        for (const QString& line : lines) {
            const bool first = seen.insert(line).second;
            expectedVerdicts << (first ? 1 : 0);
            if (first)
                expected << line;
        }
        verdicts.clear();
        judge.judgeIncoming(listOf(lines), timer, &verdicts);
        if (QList<std::uint8_t>(verdicts.begin(), verdicts.end()) != expectedVerdicts)
            QFAIL(qPrintable(QStringLiteral("verdicts differ in batch %1").arg(batch)));
    }
    QCOMPARE(judge.kept(), std::size_t(expected.size()));
    QStringList kept = keptBy(judge);
    kept.sort();
    expected.sort();
    QCOMPARE(kept, expected);
    std::size_t busy = 0;
    for (unsigned shard = 0; shard < judge.count(); ++shard)
        busy += judge.keptIn(shard).count() > 0;
    if (hashes == Hashes::Keyed) {
        QCOMPARE(busy, std::size_t(shards));
    } else {
        QCOMPARE(busy, std::size_t(1));
        QVERIFY(hashes == Hashes::BothHashes
                    ? judge.overflowed() > std::size_t(expected.size()) / 2
                    : judge.inSecondTable() > std::size_t(expected.size()) / 2);
    }
}

void TestRepeatedLineShards::cancelStopsEveryShard_data()
{
    QTest::addColumn<int>("shards");
    QTest::addColumn<Hashes>("hashes");
    // Keyed: the cancel comes once the caller's thread judges its own shard. One hash (that of a
    // shard other than the caller's): the caller only waits, and meets the cancel between waits.
    QTest::newRow("2 shards, each at work") << 2 << Hashes::Keyed;
    QTest::newRow("8 shards, each at work") << 8 << Hashes::Keyed;
    QTest::newRow("2 shards, one at work, the caller waits") << 2 << Hashes::OneHash;
    QTest::newRow("8 shards, one at work, the caller waits") << 8 << Hashes::OneHash;
}

// The caller's yield throws (a cancel) while the shards judge a large batch: the throw comes back
// once no shard is at work any more. The caller stops at once; a shard at work on a worker, whose
// lines take far longer than the few waits before the cancel, stops long before their end.
void TestRepeatedLineShards::cancelStopsEveryShard()
{
    QFETCH(int, shards);
    QFETCH(Hashes, hashes);
    LineList lines;
    for (int i = 0; i < 2'000'000; ++i)
        lines.Add(QStringLiteral("distinct line %1").arg(i));
    WorkerThreads workers(unsigned(shards), "test");
    auto judge = std::make_unique<RepeatedLineShards>(unsigned(shards), &workers);
    const bool waits = hashes == Hashes::OneHash;
    if (waits)
        judge->useConstantHashForTesting(0x0123'4567'ffff'ffff); // the last shard's, not 0
    int yields = 0;
    // The caller's own shard is judged on its thread, where the yield may look at it.
    const RepeatedLineShards& seen = *judge;
    YieldTimer timer(
        [&] {
            ++yields;
            if (waits ? yields >= 4 : seen.keptIn(0).count() >= 1000)
                throw Cancelled();
        },
        waits ? std::numeric_limits<std::size_t>::max() : 64,
        std::chrono::steady_clock::duration::zero());
    bool cancelled = false;
    try {
        judge->judgeIncoming(lines, timer);
    } catch (const Cancelled&) {
        cancelled = true;
    }
    QVERIFY(cancelled);
    // With every shard at work the others may have come to their end before the cancel, on a
    // busy machine; the one shard of the lines built to share a hash cannot have.
    const std::size_t most =
        waits ? std::size_t(lines.Count()) / 2 : std::size_t(lines.Count()) - 1;
    QVERIFY2(judge->kept() <= most, qPrintable(QString::number(judge->kept())));
    judge.reset(); // nothing of it is still in use on a worker
}

QTEST_GUILESS_MAIN(TestRepeatedLineShards)
#include "tst_repeatedlineshards.moc"
