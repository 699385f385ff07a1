#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace txtmerge;

namespace {

// What the list commands must leave alone on the status line.
const QString untouched = QStringLiteral("status before the command");

const QStringList headerTexts{"序号", "文件名", "文件大小", "所在路径"};

QStringList headerRow(const TfrmMain& window)
{
    QStringList texts;
    for (int col = 0; col < FileGridModel::ColCount; ++col)
        texts << window.grid()->Cells(col, 0);
    return texts;
}

// The centre of a grid cell (data rows from 1) in a view's viewport coordinates.
QPoint cellCentre(const QTableView* view, int gridRow, int col)
{
    return view->visualRect(view->model()->index(gridRow - 1, col)).center();
}

// A double click as the window system delivers it: press, release, double click, release.
// (QTest's own double click on a widget sends the double-click event alone.)
void doubleClick(QWidget* viewport, const QPoint& at)
{
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

} // namespace

// Records the files handed to the desktop.
class OpenCatcher final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestFileListCommands final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void deleteKeepsNumbers();
    void deleteOnlyRowAndOnEmptyList();
    void clearLongListLeavesHeader();
    void commandsDuringALongDropSeeEveryRow();
    void dragMovesRow_data();
    void dragMovesRow();
    void rightPressOpensMenuOnCurrentRow_data();
    void rightPressOpensMenuOnCurrentRow();
    void doubleClickOpensCurrentRowsFile_data();
    void doubleClickOpensCurrentRowsFile();
    void doubleClickOpensOnlyRegularFiles_data();
    void doubleClickOpensOnlyRegularFiles();

private:
    // Writes each file with its own name as its one line, drops them all, and returns the paths.
    QStringList listFiles(const QStringList& names);
    QByteArray mergeOutput();

    WindowFixture* m_fixture = nullptr;
    TfrmMain* m_window = nullptr;
    OpenCatcher* m_opened = nullptr;
};

void TestFileListCommands::init()
{
    m_fixture = new WindowFixture;
    m_window = new TfrmMain;
    m_opened = new OpenCatcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), m_opened, "open");
    QVERIFY(showWindow(*m_window));
}

void TestFileListCommands::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    delete m_opened;
    delete m_window;
    delete m_fixture;
    m_opened = nullptr;
    m_window = nullptr;
    m_fixture = nullptr;
}

QStringList TestFileListCommands::listFiles(const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names) {
        paths << m_fixture->filePath(name);
        writeBytes(paths.last(), name.toUtf8() + "\r\n");
    }
    dropFiles(*m_window, paths);
    m_window->ShowMessage(untouched);
    return paths;
}

// Merges the list as it stands into UTF-8 without the options and returns the output's bytes.
QByteArray TestFileListCommands::mergeOutput()
{
    QTemporaryDir output;
    control<QComboBox>(*m_window, "chkEncode")->setCurrentIndex(4);
    control<QCheckBox>(*m_window, "chkAddFileName")->setChecked(false);
    control<QCheckBox>(*m_window, "chkAddBlankLine")->setChecked(false);
    control<QCheckBox>(*m_window, "chkDeleteRepeat")->setChecked(false);
    control<QLineEdit>(*m_window, "edtOutputFolder")->setText(output.path());
    control<QLineEdit>(*m_window, "edtOutputName")->setText(QStringLiteral("out"));

    // A failed merge shows a modal box; close it so the failure is reported, not waited on.
    QStringList errors;
    QTimer guard;
    connect(&guard, &QTimer::timeout, [&errors] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            errors << box->text();
            box->close();
        }
    });
    guard.start(50);
    if (!mergeAndWait(*m_window))
        return QByteArray();
    guard.stop();
    if (!errors.isEmpty())
        qWarning("merge failed: %s", qPrintable(errors.join(u'\n')));
    const QString path = output.filePath(QStringLiteral("out.txt"));
    return errors.isEmpty() && QFile::exists(path) ? readBytes(path) : QByteArray();
}

void TestFileListCommands::deleteKeepsNumbers()
{
    listFiles({"a.txt", "b.txt", "c.txt"});
    control<FileGridView>(*m_window, "sg")->setCurrentGridRow(2);
    control<QAction>(*m_window, "miDelete")->trigger();

    QCOMPARE(gridColumn(*m_window, 0), QStringList({"1", "3"}));
    QCOMPARE(gridColumn(*m_window, 1), QStringList({"a.txt", "c.txt"}));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), untouched);

    dropFiles(*m_window, {m_fixture->filePath("b.txt")});
    QCOMPARE(gridColumn(*m_window, 0), QStringList({"1", "3", "3"}));
    QCOMPARE(gridColumn(*m_window, 1), QStringList({"a.txt", "c.txt", "b.txt"}));
}

void TestFileListCommands::deleteOnlyRowAndOnEmptyList()
{
    listFiles({"a.txt"});
    QCOMPARE(control<FileGridView>(*m_window, "sg")->currentGridRow(), 1);
    control<QAction>(*m_window, "miDelete")->trigger();
    QCOMPARE(m_window->grid()->RowCount(), 1);
    QCOMPARE(control<FileGridView>(*m_window, "sg")->currentGridRow(), 0);

    control<QAction>(*m_window, "miDelete")->trigger();
    QCOMPARE(m_window->grid()->RowCount(), 1);
    QCOMPARE(headerRow(*m_window), headerTexts);
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), untouched);
}

// A long drop shows its rows to the grid in batches; a command that runs in one of its yields
// must still act on the rows listed so far, and the view must end up knowing every row.
void TestFileListCommands::commandsDuringALongDropSeeEveryRow()
{
    QStringList paths;
    for (int i = 0; i < 3000; ++i)
        paths << m_fixture->filePath(QStringLiteral("n%1.txt").arg(i));
    writeBytes(paths.first(), "x");
    // A zero timer fires once in each of the drop's yields; the delete comes in the 500th.
    int yields = 0, listedWhenDeleting = 0;
    QTimer eachYield;
    connect(&eachYield, &QTimer::timeout, [&] {
        if (++yields != 500)
            return;
        listedWhenDeleting = m_window->grid()->RowCount() - 1;
        control<FileGridView>(*m_window, "sg")->setCurrentGridRow(1);
        control<QAction>(*m_window, "miDelete")->trigger();
    });
    eachYield.start(0);
    dropFiles(*m_window, paths);
    eachYield.stop();

    QVERIFY(listedWhenDeleting > 100 && listedWhenDeleting < 3000);
    const FileGridModel* grid = m_window->grid();
    QCOMPARE(grid->RowCount(), 3000); // one of the 3000 rows was deleted
    QCOMPARE(grid->rowCount(), grid->RowCount() - 1);
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("n1.txt"));
    QCOMPARE(grid->data(grid->index(2998, 1), Qt::DisplayRole).toString(),
             QStringLiteral("n2999.txt"));
    // Rows listed after the delete are numbered from the shorter list.
    QCOMPARE(grid->Cells(0, 2999), QStringLiteral("2999"));
    QCOMPARE(grid->Cells(0, listedWhenDeleting - 1), QString::number(listedWhenDeleting));
}

void TestFileListCommands::clearLongListLeavesHeader()
{
    constexpr int rows = 20000;
    FileGridModel* grid = m_window->grid();
    grid->SetRowCount(rows + 1);
    for (int row = 1; row <= rows; ++row)
        for (int col = 0; col < FileGridModel::ColCount; ++col)
            grid->SetCells(col, row, QString::number(row * 10 + col));
    control<FileGridView>(*m_window, "sg")->setCurrentGridRow(rows / 2);
    m_window->ShowMessage(untouched);

    control<QAction>(*m_window, "miClean")->trigger();
    QCOMPARE(grid->RowCount(), 1);
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(headerRow(*m_window), headerTexts);
    QCOMPARE(control<FileGridView>(*m_window, "sg")->currentGridRow(), 0);

    // Clearing the empty list changes nothing; the next file is numbered from 1 again.
    control<QAction>(*m_window, "miClean")->trigger();
    QCOMPARE(headerRow(*m_window), headerTexts);
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), untouched);
    listFiles({"a.txt"});
    QCOMPARE(gridColumn(*m_window, 0), QStringList{"1"});
    QCOMPARE(control<FileGridView>(*m_window, "sg")->currentGridRow(), 1);
}

void TestFileListCommands::dragMovesRow_data()
{
    // The press is on the fixed columns (number cell) or on the folder cell of the main view;
    // a release row of 0 is below the last row.
    QTest::addColumn<bool>("onFixedCells");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("row 3 above row 1") << true << 3 << 1 << QStringList{"3", "1", "2"};
    QTest::newRow("row 1 below row 3") << true << 1 << 3 << QStringList{"2", "3", "1"};
    QTest::newRow("row 2 onto row 1") << true << 2 << 1 << QStringList{"2", "1", "3"};
    QTest::newRow("released on its own row") << true << 2 << 2 << QStringList{"1", "2", "3"};
    QTest::newRow("released below the rows") << true << 3 << 0 << QStringList{"1", "2", "3"};
    QTest::newRow("press on the folder cell") << false << 3 << 1 << QStringList{"1", "2", "3"};
}

void TestFileListCommands::dragMovesRow()
{
    QFETCH(bool, onFixedCells);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);

    listFiles({"1.txt", "2.txt", "3.txt"});
    FileGridView* sg = control<FileGridView>(*m_window, "sg");
    sg->setCurrentGridRow(2);

    QTableView* view = onFixedCells ? sg->fixedColumnsView() : static_cast<QTableView*>(sg);
    const int col = onFixedCells ? 0 : 3;
    const QPoint pressAt = cellCentre(view, from, col);
    const QPoint releaseAt = to > 0 ? cellCentre(view, to, col)
                                    : cellCentre(view, 3, col) + QPoint(0, 3 * sg->rowHeight(0));
    QVERIFY(view->viewport()->rect().contains(releaseAt));
    QCOMPARE(view->indexAt(releaseAt).isValid(), to > 0);

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, pressAt);
    if (onFixedCells)
        QCOMPARE(sg->currentGridRow(), 2);
    QTest::mouseMove(view->viewport(), (pressAt + releaseAt) / 2);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, releaseAt);

    QCOMPARE(gridColumn(*m_window, 0), order);
    QStringList names;
    for (const QString& number : order)
        names << number + ".txt";
    QCOMPARE(gridColumn(*m_window, 1), names);
    // A row move leaves the same file current, wherever that file went.
    if (onFixedCells)
        QCOMPARE(m_window->grid()->Cells(1, sg->currentGridRow()), QStringLiteral("2.txt"));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), untouched);

    // Files dropped afterwards still go to the end, and the merge reads the rows top down.
    listFiles({"4.txt"});
    QCOMPARE(gridColumn(*m_window, 0), order + QStringList{"4"});
    QByteArray expected("\xEF\xBB\xBF");
    for (const QString& name : names + QStringList{"4.txt"})
        expected += name.toUtf8() + "\r\n";
    QCOMPARE(mergeOutput(), expected);
}

void TestFileListCommands::rightPressOpensMenuOnCurrentRow_data()
{
    QTest::addColumn<bool>("onFixedCells");
    QTest::newRow("on the folder cell") << false;
    QTest::newRow("on the number cell") << true;
}

void TestFileListCommands::rightPressOpensMenuOnCurrentRow()
{
    QFETCH(bool, onFixedCells);
    listFiles({"a.txt", "b.txt", "c.txt"});
    FileGridView* sg = control<FileGridView>(*m_window, "sg");
    sg->setCurrentGridRow(1);

    QTableView* view = onFixedCells ? sg->fixedColumnsView() : static_cast<QTableView*>(sg);
    const QPoint at = cellCentre(view, 3, onFixedCells ? 0 : 3);
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    QCOMPARE(sg->currentGridRow(), 1);
    QTRY_VERIFY(control<QMenu>(*m_window, "pm1")->isVisible());

    // The whole menu is checked with the add commands; here its first two entries matter.
    const QList<QAction*> actions = control<QMenu>(*m_window, "pm1")->actions();
    QVERIFY(actions.size() >= 2);
    QCOMPARE(actions[0]->text(), QStringLiteral("删除所选记录"));
    QCOMPARE(actions[1]->text(), QStringLiteral("清空全部记录"));
    QCOMPARE(actions[0], control<QAction>(*m_window, "miDelete"));
    QCOMPARE(actions[1], control<QAction>(*m_window, "miClean"));

    control<QMenu>(*m_window, "pm1")->hide();
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
    QCOMPARE(sg->currentGridRow(), 1);
    // The delete entry removes the current row, not the one under the pointer.
    actions[0]->trigger();
    QCOMPARE(gridColumn(*m_window, 1), QStringList({"b.txt", "c.txt"}));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), untouched);
}

void TestFileListCommands::doubleClickOpensCurrentRowsFile_data()
{
    QTest::addColumn<bool>("onFixedCells");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("opened");

    QTest::newRow("folder cell of row 2") << false << 2 << 2;
    QTest::newRow("folder cell of row 3") << false << 3 << 3;
    // A press on the fixed cells leaves the current row, so its file is the one opened.
    QTest::newRow("number cell of row 3 while row 1 is current") << true << 3 << 1;
}

void TestFileListCommands::doubleClickOpensCurrentRowsFile()
{
    QFETCH(bool, onFixedCells);
    QFETCH(int, clicked);
    QFETCH(int, opened);

    const QStringList paths = listFiles({"a b.txt", "文件#1.txt", "50%.rtf"});
    FileGridView* sg = control<FileGridView>(*m_window, "sg");
    sg->setCurrentGridRow(1);
    QTableView* view = onFixedCells ? sg->fixedColumnsView() : static_cast<QTableView*>(sg);
    doubleClick(view->viewport(), cellCentre(view, clicked, onFixedCells ? 0 : 3));

    QCOMPARE(m_opened->urls.size(), 1);
    QVERIFY(m_opened->urls[0].isLocalFile());
    QCOMPARE(m_opened->urls[0].toLocalFile(), paths[opened - 1]);
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), untouched);
}

void TestFileListCommands::doubleClickOpensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");

    QTest::newRow("regular file") << "regular" << true;
    QTest::newRow("link to a file") << "link" << true;
    QTest::newRow("file deleted after the drop") << "deleted" << false;
    QTest::newRow("FIFO named f.txt") << "fifo" << false;
    QTest::newRow("folder named f.txt") << "folder" << false;
}

void TestFileListCommands::doubleClickOpensOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);

    const QString path = m_fixture->filePath(QStringLiteral("f.txt"));
    if (kind == QLatin1String("regular") || kind == QLatin1String("deleted")) {
        writeBytes(path, "f\r\n");
    } else if (kind == QLatin1String("link")) {
        writeBytes(m_fixture->filePath(QStringLiteral("target.bin")), "f\r\n");
        QVERIFY(QFile::link(m_fixture->filePath(QStringLiteral("target.bin")), path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    }
    dropFiles(*m_window, {path});
    QCOMPARE(gridColumn(*m_window, 1), QStringList{"f.txt"});
    m_window->ShowMessage(untouched);
    if (kind == QLatin1String("deleted"))
        QVERIFY(QFile::remove(path));

    doubleClick(control<FileGridView>(*m_window, "sg")->viewport(),
                cellCentre(control<FileGridView>(*m_window, "sg"), 1, 3));

    QCOMPARE(m_opened->urls.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(m_opened->urls[0].toLocalFile(), path);
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), untouched);
}

QTEST_MAIN(TestFileListCommands)
#include "tst_filelistcommands.moc"
