/*
 * Checks how a byte count becomes the list's "KB" text and how a path becomes a byte count. Both
 * tests are data driven: Qt Test runs each function once per row of its _data partner, and the
 * row's columns are fetched by name. The two halves share the value -1, which the size query gives
 * for a path without a usable size and the text function must still turn into a zero size.
 */
#include "TestSupport.h"
#include "filelist/FileSize.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace txtmerge;

class TestFileSize final : public QObject
{
    Q_OBJECT
private slots:
    void sizeText_data();
    void sizeText();
    void querySize_data();
    void querySize();
};

void TestFileSize::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("comma");

    QTest::newRow("0") << qint64(0) << "0.00 KB" << "0,00 KB";
    // The halfway point to 0.01 KB is 5.12 bytes: 5 / 1024 is 0.0049 and gives 0.00, while 6 /
    // 1024 is 0.0059 and gives 0.01.
    QTest::newRow("5 rounds down") << qint64(5) << "0.00 KB" << "0,00 KB";
    QTest::newRow("6 rounds up") << qint64(6) << "0.01 KB" << "0,01 KB";
    QTest::newRow("128 is a half, away from zero") << qint64(128) << "0.13 KB" << "0,13 KB";
    QTest::newRow("1023") << qint64(1023) << "1.00 KB" << "1,00 KB";
    QTest::newRow("1536") << qint64(1536) << "1.50 KB" << "1,50 KB";
    QTest::newRow("10239 carries into the units") << qint64(10239) << "10.00 KB" << "10,00 KB";
    // The comma column matters here, since a German locale groups thousands by default and would
    // give 1.024,00.
    QTest::newRow("1048576, no grouping") << qint64(1048576) << "1024.00 KB" << "1024,00 KB";
    QTest::newRow("-1, no size") << qint64(-1) << "0.00 KB" << "0,00 KB";
    QTest::newRow("2^62") << (qint64(1) << 62) << "4503599627370496.00 KB"
                          << "4503599627370496,00 KB";
    // (2^63 - 1) / 1024 lies just under 2^53, so rounding to two decimals must carry through every
    // digit.
    QTest::newRow("largest size") << std::numeric_limits<qint64>::max()
                                  << "9007199254740992.00 KB" << "9007199254740992,00 KB";
}

void TestFileSize::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, point);
    QFETCH(QString, comma);
    QCOMPARE(FileSizeText(bytes, QLocale(QLocale::C)), point);
    // Both locales are passed explicitly, so the result does not depend on the machine's settings.
    QCOMPARE(FileSizeText(bytes, QLocale(QLocale::German, QLocale::Germany)), comma);
}

void TestFileSize::querySize_data()
{
    // Each row builds its entries in a fresh folder and asks for the size of one path in it.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("file") << "file" << "a.txt" << qint64(1536);
    QTest::newRow("empty file") << "empty" << "a.txt" << qint64(0);
    QTest::newRow("missing path") << "file" << "b.txt" << qint64(-1);
    QTest::newRow("path below a file") << "file" << "a.txt/b.txt" << qint64(-1);
    QTest::newRow("folder") << "folder" << "old.txt" << qint64(-1);
    QTest::newRow("file named old.txt") << "file named old.txt" << "old.txt" << qint64(1536);
    // The target's 1536 bytes are expected, so the link must be followed rather than measured
    // itself.
    QTest::newRow("link to a file") << "link" << "link.txt" << qint64(1536);
    QTest::newRow("link to a folder") << "link to folder" << "link.txt" << qint64(-1);
    QTest::newRow("dangling link") << "dangling link" << "link.txt" << qint64(-1);
    QTest::newRow("empty path") << "file" << "" << qint64(-1);
}

void TestFileSize::querySize()
{
    QFETCH(QString, setup);
    QFETCH(QString, asked);
    QFETCH(qint64, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray content(1536, 'x');
    // Each setup name used in the rows needs a branch here; without one the folder stays empty,
    // and a row expecting -1 would pass untested.
    if (setup == QLatin1String("file")) {
        writeBytes(dir.filePath("a.txt"), content);
    } else if (setup == QLatin1String("empty")) {
        writeBytes(dir.filePath("a.txt"), {});
    } else if (setup == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir("old.txt"));
    } else if (setup == QLatin1String("file named old.txt")) {
        writeBytes(dir.filePath("old.txt"), content);
    } else if (setup == QLatin1String("link")) {
        writeBytes(dir.filePath("target.bin"), content);
        QVERIFY(QFile::link(dir.filePath("target.bin"), dir.filePath("link.txt")));
    } else if (setup == QLatin1String("link to folder")) {
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QVERIFY(QFile::link(dir.filePath("sub"), dir.filePath("link.txt")));
    } else if (setup == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(dir.filePath("gone.txt"), dir.filePath("link.txt")));
    }
    // An empty name must stay empty: filePath("") would give the temporary folder's own path and
    // repeat the folder case.
    const QString path = asked.isEmpty() ? QString() : dir.filePath(asked);
    QCOMPARE(QueryFileSize(path), expected);
}

QTEST_GUILESS_MAIN(TestFileSize)
#include "tst_filesize.moc"
