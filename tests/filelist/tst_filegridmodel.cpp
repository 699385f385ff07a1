/*
 * Checks the grid model by itself, with no window or view, and above all that its two ways of
 * counting agree. The grid calls count the header as row 0, while the file calls and the Qt model
 * count the listed files from 0, so file n is grid row n + 1. Each test fills a fresh model with
 * two files, then reads or writes through the file calls and compares the outcome with the grid
 * calls or the signals sent.
 */
#include "filelist/FileGridModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace txtmerge;

namespace {

// Two listed files under a header row, each with its texts and its bytes.
void fill(FileGridModel& grid)
{
    const QStringList header{"序号", "文件名", "文件大小", "所在路径"};
    grid.SetRowCount(3);
    for (int col = 0; col < FileGridModel::ColCount; ++col)
        grid.SetCells(col, 0, header[col]);
    for (int row = 1; row <= 2; ++row) {
        grid.SetCells(FileGridModel::NumberColumn, row, QString::number(row));
        grid.SetCells(FileGridModel::NameColumn, row, QStringLiteral("第%1章.txt").arg(row));
        grid.SetCells(FileGridModel::SizeColumn, row, QStringLiteral("1.00 KB"));
        grid.SetCells(FileGridModel::FolderColumn, row, QStringLiteral("/书/"));
        // Comes after the texts, because the bytes belong to the name and folder already in the
        // row.
        grid.SetNativePath(row, "/书/第" + QByteArray::number(row) + "章.txt");
    }
}

} // namespace

class TestFileGridModel final : public QObject
{
    Q_OBJECT
private slots:
    void filesAreTheDataRows_data();
    void filesAreTheDataRows();
    void writesOutsideTheListChangeNothing();
    void aFileWrittenAnewLosesItsBytes();
};

void TestFileGridModel::filesAreTheDataRows_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("native");

    QTest::newRow("first") << 0 << "第1章.txt"
                           << "/书/第1章.txt" << QByteArray("/书/第1章.txt");
    QTest::newRow("last") << 1 << "第2章.txt"
                          << "/书/第2章.txt" << QByteArray("/书/第2章.txt");
    // File -1 would be the header row, and file 2 a row that is not there.
    QTest::newRow("before the first") << -1 << QString() << QString() << QByteArray();
    QTest::newRow("past the last") << 2 << QString() << QString() << QByteArray();
}

void TestFileGridModel::filesAreTheDataRows()
{
    QFETCH(int, file);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QByteArray, native);
    FileGridModel grid;
    fill(grid);

    QCOMPARE(grid.fileCount(), grid.RowCount() - 1);
    QCOMPARE(grid.fileText(file, FileGridModel::NameColumn), name);
    QCOMPARE(grid.filePath(file), path);
    QCOMPARE(grid.fileNativePath(file), native);
    // Files outside the list are done at this point: for file -1 the loop would read grid row 0
    // and compare with the header's texts.
    if (!name.isEmpty()) {
        for (int col = 0; col < FileGridModel::ColCount; ++col)
            QCOMPARE(grid.fileText(file, FileGridModel::Column(col)), grid.Cells(col, file + 1));
        // The Qt model counts the same rows from 0 too.
        QCOMPARE(grid.index(file, FileGridModel::NameColumn).data().toString(), name);
    }
}

void TestFileGridModel::writesOutsideTheListChangeNothing()
{
    FileGridModel grid;
    fill(grid);
    // The spies are made after fill(), so they count nothing but signals from the two writes
    // below.
    QSignalSpy header(&grid, &QAbstractItemModel::headerDataChanged);
    QSignalSpy cells(&grid, &QAbstractItemModel::dataChanged);

    grid.setFileText(-1, FileGridModel::NameColumn, QStringLiteral("x"));
    grid.setFileText(2, FileGridModel::NameColumn, QStringLiteral("x"));

    QCOMPARE(grid.Cells(FileGridModel::NameColumn, 0), QStringLiteral("文件名"));
    // A write to file 2 must not make the list grow to hold it.
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(header.count(), 0);
    QCOMPARE(cells.count(), 0);
}

// The bytes belong to the name and folder they came with; the number and the size do not name
// the file.
void TestFileGridModel::aFileWrittenAnewLosesItsBytes()
{
    FileGridModel grid;
    fill(grid);

    grid.setFileText(0, FileGridModel::NumberColumn, QStringLiteral("7"));
    grid.setFileText(0, FileGridModel::SizeColumn, QStringLiteral("2.00 KB"));
    QCOMPARE(grid.fileNativePath(0), QByteArray("/书/第1章.txt"));
    QCOMPARE(grid.Cells(FileGridModel::NumberColumn, 1), QStringLiteral("7"));

    // filePath() follows the new folder, while the bytes would still name the old place and so
    // have to go. File 1 keeps its own.
    grid.setFileText(0, FileGridModel::FolderColumn, QStringLiteral("/别处/"));
    QCOMPARE(grid.fileNativePath(0), QByteArray());
    QCOMPARE(grid.filePath(0), QStringLiteral("/别处/第1章.txt"));
    QCOMPARE(grid.fileNativePath(1), QByteArray("/书/第2章.txt"));
}

// The model needs no widgets, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFileGridModel)
#include "tst_filegridmodel.moc"
