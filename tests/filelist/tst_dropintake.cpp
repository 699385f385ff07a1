/*
 * Drops files on the main window and checks what the list and the status line show afterwards.
 * Most cases write files into a scratch folder, pass their paths to dropFiles() and then read the
 * grid by column: 0 number, 1 name, 2 size, 3 folder. One case sends real drag and drop events to
 * the window and to both parts of the grid instead. The rules pinned down are that names are taken
 * in drop order, that the first name without a .txt or .rtf ending stops the rest, and that each
 * drop replaces the status text. Every case has its own fixture and window, created in that order
 * and deleted in reverse.
 */
#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace txtmerge;

namespace {

// Compared with the status line as a whole, so the window's text has to match it to the character.
const QString refusal = QStringLiteral("提示: 只能合并.txt或.rtf文件！");

QStringList numbers(const TfrmMain& window)
{
    return gridColumn(window, 0);
}
QStringList names(const TfrmMain& window)
{
    return gridColumn(window, 1);
}

// Reads an alignment out of a model's answer, which may be stored as a plain int or as Qt's flag
// type; handling both keeps the test independent of the model's choice.
Qt::Alignment alignmentOf(const QVariant& value)
{
    return value.typeId() == QMetaType::Int ? Qt::Alignment(value.toInt())
                                            : value.value<Qt::Alignment>();
}

} // namespace

class TestDropIntake final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void acceptsOnlyTxtAndRtfNames_data();
    void acceptsOnlyTxtAndRtfNames();
    void twoFilesAreListedInDropOrder();
    void refusedNameStopsTheDrop();
    void sameFileTwiceIsListedTwice();
    void folderNamedTxtIsListedWithoutSize();
    void longPathIsListedWhole();
    void realDropEventListsFiles_data();
    void realDropEventListsFiles();
    void alignment();

private:
    // Returns the full path of a new file in the scratch folder. The content matters only to tests
    // that check the size column.
    QString makeFile(const QString& name, const QByteArray& content = "x\r\n");

    WindowFixture* m_fixture = nullptr;
    TfrmMain* m_window = nullptr;
};

void TestDropIntake::init()
{
    m_fixture = new WindowFixture;
    m_window = new TfrmMain;
    QVERIFY(showWindow(*m_window));
    // Only the heading row is there, so the counts in the tests are always files + 1.
    QCOMPARE(m_window->grid()->RowCount(), 1);
}

void TestDropIntake::cleanup()
{
    // The window goes before the fixture, the reverse of init().
    delete m_window;
    m_window = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
}

QString TestDropIntake::makeFile(const QString& name, const QByteArray& content)
{
    const QString path = m_fixture->filePath(name);
    writeBytes(path, content);
    return path;
}

void TestDropIntake::acceptsOnlyTxtAndRtfNames_data()
{
    // Each name is dropped alone, so "accepted" decides between one listed row and a refusal with
    // an empty list.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("mixed case .TxT") << "Notes.TxT" << true;
    QTest::newRow("upper case .RTF") << "x.RTF" << true;
    QTest::newRow("two extensions") << "archive.tar.txt" << true;
    // Nothing has to stand before the extension, and a leading dot does not hide a dropped file.
    QTest::newRow("name is only .txt") << ".txt" << true;
    QTest::newRow("Chinese name with spaces") << "合并 文件.txt" << true;
    QTest::newRow("no extension") << "readme" << false;
    QTest::newRow(".text") << "data.text" << false;
    QTest::newRow(".txt.bak") << "a.txt.bak" << false;
    QTest::newRow("shorter than four") << "txt" << false;
    // The path is checked as text: with the slash at the end it no longer ends in .txt and is
    // refused, though the same folder without the slash would be listed.
    QTest::newRow("path ending in a separator") << "sub.txt/" << false;
}

void TestDropIntake::acceptsOnlyTxtAndRtfNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);

    QString path;
    if (name.endsWith(QLatin1Char('/'))) {
        // A name ending in a slash cannot be written as a file, so a folder is made, without the
        // slash, and the path is dropped with it.
        QVERIFY(QDir(m_fixture->filePath(QString())).mkdir(name.chopped(1)));
        path = m_fixture->filePath(name);
    } else {
        path = makeFile(name);
    }
    dropFiles(*m_window, {path});

    if (accepted) {
        QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QString());
        QCOMPARE(names(*m_window), QStringList{name});
        QCOMPARE(gridColumn(*m_window, 3), QStringList{QFileInfo(path).absolutePath() + '/'});
    } else {
        QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), refusal);
        QCOMPARE(m_window->grid()->RowCount(), 1);
    }
}

void TestDropIntake::twoFilesAreListedInDropOrder()
{
    // Six bytes are 6 / 1024 = 0.0059, shown as 0.01 KB; the 1536 bytes of b.rtf are exactly 1.50
    // KB.
    const QString a = makeFile("a.txt", "hello!");
    const QString b = makeFile("b.rtf", QByteArray(1536, 'b'));
    const QString folder = QFileInfo(a).absolutePath() + '/';
    // The text a new window starts with. It differs from the empty line expected after the drop,
    // so the clearing can be seen.
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QStringLiteral("提示:"));

    dropFiles(*m_window, {a, b});

    QCOMPARE(m_window->grid()->RowCount(), 3);
    QCOMPARE(numbers(*m_window), QStringList({"1", "2"}));
    QCOMPARE(names(*m_window), QStringList({"a.txt", "b.rtf"}));
    QCOMPARE(gridColumn(*m_window, 2), QStringList({"0.01 KB", "1.50 KB"}));
    QCOMPARE(gridColumn(*m_window, 3), QStringList({folder, folder}));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QString());
}

void TestDropIntake::refusedNameStopsTheDrop()
{
    const QString a = makeFile("a.txt");
    const QString doc = makeFile("b.doc");
    const QString c = makeFile("c.txt");

    // a.txt stays listed, b.doc is refused, and c.txt is not looked at although its name would do.
    dropFiles(*m_window, {a, doc, c});
    QCOMPARE(names(*m_window), QStringList{"a.txt"});
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), refusal);

    // The next drop empties the status line and goes on numbering from the list.
    dropFiles(*m_window, {c});
    QCOMPARE(names(*m_window), QStringList({"a.txt", "c.txt"}));
    QCOMPARE(numbers(*m_window), QStringList({"1", "2"}));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QString());

    // A drop without names only empties the status line.
    dropFiles(*m_window, {doc});
    dropFiles(*m_window, {});
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QString());
    // The heading and the two files from before: neither of the last two drops added a row.
    QCOMPARE(m_window->grid()->RowCount(), 3);
}

void TestDropIntake::sameFileTwiceIsListedTwice()
{
    const QString a = makeFile("a.txt");
    dropFiles(*m_window, {a});
    dropFiles(*m_window, {a});
    QCOMPARE(numbers(*m_window), QStringList({"1", "2"}));
    QCOMPARE(names(*m_window), QStringList({"a.txt", "a.txt"}));
}

void TestDropIntake::folderNamedTxtIsListedWithoutSize()
{
    // The name alone decides in a drop, so a folder called old.txt passes and shows a size of
    // zero. Adding a whole folder, in contrast, skips such subfolders.
    QVERIFY(QDir(m_fixture->filePath(QString())).mkdir("old.txt"));
    dropFiles(*m_window, {m_fixture->filePath("old.txt")});
    QCOMPARE(names(*m_window), QStringList{"old.txt"});
    QCOMPARE(gridColumn(*m_window, 2), QStringList{"0.00 KB"});
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QString());
}

void TestDropIntake::longPathIsListedWhole()
{
    QString folder = m_fixture->filePath(QString());
    for (int depth = 0; depth < 6; ++depth) {
        // Six levels of 50 letters and a slash add 306 characters, which takes the path past 300
        // while each single name stays short enough for common file systems.
        folder += QString(50, QChar(u'a' + depth)) + '/';
        QVERIFY(QDir().mkpath(folder));
    }
    const QString path = folder + QStringLiteral("long.txt");
    QVERIFY(path.size() > 300);
    writeBytes(path, QByteArray(1536, 'x'));

    dropFiles(*m_window, {path});

    QCOMPARE(gridColumn(*m_window, 3), QStringList{folder});
    QCOMPARE(names(*m_window), QStringList{"long.txt"});
    // The size comes from the whole path: a cut one would name no file.
    QCOMPARE(gridColumn(*m_window, 2), QStringList{"1.50 KB"});
}

void TestDropIntake::realDropEventListsFiles_data()
{
    // "target" selects the widget that gets the events. An entry of "urls" with a colon is used as
    // an address as it is; one without is created as a local file.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");

    const QStringList local{"a.txt", "空 格.rtf"};
    QTest::newRow("on the window") << "window" << local << local << QString();
    QTest::newRow("on the grid") << "grid" << local << local << QString();
    QTest::newRow("on the fixed columns") << "fixed" << local << local << QString();
    // The address ends in .txt but names no local file, so it is refused like a wrong extension.
    // In the row after it the local file before the address stays and the one behind it is dropped
    // from the batch.
    QTest::newRow("web address") << "grid" << QStringList{"https://example.com/a.txt"}
                                 << QStringList{} << refusal;
    QTest::newRow("local then web address")
        << "window" << QStringList{"a.txt", "https://example.com/b.txt", "空 格.rtf"}
        << QStringList{"a.txt"} << refusal;
}

void TestDropIntake::realDropEventListsFiles()
{
    QFETCH(QString, target);
    QFETCH(QStringList, urls);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);

    QList<QUrl> dropped;
    for (const QString& item : urls)
        dropped << (item.contains(QLatin1Char(':')) ? QUrl(item)
                                                    : QUrl::fromLocalFile(makeFile(item)));
    // The events keep only a pointer to this object, so it has to outlive both of them.
    const auto mime = std::make_unique<QMimeData>();
    mime->setUrls(dropped);

    // A scroll area gets its drag and drop events on its viewport, so the grid and its fixed
    // columns, a view of their own, are each addressed there.
    QWidget* receiver = m_window;
    if (target == QLatin1String("grid"))
        receiver = control<FileGridView>(*m_window, "sg")->viewport();
    else if (target == QLatin1String("fixed"))
        receiver = control<FileGridView>(*m_window, "sg")->fixedColumnsView()->viewport();
    const QPointF at = QRectF(receiver->rect()).center();

    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &enter);
    // Qt delivers a drop only to a widget that accepted the drag first; sent by hand, the two
    // events have to be checked one by one.
    QVERIFY(enter.isAccepted());
    // The action must stay a copy, since a source that is told of a move may delete its files.
    QCOMPARE(enter.dropAction(), Qt::CopyAction);

    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &drop);
    QVERIFY(drop.isAccepted());

    // Polled, so the test holds whether the files are listed inside the drop handler or shortly
    // after it.
    QTRY_COMPARE(control<QLabel>(*m_window, "lblMsg")->text(), message);
    QTRY_COMPARE(names(*m_window), listed);
    QCOMPARE(m_window->grid()->RowCount(), listed.size() + 1);
}

void TestDropIntake::alignment()
{
    // One listed file gives the model a row 0 to ask for.
    dropFiles(*m_window, {makeFile("a.txt")});
    const FileGridModel* model = m_window->grid();
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    for (int col = 0; col < FileGridModel::ColCount; ++col) {
        // Only the number column is centred; cells and headings of a column must agree.
        const Qt::Alignment expected = col == 0 ? centred : left;
        QCOMPARE(alignmentOf(model->data(model->index(0, col), Qt::TextAlignmentRole)), expected);
        QCOMPARE(alignmentOf(model->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole)),
                 expected);
    }
}

QTEST_MAIN(TestDropIntake)
#include "tst_dropintake.moc"
