// A book's headings, millions of them once the removal goes on on the disk, wait in a spool that
// keeps a bound of them in memory and the rest in a private file: read back in order, whole,
// however the records fall across its blocks.

#include "io/RecordSpool.h"

#include <QRandomGenerator>
#include <QTest>

using namespace txtmerge;

class TestRecordSpool final : public QObject
{
    Q_OBJECT
private slots:
    void readsBackInOrder_data();
    void readsBackInOrder();
};

void TestRecordSpool::readsBackInOrder_data()
{
    QTest::addColumn<int>("keptBytes");
    QTest::addColumn<int>("records");
    QTest::newRow("all in memory") << 1 << 1000;
    QTest::newRow("nothing at all") << 64 << 0;
    QTest::newRow("on the disk, records across blocks") << 64 << 5000;
    QTest::newRow("records larger than a block") << 100 << 300;
}

void TestRecordSpool::readsBackInOrder()
{
    QFETCH(int, keptBytes);
    QFETCH(int, records);
    RecordSpool spool(keptBytes == 1 ? std::size_t(1) << 30 : std::size_t(keptBytes));
    QRandomGenerator random(quint32(records + keptBytes));
    QList<QByteArray> written;
    for (int i = 0; i < records; ++i) {
        // Empty ones, short ones, and now and then one of kilobytes.
        const int size = random.bounded(10) == 0 ? random.bounded(5000) : random.bounded(40);
        QByteArray record(size, '\0');
        for (char& byte : record)
            byte = char(random.bounded(256));
        spool.append(record);
        written << record;
    }
    QCOMPARE(spool.count(), std::uint64_t(records));
    for (int pass = 0; pass < 2; ++pass) {
        RecordSpool::Reader reader(spool);
        QByteArrayView record;
        qsizetype at = 0;
        while (reader.next(record)) {
            QVERIFY(at < written.size());
            QVERIFY2(record == written[at], qPrintable(QString::number(at)));
            ++at;
        }
        QCOMPARE(at, written.size());
    }
}

QTEST_GUILESS_MAIN(TestRecordSpool)
#include "tst_recordspool.moc"
