// The ways into the list besides a drop (the add dialogs, Qt's own ones here), the sort by file
// name and the keys on the grid.

#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <sys/stat.h>

using namespace txtmerge;

namespace {

// Compared whole with the text of lblMsg, so a change of wording in the window has to be made here
// too.
const QString refusal = QStringLiteral("提示: 只能合并.txt或.rtf文件！");

// The folder in the form column 3 shows it: absolute, with a closing slash, so that column 3
// followed by column 1 is the file's full path.
QString withSeparator(const QString& folder)
{
    return QFileInfo(folder).absoluteFilePath() + QLatin1Char('/');
}

// The number column of a list that is numbered straight through: oneToN(3) gives "1", "2", "3",
// and oneToN(0) an empty list.
QStringList oneToN(int n)
{
    QStringList numbers;
    for (int i = 1; i <= n; ++i)
        numbers << QString::number(i);
    return numbers;
}

// The file dialog of that name once it is shown.
QFileDialog* shownDialog(const TfrmMain& window, const char* name)
{
    // A dialog that exists but is not visible yet gives null as well, so callers wait on this with
    // QTRY_VERIFY before they use the result.
    auto* dialog = window.findChild<QFileDialog*>(QLatin1String(name));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Types the names into the dialog's name field as a user would, quoted when there are several,
// and presses Enter.
void typeAndAccept(QFileDialog* dialog, const QStringList& names)
{
    // The object name Qt gives the name field of its own dialog. A native dialog has no such
    // child, which is why init() turns those off.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->clear();
    QString text;
    // A single name goes in bare, and so does a folder's path. With several, the quotes keep the
    // spaces inside a name from splitting it: "part 10.txt" "part 2.rtf".
    if (names.size() == 1)
        text = names.first();
    else
        for (const QString& name : names)
            text += QLatin1Char('"') + name + QStringLiteral("\" ");
    // The dialog rewrites the field from the files it selects unless the field has the focus.
    dialog->activateWindow();
    QTRY_VERIFY(edit->hasFocus());
    // Set whole rather than typed key by key: the completer would otherwise pop up under the
    // typing, depending on how far the dialog has read the folder, and take the Return.
    edit->setText(text);
    // Makes sure the dialog has not rewritten the field before Return hands its text over.
    QCOMPARE(edit->text(), text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// The tests drive a window through its actions, drops and key presses, then read the result from
// the grid's columns: 0 the number, 1 the name, 2 the size, 3 the folder. Grid row 0 is the
// header, so an empty list has a RowCount() of 1.
class TestAddAndSort final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuItemsFollowTheCommands();
    void menuOpensOnEmptyList();
    void addFilesThroughDialog_data();
    void addFilesThroughDialog();
    void dialogsStartInOutputFolderThenLastListedFolder();
    void addFolderListsItsTextFiles();
    void addFolderWithoutTextFilesSaysSo_data();
    void addFolderWithoutTextFilesSaysSo();
    void sortByName_data();
    void sortByName();
    void keys_data();
    void keys();

private:
    // A folder under the scratch folder holding an empty file of each name.
    QString makeFolder(const QString& folder, const QStringList& names);

    WindowFixture* m_fixture = nullptr;
    TfrmMain* m_window = nullptr;
};

// Qt Test runs this before each test and before each data row of one, so no row starts with the
// list another has left.
void TestAddAndSort::init()
{
    m_fixture = new WindowFixture;
    m_window = new TfrmMain;
    // Has to be set before a dialog opens: the tests find the dialogs as QFileDialog children and
    // type into their name field.
    m_window->fileList()->setUseNativeDialogs(false);
    QVERIFY(showWindow(*m_window));
}

// Deletes in the reverse order of init(), the window before the fixture, and clears the pointers
// so that none is left dangling between tests.
void TestAddAndSort::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
}

// Makes missing parent folders too and returns the folder's path. It may be called again for the
// same folder, as sortByName() does: mkpath() succeeds on a folder that exists, and the files are
// written anew. Each file gets the three bytes "x\r\n".
QString TestAddAndSort::makeFolder(const QString& folder, const QStringList& names)
{
    const QString path = m_fixture->filePath(folder);
    // QVERIFY returns without a value, so it cannot stand in a function that returns one; qFatal
    // ends the program instead.
    if (!QDir().mkpath(path))
        qFatal("cannot make %s", qPrintable(path));
    for (const QString& name : names)
        writeBytes(path + QLatin1Char('/') + name, "x\r\n");
    return path;
}

// Compares pointers first, so that each place in the pop-up menu holds the very action the window
// knows by that name, and then the texts. A new or moved item has to be entered here as well.
void TestAddAndSort::menuItemsFollowTheCommands()
{
    const QList<QAction*> actions = control<QMenu>(*m_window, "pm1")->actions();
    // Six commands and two separators; the separators, at 2 and 6, count in the indexes.
    QCOMPARE(actions.size(), 8);
    QCOMPARE(actions[0], control<QAction>(*m_window, "miDelete"));
    QCOMPARE(actions[1], control<QAction>(*m_window, "miClean"));
    QVERIFY(actions[2]->isSeparator());
    QCOMPARE(actions[3], control<QAction>(*m_window, "miAddFiles"));
    QCOMPARE(actions[4], control<QAction>(*m_window, "miAddFolder"));
    QCOMPARE(actions[5], control<QAction>(*m_window, "miSortByName"));
    QCOMPARE(actions[0]->text(), QStringLiteral("删除所选记录"));
    QCOMPARE(actions[1]->text(), QStringLiteral("清空全部记录"));
    QCOMPARE(actions[3]->text(), QStringLiteral("添加文件…"));
    QCOMPARE(actions[4]->text(), QStringLiteral("添加文件夹…"));
    QCOMPARE(actions[5]->text(), QStringLiteral("按文件名排序"));
    // The window's own item after the list's, apart: the rules, there for a book only.
    QVERIFY(actions[6]->isSeparator());
    QCOMPARE(actions[7], control<QAction>(*m_window, "miListRules"));
    QCOMPARE(actions[7]->text(), QStringLiteral("章节与清理规则…"));
    QComboBox* type = control<QComboBox>(*m_window, "cbbFileType");
    // Set explicitly, so that the check does not hang on the type the window starts with. The last
    // of the three changes puts .txt back for the rest of the test.
    type->setCurrentText(QStringLiteral(".txt"));
    QVERIFY(!actions[7]->isEnabled());
    type->setCurrentText(QStringLiteral(".epub"));
    QVERIFY(actions[7]->isEnabled());
    type->setCurrentText(QStringLiteral(".txt"));
    QCOMPARE(actions[0]->shortcut(), QKeySequence());
    QCOMPARE(actions[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));

    // Ctrl+O opens the add dialog while the menu is closed.
    m_window->activateWindow();
    // Qt matches a window's shortcut only while that window is active, so the key has to wait for
    // the activation.
    QTRY_VERIFY(m_window->isActiveWindow());
    QTest::keyClick(m_window, Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(shownDialog(*m_window, "dlgAddFiles"));
    const QFileDialog* dialog = shownDialog(*m_window, "dlgAddFiles");
    // ExistingFiles lets several files be chosen at once. The filter that shows everything has to
    // stay last, since addFilesThroughDialog() picks it with constLast().
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(dialog->nameFilters().size(), 2);
    QVERIFY(dialog->nameFilters()[0].contains(QLatin1String("*.txt *.rtf")));
    QVERIFY(dialog->nameFilters()[1].contains(QLatin1String("(*)")));
}

void TestAddAndSort::menuOpensOnEmptyList()
{
    FileGridView* sg = control<FileGridView>(*m_window, "sg");
    QCOMPARE(m_window->grid()->RowCount(), 1);
    // No release follows: the press alone must open the menu, on a grid without a single data row.
    QTest::mousePress(sg->viewport(), Qt::RightButton, {}, sg->viewport()->rect().center());
    QTRY_VERIFY(control<QMenu>(*m_window, "pm1")->isVisible());
    // A pop-up left open would keep the keyboard from the folder dialog that comes next.
    control<QMenu>(*m_window, "pm1")->hide();

    // Sorting the empty list changes nothing; the folder dialog opens on it.
    control<QAction>(*m_window, "miSortByName")->trigger();
    QCOMPARE(m_window->grid()->RowCount(), 1);
    // b.txt is made first, so the expected a.txt, b.txt cannot come from the order of creation.
    const QString folder = makeFolder("chapters", {"b.txt", "a.txt"});
    // trigger() has to return while the dialog is still open; if it waited for the dialog to
    // close, the lines that type into it would never be reached.
    control<QAction>(*m_window, "miAddFolder")->trigger();
    QTRY_VERIFY(shownDialog(*m_window, "dlgAddFolder"));
    typeAndAccept(shownDialog(*m_window, "dlgAddFolder"), {folder});
    QTRY_COMPARE(gridColumn(*m_window, 1), QStringList({"a.txt", "b.txt"}));
    QCOMPARE(gridColumn(*m_window, 3), QStringList(2, withSeparator(folder)));
}

// Each row gives the names typed, the names that must be added in that order, and the status text
// afterwards, empty when all were taken.
void TestAddAndSort::addFilesThroughDialog_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");

    QTest::newRow("one file") << QStringList{"only.txt"} << QStringList{"only.txt"} << QString();
    // By plain text "part 10" would come before "part 2"; natural order reads the digits as
    // numbers and ignores letter case, which gives 1, 2, 10.
    QTest::newRow("natural order by name")
        << QStringList{"part 10.txt", "part 2.rtf", "Part 1.TXT"}
        << QStringList{"Part 1.TXT", "part 2.rtf", "part 10.txt"} << QString();
    // As a drop would: the list stops at the first refused name, in the order of listing.
    QTest::newRow("another type among them")
        << QStringList{"c.txt", "b.doc", "a.txt"} << QStringList{"a.txt"} << refusal;
}

void TestAddAndSort::addFilesThroughDialog()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);

    // A file listed beforehand shows that an add appends: z.txt stays first although its name
    // sorts after the new ones.
    const QString earlier = makeFolder("earlier", {"z.txt"}) + QStringLiteral("/z.txt");
    dropFiles(*m_window, {earlier});
    // A text the add has to replace, by the refusal or by nothing.
    m_window->ShowMessage(QStringLiteral("提示: before"));
    const QString folder = makeFolder("chosen", chosen);
    // The dialog opens in the folder of the last listed file; the names are typed relative to
    // the one where they are.
    control<QAction>(*m_window, "miAddFiles")->trigger();
    QTRY_VERIFY(shownDialog(*m_window, "dlgAddFiles"));
    QFileDialog* dialog = shownDialog(*m_window, "dlgAddFiles");
    dialog->setDirectory(folder);
    // All files shown, as a user must to pick another type: with the text filter the dialog
    // drops the hidden names it has already read from the folder, depending on how far it got.
    dialog->selectNameFilter(dialog->nameFilters().constLast());
    typeAndAccept(shownDialog(*m_window, "dlgAddFiles"), chosen);

    QTRY_COMPARE(gridColumn(*m_window, 1), QStringList{"z.txt"} + listed);
    QCOMPARE(gridColumn(*m_window, 0), oneToN(int(listed.size()) + 1));
    // Three bytes are about 0.003 KB, which two decimals show as 0.00. The extra entry is for
    // z.txt.
    QCOMPARE(gridColumn(*m_window, 2), QStringList(listed.size() + 1, QStringLiteral("0.00 KB")));
    // mid(1) leaves out z.txt, which came from another folder.
    QCOMPARE(gridColumn(*m_window, 3).mid(1), QStringList(listed.size(), withSeparator(folder)));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), message);
    // A closed dialog has to be deleted and not just hidden, or a later search by name could find
    // the old one.
    QTRY_VERIFY(!m_window->findChild<QFileDialog*>());
}

// The steps build on each other: the output folder counts while the list is empty, then the folder
// of a dropped file, then that of a file added through a dialog.
void TestAddAndSort::dialogsStartInOutputFolderThenLastListedFolder()
{
    const QString output = makeFolder("output", {});
    const QString first = makeFolder("first", {"1.txt"});
    const QString second = makeFolder("second", {"2.txt"});
    control<QLineEdit>(*m_window, "edtOutputFolder")->setText(output);

    // Nothing listed yet: both dialogs open in the output folder; a cancelled one lists nothing.
    for (const char* name : {"miAddFiles", "miAddFolder"}) {
        control<QAction>(*m_window, name)->trigger();
        // The QByteArray makes == compare characters; between two plain pointers it would compare
        // addresses.
        const char* dialogName = QByteArray(name) == "miAddFiles" ? "dlgAddFiles" : "dlgAddFolder";
        QTRY_VERIFY(shownDialog(*m_window, dialogName));
        // QFileInfo compares the places the paths lead to, so two spellings of one folder count as
        // equal.
        QCOMPARE(QFileInfo(shownDialog(*m_window, dialogName)->directory().absolutePath()),
                 QFileInfo(output));
        shownDialog(*m_window, dialogName)->reject();
        QTRY_VERIFY(!m_window->findChild<QFileDialog*>());
    }
    QCOMPARE(m_window->grid()->RowCount(), 1);

    // Then the folder of the last file listed, whichever way it came in.
    dropFiles(*m_window, {first + QStringLiteral("/1.txt")});
    control<QAction>(*m_window, "miAddFiles")->trigger();
    QTRY_VERIFY(shownDialog(*m_window, "dlgAddFiles"));
    QCOMPARE(QFileInfo(shownDialog(*m_window, "dlgAddFiles")->directory().absolutePath()),
             QFileInfo(first));
    // The full path takes a file from second while the dialog stands in first, which makes second
    // the last listed folder.
    typeAndAccept(shownDialog(*m_window, "dlgAddFiles"), {second + QStringLiteral("/2.txt")});
    QTRY_COMPARE(gridColumn(*m_window, 1), QStringList({"1.txt", "2.txt"}));

    control<QAction>(*m_window, "miAddFolder")->trigger();
    QTRY_VERIFY(shownDialog(*m_window, "dlgAddFolder"));
    QCOMPARE(QFileInfo(shownDialog(*m_window, "dlgAddFolder")->directory().absolutePath()),
             QFileInfo(second));
}

// Calls AddFolder() without a dialog on a folder of mixed entries. Files and links to files are
// listed when their name ends in .txt or .rtf in either letter case; the other type, the hidden
// file, the folder, the FIFO, the link to it and the broken link are passed over without a
// message.
void TestAddAndSort::addFolderListsItsTextFiles()
{
    const QString folder = makeFolder(
        "book", {"第10章.txt", "第2章.TXT", "第1章.rtf", "notes.doc", ".hidden.txt", "readme"});
    // A folder whose own name ends in .txt: neither it nor inner.txt may be listed, so the ending
    // alone is not enough and subfolders are not entered.
    makeFolder("book/sub.txt", {"inner.txt"});
    writeBytes(m_fixture->filePath("outside.bin"), "x\r\n");
    QVERIFY(QFile::link(folder + QStringLiteral("/第2章.TXT"), folder + QStringLiteral("/第3章.txt")));
    // The link's own name decides, not its target's: 第4章.txt is listed although it leads to a .bin
    // file.
    QVERIFY(QFile::link(m_fixture->filePath("outside.bin"), folder + QStringLiteral("/第4章.txt")));
    // Opening a FIFO to read blocks until something writes to it, so it must be told from a
    // regular file by its kind, not by its name.
    QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo.txt")).constData(), 0600), 0);
    QVERIFY(QFile::link(folder + QStringLiteral("/fifo.txt"), folder + QStringLiteral("/fifolink.txt")));
    QVERIFY(QFile::link(folder + QStringLiteral("/gone"), folder + QStringLiteral("/broken.txt")));
    // Listed once by the drop and again by the folder, so 第10章.txt is expected both first and
    // last: an add keeps duplicates.
    dropFiles(*m_window, {folder + QStringLiteral("/第10章.txt")});

    m_window->fileList()->AddFolder(folder);
    QCOMPARE(gridColumn(*m_window, 1),
             QStringList({"第10章.txt", "第1章.rtf", "第2章.TXT", "第3章.txt", "第4章.txt",
                          "第10章.txt"}));
    QCOMPARE(gridColumn(*m_window, 0), oneToN(6));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QString());
}

void TestAddAndSort::addFolderWithoutTextFilesSaysSo_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty folder") << QStringList{};
    // Each name fails for a reason of its own: .a.txt is hidden, b.doc has another type, and
    // c.txt.bak holds .txt but does not end in it.
    QTest::newRow("hidden and other types") << QStringList{".a.txt", "b.doc", "c.txt.bak"};
}

void TestAddAndSort::addFolderWithoutTextFilesSaysSo()
{
    QFETCH(QStringList, names);
    const QString folder = makeFolder("nothing", names);
    dropFiles(*m_window, {makeFolder("kept", {"k.txt"}) + QStringLiteral("/k.txt")});

    control<QAction>(*m_window, "miAddFolder")->trigger();
    QTRY_VERIFY(shownDialog(*m_window, "dlgAddFolder"));
    typeAndAccept(shownDialog(*m_window, "dlgAddFolder"), {folder});
    QTRY_VERIFY(control<QLabel>(*m_window, "lblMsg")->text().startsWith(QStringLiteral("提示: ")));
    // The prefix is four characters long, so some words must follow it; which words is left open.
    QVERIFY(control<QLabel>(*m_window, "lblMsg")->text().size() > 4);
    QCOMPARE(gridColumn(*m_window, 1), QStringList{"k.txt"});
}

void TestAddAndSort::sortByName_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("digits by value")
        << QStringList{"第10章.txt", "第2章.txt", "第1章.txt"}
        << QStringList{"第1章.txt", "第2章.txt", "第10章.txt"};
    QTest::newRow("letter case ignored")
        << QStringList{"part 10.txt", "Part 9.txt", "PART 1.rtf"}
        << QStringList{"PART 1.rtf", "Part 9.txt", "part 10.txt"};
    // By plain text a010 would come before a9; by value the names count as 2, 9 and 10.
    QTest::newRow("leading zeros")
        << QStringList{"a010.txt", "a9.txt", "a0002.txt"}
        << QStringList{"a0002.txt", "a9.txt", "a010.txt"};
    // Full-width digits are characters outside ASCII, yet they have to be read as 10 and 3.
    QTest::newRow("full-width digits")
        << QStringList{"第１０章.txt", "第３章.txt"} << QStringList{"第３章.txt", "第１０章.txt"};
    // The numerals are 103, 12, 2 and 1000. The number decides before the differing 章 or 回 behind
    // it is looked at.
    QTest::newRow("Chinese numerals")
        << QStringList{"第一百零三回.txt", "第十二章.txt", "第二章.txt", "第一千回.txt"}
        << QStringList{"第二章.txt", "第十二章.txt", "第一百零三回.txt", "第一千回.txt"};
    // Equal names keep their order: the folder tells them apart.
    QTest::newRow("equal names stay in order")
        << QStringList{"b.txt", "a.txt@3", "a.txt@1", "a.txt@2"}
        << QStringList{"a.txt@3", "a.txt@1", "a.txt@2", "b.txt"};
}

// Compares whole paths put together from columns 3 and 1, so a sort that moved names without their
// folders would fail.
void TestAddAndSort::sortByName()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, sorted);

    // "name@tag" lists the file name from folder "tag".
    const auto pathOf = [this](const QString& entry) {
        // "a.txt@3" becomes a.txt in folder 3, and an entry without a tag, such as "b.txt", goes
        // to folder main.
        const QStringList parts = entry.split(u'@');
        const QString folder = makeFolder(parts.value(1, QStringLiteral("main")), {parts[0]});
        return folder + QLatin1Char('/') + parts[0];
    };
    QStringList paths;
    for (const QString& entry : listed)
        paths << pathOf(entry);
    dropFiles(*m_window, paths);
    // The current row stays on its file.
    const int current = int(listed.size());
    control<FileGridView>(*m_window, "sg")->setCurrentGridRow(current);
    m_window->ShowMessage(QStringLiteral("提示: before"));

    control<QAction>(*m_window, "miSortByName")->trigger();

    // pathOf() runs a second time here; it writes the same files again and returns the same paths.
    QStringList expectedPaths;
    for (const QString& entry : sorted)
        expectedPaths << pathOf(entry);
    QStringList listedPaths;
    for (int row = 1; row < m_window->grid()->RowCount(); ++row)
        listedPaths << m_window->grid()->Cells(3, row) + m_window->grid()->Cells(1, row);
    QCOMPARE(listedPaths, expectedPaths);
    // A sort numbers the rows anew from 1, whereas in keys() the numbers travel with their files.
    QCOMPARE(gridColumn(*m_window, 0), oneToN(int(listed.size())));
    const FileGridView* sg = control<FileGridView>(*m_window, "sg");
    // Grid rows count from 1 and the lists from 0. In "digits by value" the current row 3 is
    // paths[2], 第1章.txt; it sorts to index 0, so the current row must become 1.
    QCOMPARE(sg->currentGridRow(), int(expectedPaths.indexOf(paths[current - 1])) + 1);
    QCOMPARE(m_window->grid()->data(m_window->grid()->index(0, 1), Qt::DisplayRole).toString(),
             m_window->grid()->Cells(1, 1));
    // Unlike an add, a sort leaves the status text alone.
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QStringLiteral("提示: before"));
}

void TestAddAndSort::keys_data()
{
    QTest::addColumn<int>("current");
    // Qt Test checks each value's type against its column, so the keys are cast to int in the rows
    // and back to Qt::Key in keys().
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("currentAfter");

    // Declared with the flags type of the column, which a bare enumerator such as
    // Qt::ControlModifier does not have.
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    // Row 2 stays current and now holds file 3. When the last row is deleted there is no row 3 any
    // more, so the current row steps back to 2.
    QTest::newRow("Delete") << 2 << int(Qt::Key_Delete) << none << QStringList{"1", "3"} << 2;
    QTest::newRow("Delete on the last row")
        << 3 << int(Qt::Key_Delete) << none << QStringList{"1", "2"} << 2;
    // The current row goes along with the moved file. At either end of the list the key changes
    // nothing and does not wrap round.
    QTest::newRow("Ctrl+Up") << 2 << int(Qt::Key_Up) << ctrl << QStringList{"2", "1", "3"} << 1;
    QTest::newRow("Ctrl+Down") << 2 << int(Qt::Key_Down) << ctrl << QStringList{"1", "3", "2"} << 3;
    QTest::newRow("Ctrl+Up on the first row")
        << 1 << int(Qt::Key_Up) << ctrl << QStringList{"1", "2", "3"} << 1;
    QTest::newRow("Ctrl+Down on the last row")
        << 3 << int(Qt::Key_Down) << ctrl << QStringList{"1", "2", "3"} << 3;
    QTest::newRow("Up alone moves the current row only")
        << 2 << int(Qt::Key_Up) << none << QStringList{"1", "2", "3"} << 1;
}

void TestAddAndSort::keys()
{
    QFETCH(int, current);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, order);
    QFETCH(int, currentAfter);

    const QString folder = makeFolder("rows", {"1.txt", "2.txt", "3.txt"});
    dropFiles(*m_window, {folder + "/1.txt", folder + "/2.txt", folder + "/3.txt"});
    FileGridView* sg = control<FileGridView>(*m_window, "sg");
    sg->setFocus();
    sg->setCurrentGridRow(current);

    QTest::keyClick(sg, Qt::Key(key), modifiers);

    QCOMPARE(gridColumn(*m_window, 0), order);
    // File n.txt was listed as number n, so the order 2, 1, 3 must show 2.txt, 1.txt, 3.txt; a
    // move that left one of the two columns behind would fail.
    QStringList names;
    for (const QString& number : order)
        names << number + QStringLiteral(".txt");
    QCOMPARE(gridColumn(*m_window, 1), names);
    QCOMPARE(sg->currentGridRow(), currentAfter);
}

// Provides the QApplication that widgets need. The .moc include is there because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestAddAndSort)
#include "tst_addandsort.moc"
