// The bytes handed to the thread that writes them arrive whole and in order, whatever the sizes
// of the pieces, and a write that fails stops the rest and is told to the maker.

#include "io/WriteBehind.h"

#include <QRandomGenerator>
#include <QTest>

#include <atomic>

using namespace txtmerge;

class TestWriteBehind final : public QObject
{
    Q_OBJECT
private slots:
    void bytesArriveInOrder_data();
    void bytesArriveInOrder();
    void failureStopsTheRest();
};

void TestWriteBehind::bytesArriveInOrder_data()
{
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("largest");
    QTest::newRow("a few bytes, written by drain") << 3 << 10;
    QTest::newRow("many small pieces") << 20000 << 2000;
    QTest::newRow("pieces larger than a block") << 12 << (9 << 20);
}

void TestWriteBehind::bytesArriveInOrder()
{
    QFETCH(int, pieces);
    QFETCH(int, largest);
    QByteArray written;
    std::atomic<int> calls = 0;
    WriteBehind behind([&](const char* data, std::size_t size) {
        written.append(data, qsizetype(size));
        ++calls;
        return true;
    });
    QRandomGenerator random(7);
    QByteArray expected;
    for (int i = 0; i < pieces; ++i) {
        // Each piece its own byte, so that a piece out of place shows.
        const QByteArray piece(random.bounded(1, largest + 1), char(i % 251));
        expected += piece;
        QVERIFY(behind.put(piece.constData(), std::size_t(piece.size())));
    }
    QVERIFY(behind.drain());
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
    QVERIFY(calls > 0);
}

void TestWriteBehind::failureStopsTheRest()
{
    std::atomic<int> calls = 0;
    WriteBehind behind([&](const char*, std::size_t) { return ++calls < 2; });
    const QByteArray block(5 << 20, 'x');
    bool failed = false;
    for (int i = 0; i < 20 && !failed; ++i)
        failed = !behind.put(block.constData(), std::size_t(block.size()));
    QVERIFY(!behind.drain());
    const int after = calls;
    QCOMPARE(after, 2);  // the second write failed, and nothing was tried after it
    QVERIFY(!behind.put("y", 1));
    QVERIFY(!behind.drain());
    QCOMPARE(int(calls), after);
}

QTEST_GUILESS_MAIN(TestWriteBehind)
#include "tst_writebehind.moc"
