/*
 * Drives the real main window through merges and compares the bytes written, the status line, the
 * row notes and the error box with expected values. A typical test writes small input files, drops
 * them on the window, sets controls found by object name, presses merge and waits for the end
 * before it reads the output. The fixture and the window are the shared state; both are rebuilt
 * around every test and data row, so nothing carries over. Tests of a running merge hold it at the
 * disk, so that cancelling happens at a known point. FileReadingNote is also tested directly, and
 * the last test compares the window with the command line tool.
 */
#include "app/FileReadingNote.h"
#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "merge/MergeControl.h"
#include "TestPaths.h"
#include "SampleTexts.h"
#include "TestSupport.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/TextEncoding.h"
#include "text/LineList.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <unistd.h>

using namespace txtmerge;

namespace {

// What an error box showed, once it was closed.
struct ShownBox
{
    QString caption, text;
    // Neither default can pass for the expected box, which has the Critical icon and one button,
    // so a box that was never seen fails the comparison.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// The byte order mark that starts a UTF-8 output. It is written once, however many inputs there
// are, and even when no text follows.
const QByteArray utf8Mark("\xEF\xBB\xBF");

} // namespace

// Qt Test runs the private slots in order and calls a slot ending in _data first to fill the table
// for its namesake. Helpers therefore belong under plain private, or they would be run as tests.
class TestWindowMerge final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checksStopAtTheFirstFailure_data();
    void checksStopAtTheFirstFailure();
    void workedExample();
    void detectionReadsEachFileAndTellsItsEncoding();
    void filesThatDidNotDecodeAreMarked();
    void noteTellsWhatTheOutputCouldNotHold();
    void optionsShapeTheOutput_data();
    void optionsShapeTheOutput();
    void deletedFilesGiveAnEmptyOutput();
    void outputMayReplaceAnInput();
    void extensionDoesNotChangeTheContent();
    void folderEndingInSeparator();
    void failuresShowTheErrorBox_data();
    void failuresShowTheErrorBox();
    void secondMergeIsRefusedWhileOneRuns();
    void changesDuringTheRunApplyToTheNextMerge();
    void escapeCancelsARunningMerge();
    void closingTheWindowCancelsTheMerge();
    void commandLineWritesTheSameBytes();

private:
    QString makeFile(const QString& name, const QByteArray& bytes);
    void setOutput(const QString& name, const QString& extension = QStringLiteral(".txt"));
    void setOptions(bool addFileName, bool addBlankLine, bool deleteRepeat);

    // Members are destroyed in reverse order, so with the fixture declared first the window goes
    // before the fixture, the same order as in cleanup.
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<TfrmMain> m_window;
};

void TestWindowMerge::init()
{
    // The fixture has to exist before setOutput and makeFile, which both take their paths from it.
    m_fixture = std::make_unique<WindowFixture>();
    m_window = std::make_unique<TfrmMain>();
    QVERIFY(showWindow(*m_window));
    // The encoding is chosen by position, so reordering the list changes what the tests select: 3
    // is ASCII, 4 UTF-8 and 6 detection.
    control<QComboBox>(*m_window, "chkEncode")->setCurrentIndex(4); // UTF-8
    setOutput(QStringLiteral("merged"));
}

void TestWindowMerge::cleanup()
{
    // The window is released while the fixture, which holds the files its rows refer to, still
    // exists. This also runs after a failed test.
    m_window.reset();
    m_fixture.reset();
}

// Returns the full path, so that a call can stand directly inside the list given to dropFiles.
QString TestWindowMerge::makeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_fixture->filePath(name);
    writeBytes(path, bytes);
    return path;
}

void TestWindowMerge::setOutput(const QString& name, const QString& extension)
{
    // The folder is found as the parent of a placeholder path. No file "x" is needed, because
    // absolutePath only works on the text of the path.
    control<QLineEdit>(*m_window, "edtOutputFolder")
        ->setText(QFileInfo(m_fixture->filePath("x")).absolutePath());
    control<QLineEdit>(*m_window, "edtOutputName")->setText(name);
    control<QComboBox>(*m_window, "cbbFileType")->setCurrentText(extension);
}

// Sets all three boxes every time, so a test that calls it does not depend on the window's
// defaults.
void TestWindowMerge::setOptions(bool addFileName, bool addBlankLine, bool deleteRepeat)
{
    control<QCheckBox>(*m_window, "chkAddFileName")->setChecked(addFileName);
    control<QCheckBox>(*m_window, "chkAddBlankLine")->setChecked(addBlankLine);
    control<QCheckBox>(*m_window, "chkDeleteRepeat")->setChecked(deleteRepeat);
}

void TestWindowMerge::checksStopAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("focusOnName");
    // Folder and name are both blank here, yet only the folder's message is expected: the folder
    // is checked before the name.
    QTest::newRow("both blank") << "  \t"
                                << " " << 3 << "提示: 请选择保存目录！" << false;
    QTest::newRow("blank name") << "/tmp"
                                << "   " << 3 << "提示: 请输入新文件名 ！" << true;
    // U+0001 and U+001F count as blank just like the space after them, so this name is treated as
    // missing.
    QTest::newRow("control characters are blanks")
        << "/tmp" << QString::fromUtf16(u"\x01\x1F ") << 3 << "提示: 请输入新文件名 ！" << true;
    // One file and no file give the same message; two is the smallest number that can be merged.
    QTest::newRow("one file") << "/tmp"
                              << "out" << 1 << "提示: 只有两个以上的文件才能合并呀！" << false;
    QTest::newRow("no file") << "/tmp"
                             << "out" << 0 << "提示: 只有两个以上的文件才能合并呀！" << false;
}

void TestWindowMerge::checksStopAtTheFirstFailure()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(int, files);
    QFETCH(QString, message);
    QFETCH(bool, focusOnName);
    const QString input = makeFile("a.txt", "a\n");
    // One file on disk serves every row of the table: its path is dropped as many times as the row
    // asks, so 0 leaves the list empty.
    for (int i = 0; i < files; ++i)
        dropFiles(*m_window, {input});
    control<QLineEdit>(*m_window, "edtOutputFolder")->setText(folder);
    control<QLineEdit>(*m_window, "edtOutputName")->setText(name);
    // QApplication::focusWidget returns null unless a window of the application is active, so the
    // focus check below needs this.
    m_window->activateWindow();
    // Focus starts on another control, so finding it on the name box afterwards can only be the
    // work of the failed check.
    control<QComboBox>(*m_window, "cbbFileType")->setFocus();
    QVERIFY(mergeAndWait(*m_window));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), message);
    // Comparing two booleans also covers the rows with false: there the focus must not have moved
    // to the name box.
    QCOMPARE(QApplication::focusWidget() == control<QLineEdit>(*m_window, "edtOutputName"),
             focusOnName);
    QVERIFY(!m_window->isMerging()); // nothing was started
}

void TestWindowMerge::workedExample()
{
    dropFiles(*m_window, {makeFile("Alpha.TXT", "x\ny"), makeFile("Beta.rtf", "z\r\n")});
    setOptions(true, true, false);
    QVERIFY(mergeAndWait(*m_window));
    // Alpha.TXT gives the name line "alpha", in lower case and without extension, then x and y,
    // then a separator line of two spaces. The bare \n becomes \r\n, and the missing break after y
    // is added.
    QCOMPARE(readBytes(m_fixture->filePath("merged.txt")),
             utf8Mark + "alpha\r\nx\r\ny\r\n  \r\nbeta\r\nz\r\n  \r\n");
    // The time of day differs on each run, so only its shape is matched. The brackets are
    // full-width characters and thus literal text in the pattern, not a group.
    QVERIFY2(QRegularExpression(QStringLiteral("^提示: 合并成功（\\d\\d:\\d\\d:\\d\\d）！$"))
                 .match(control<QLabel>(*m_window, "lblMsg")->text())
                 .hasMatch(),
             qPrintable(control<QLabel>(*m_window, "lblMsg")->text()));
}

void TestWindowMerge::detectionReadsEachFileAndTellsItsEncoding()
{
    const QString chinese = samples::simplifiedChinese, russian = samples::russian;
    // Three encodings in one merge: GBK without a mark, UTF-16LE with its mark FF FE put in front
    // by hand, and windows-1251 without a mark. Detection has to work for each file on its own, as
    // no single encoding would read all three.
    dropFiles(*m_window,
              {makeFile("a.txt", CodePageEncoding(936).GetBytes(chinese)),
               makeFile("b.txt", "\xFF\xFE" + CodePageEncoding(1200).GetBytes(russian)),
               makeFile("c.txt", CodePageEncoding(1251).GetBytes(russian))});
    setOptions(false, false, false);
    // The index is checked against the entry's text on the next line, so a reordered list fails
    // there and not in the byte comparison.
    control<QComboBox>(*m_window, "chkEncode")->setCurrentIndex(6);
    QCOMPARE(control<QComboBox>(*m_window, "chkEncode")->currentText(), QStringLiteral("自动检测"));
    QVERIFY(mergeAndWait(*m_window));
    QCOMPARE(readBytes(m_fixture->filePath("merged.txt")), utf8Output({chinese, russian, russian}));

    // The model keeps what the merge learned about each file; the tooltip of column 1 shows it, in
    // the order the files were dropped.
    const FileGridModel& rows = *m_window->grid();
    QStringList tips;
    for (int row = 0; row < rows.rowCount(); ++row)
        tips << rows.data(rows.index(row, 1), Qt::ToolTipRole).toString();
    QCOMPARE(tips, QStringList({"编码: GBK", "编码: UTF-16LE", "编码: windows-1251"}));
    // The header of the same column has no tooltip: the note belongs to file rows only.
    QCOMPARE(rows.headerData(1, Qt::Horizontal, Qt::ToolTipRole), QVariant());
}

void TestWindowMerge::filesThatDidNotDecodeAreMarked()
{
    const QByteArray polish = CodePageEncoding(1250).GetBytes(samples::polish);
    // ASCII can decode none of the bytes above 0x7F, so each of them counts as one lost byte in
    // the note.
    const int lost = nonAsciiBytes(polish);
    dropFiles(*m_window, {makeFile("a.txt", "plain\n"), makeFile("pl.txt", polish)});
    setOptions(false, false, false);
    const FileGridModel& rows = *m_window->grid();
    const auto tip = [&rows](int row) {
        return rows.data(rows.index(row, 1), Qt::ToolTipRole).toString().split(u'\n');
    };
    // The mark is a text colour in column 3. An unmarked row returns an invalid QVariant, which
    // leaves the view's own colour in place.
    const auto marked = [&rows](int row) {
        return rows.data(rows.index(row, 3), Qt::ForegroundRole).isValid();
    };

    control<QComboBox>(*m_window, "chkEncode")->setCurrentIndex(3);  // ASCII
    QVERIFY(mergeAndWait(*m_window));
    QVERIFY(!marked(0));
    QCOMPARE(tip(0).size(), 1);
    QVERIFY(marked(1));
    // mid(1) skips the encoding line. What remains is the number of lost bytes and the encoding
    // that detection would have chosen.
    QCOMPARE(tip(1).mid(1),
             QStringList({QStringLiteral("%1 个字节无法以此编码解码，已替换为 \uFFFD").arg(lost),
                          "检测到的编码: windows-1250"}));
    // Both files were read as ASCII, so the first line is the same whether or not bytes were lost.
    QCOMPARE(tip(1).first(), tip(0).first());

    // The mark goes with the file when the rows move, and a merge that reads the file whole
    // takes it away.
    m_window->grid()->MoveRow(2, 1);
    // MoveRow counts one higher than the model's row index: MoveRow(2, 1) took model row 1, the
    // Polish file, to row 0.
    QVERIFY(marked(0));
    QVERIFY(!marked(1));
    // With detection the Polish file is read as windows-1250, the encoding suggested before, so no
    // bytes are lost and one line is left in its note.
    control<QComboBox>(*m_window, "chkEncode")->setCurrentIndex(6);
    QVERIFY(mergeAndWait(*m_window));
    QVERIFY(!marked(0));
    QCOMPARE(tip(0), QStringList({"编码: windows-1250"}));
}

// A conversion can make characters the output's code page has no bytes for (Simplified ones in
// Big5); the row's note says how many were written as "?", beside what did not decode.
void TestWindowMerge::noteTellsWhatTheOutputCouldNotHold()
{
    // The reading is filled in by hand and no merge runs, so the wording is tested apart from any
    // conversion.
    FileReading reading;
    reading.encoding = &CodePageEncoding(950);
    reading.unencodableCharacters = 3;
    // With no undecodable bytes and no suggestion set, their lines are left out entirely and not
    // shown with a zero.
    QCOMPARE(FileReadingNote(reading).split(u'\n'),
             QStringList({"编码: Big5", "3 个字符无法以输出编码保存，已写为 ?"}));
    reading.undecodableBytes = 2;
    reading.suggested = &CodePageEncoding(936);
    // The order is fixed: encoding used, bytes that did not decode, encoding detected, characters
    // that could not be written.
    QCOMPARE(FileReadingNote(reading).split(u'\n'),
             QStringList({"编码: Big5", "2 个字节无法以此编码解码，已替换为 \uFFFD",
                          "检测到的编码: GBK", "3 个字符无法以输出编码保存，已写为 ?"}));
}

void TestWindowMerge::optionsShapeTheOutput_data()
{
    QTest::addColumn<bool>("addFileName");
    QTest::addColumn<bool>("addBlankLine");
    QTest::addColumn<bool>("deleteRepeat");
    QTest::addColumn<QByteArray>("expected");
    // The inputs are "same", an empty file and "same\nb". With all options off the empty file adds
    // nothing, not even a blank line.
    QTest::newRow("options off") << false << false << false << QByteArray("same\r\nsame\r\nb\r\n");
    QTest::newRow("empty file keeps its name and separator")
        << true << true << false
        << QByteArray("one\r\nsame\r\n  \r\nempty\r\n  \r\nthree\r\nsame\r\nb\r\n  \r\n");
    // Duplicates are removed over the whole output, added lines included, and the first of each
    // stays. The separators after empty and after b repeat the one after the first "same", and the
    // second "same" goes too.
    QTest::newRow("removal takes every line")
        << true << true << true << QByteArray("one\r\nsame\r\n  \r\nempty\r\nthree\r\nb\r\n");
}

void TestWindowMerge::optionsShapeTheOutput()
{
    QFETCH(bool, addFileName);
    QFETCH(bool, addBlankLine);
    QFETCH(bool, deleteRepeat);
    QFETCH(QByteArray, expected);
    // The output follows the order of dropping. The middle file has no bytes, which is what the
    // second row of the table relies on.
    dropFiles(*m_window, {makeFile("one.txt", "same"), makeFile("empty.txt", ""),
                          makeFile("three.txt", "same\nb")});
    setOptions(addFileName, addBlankLine, deleteRepeat);
    QVERIFY(mergeAndWait(*m_window));
    // The table leaves out the byte order mark, so it is added here for every row.
    QCOMPARE(readBytes(m_fixture->filePath("merged.txt")), utf8Mark + expected);
}

void TestWindowMerge::deletedFilesGiveAnEmptyOutput()
{
    const QString a = makeFile("a.txt", "a"), b = makeFile("b.txt", "b");
    dropFiles(*m_window, {a, b});
    // The files vanish after they were listed, so the merge meets rows without a file. They count
    // as empty input and the merge succeeds, unlike a file that exists but cannot be opened, which
    // brings up the error box.
    QFile::remove(a);
    QFile::remove(b);
    QVERIFY(mergeAndWait(*m_window));
    QCOMPARE(readBytes(m_fixture->filePath("merged.txt")), utf8Mark);
    QVERIFY(control<QLabel>(*m_window, "lblMsg")
                ->text()
                .startsWith(QStringLiteral("提示: 合并成功（")));
}

void TestWindowMerge::outputMayReplaceAnInput()
{
    // The first input has the very path that init set as the output, merged.txt in the fixture's
    // folder.
    const QString first = makeFile("merged.txt", "first\n");
    dropFiles(*m_window, {first, makeFile("second.txt", "second\n")});
    setOptions(false, false, false);
    QVERIFY(mergeAndWait(*m_window));
    // The old text is still there, so the input was read in full before the output took its place.
    QCOMPARE(readBytes(first), utf8Mark + "first\r\nsecond\r\n");
    // Once more: an existing output is replaced without a question, read first as an input.
    QVERIFY(mergeAndWait(*m_window));
    // merged.txt now holds first and second, and second.txt adds second again: three lines. The
    // mark at the start of the old output is dropped on reading, so it appears only once.
    QCOMPARE(readBytes(first), utf8Mark + "first\r\nsecond\r\nsecond\r\n");
}

void TestWindowMerge::extensionDoesNotChangeTheContent()
{
    dropFiles(*m_window, {makeFile("a.txt", "中文\n"), makeFile("b.rtf", "{\\rtf1 x}\n")});
    QVERIFY(mergeAndWait(*m_window));
    // Only the extension changes, so merged.txt from the first run stays on disk for the
    // comparison.
    setOutput(QStringLiteral("merged"), QStringLiteral(".rtf"));
    QVERIFY(mergeAndWait(*m_window));
    QCOMPARE(readBytes(m_fixture->filePath("merged.rtf")),
             readBytes(m_fixture->filePath("merged.txt")));
}

void TestWindowMerge::folderEndingInSeparator()
{
    dropFiles(*m_window, {makeFile("a.txt", "a"), makeFile("b.txt", "b")});
    // absolutePath returns the folder without a trailing separator, so one is added to get the
    // case under test.
    control<QLineEdit>(*m_window, "edtOutputFolder")
        ->setText(QFileInfo(m_fixture->filePath("x")).absolutePath() + "/");
    control<QLineEdit>(*m_window, "edtOutputName")->setText(QStringLiteral(" 新文件名"));
    QVERIFY(mergeAndWait(*m_window));
    // folder + "/" + name: the doubled separator names the same folder; the blank is kept.
    QVERIFY(QFileInfo::exists(m_fixture->filePath(" 新文件名.txt")));
}

void TestWindowMerge::failuresShowTheErrorBox_data()
{
    QTest::addColumn<QString>("kind");
    // The text serves twice: it selects which failure is set up and is the class name expected in
    // the box.
    QTest::newRow("input cannot be opened") << "EFOpenError";
    QTest::newRow("output cannot be created") << "EFCreateError";
}

void TestWindowMerge::failuresShowTheErrorBox()
{
    QFETCH(QString, kind);
    const QString good = makeFile("good.txt", "good");
    const QString unreadable = m_fixture->filePath("locked.txt");
    QVERIFY(makeUnreadable(unreadable));
    const QString later = makeFile("later.txt", "later");
    if (kind == "EFOpenError") {
        // The unreadable file stands between two good ones, so the merge fails after it has
        // already read some input. No output may be left from that.
        dropFiles(*m_window, {good, unreadable, later});
    } else {
        dropFiles(*m_window, {good, later});
        // The merge does not create a missing folder, so making the output file fails although
        // both inputs are fine.
        control<QLineEdit>(*m_window, "edtOutputFolder")
            ->setText(m_fixture->filePath("no such folder"));
    }
    // A known text in the status line shows below that a failure is told in the box alone and
    // leaves this line as it was.
    m_window->ShowMessage(QStringLiteral("提示: before"));
    ShownBox shown;
    bool merged = false;
    QVERIFY(whileModal<QMessageBox>([&] { merged = mergeAndWait(*m_window); },
                                    [&shown](QMessageBox* box) {
                                        // Everything is copied out before Ok is clicked, because
                                        // the box need not exist any more once it is closed.
                                        shown = {box->windowTitle(), box->text(), box->icon(),
                                                 int(box->buttons().size())};
                                        box->button(QMessageBox::Ok)->click();
                                    }));
    QVERIFY(merged);

    QCOMPARE(shown.caption, QStringLiteral("错误"));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.buttons, 1);
    // The text is exactly two lines: the class name, then the message.
    const QStringList lines = shown.text.split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], "ClassName: " + kind);
    // An open failure names the input file; a create failure names the full output path, built
    // from folder, name and extension.
    const QString target =
        kind == "EFOpenError" ? unreadable : m_fixture->filePath("no such folder/merged.txt");
    const QString verb = kind == "EFOpenError" ? "open" : "create";
    // Only the beginning is compared. The words after the full stop give the reason and are left
    // unchecked.
    QVERIFY2(lines[1].startsWith("Message: Cannot " + verb + " file \"" + target + "\". "),
             qPrintable(lines[1]));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QStringLiteral("提示: before"));
    QVERIFY(!QFileInfo::exists(m_fixture->filePath("merged.txt")));
    QVERIFY(!m_window->isMerging());
}

void TestWindowMerge::secondMergeIsRefusedWhileOneRuns()
{
    dropFiles(*m_window, {makeFile("a.txt", "a"), makeFile("b.txt", "b")});
    setOptions(false, false, false);
    // The spy has to be connected before the press, or the end of a quick merge could go
    // uncounted.
    QSignalSpy ended(m_window.get(), &TfrmMain::mergeEnded);
    m_window->btnMergeClick();
    // The press returns while the merge is still running, which is what lets the second press meet
    // a busy window.
    QVERIFY(m_window->isMerging());
    m_window->btnMergeClick(); // refused: the first run is still going
    QVERIFY(ended.wait(30000));
    QCoreApplication::processEvents(); // a second run would have been started and ended by now
    QCOMPARE(ended.count(), 1);
    QVERIFY(!m_window->isMerging());
    QCOMPARE(readBytes(m_fixture->filePath("merged.txt")), utf8Mark + "a\r\nb\r\n");
}

// The merge works on the job taken at the press: rows cleared or moved and options changed
// while it runs apply to the next merge only.
void TestWindowMerge::changesDuringTheRunApplyToTheNextMerge()
{
    dropFiles(*m_window, {makeFile("a.txt", "a"), makeFile("b.txt", "b"), makeFile("c.txt", "c")});
    setOptions(true, false, false);
    // The event loop does not run between this press and the wait below, so all the changes are
    // made before the window can handle the merge's end.
    m_window->btnMergeClick();
    // Would put c.txt first; the expected output still begins with a.
    m_window->grid()->MoveRow(3, 1);
    m_window->fileList()->miCleanClick();
    control<QCheckBox>(*m_window, "chkAddFileName")->setChecked(false);
    control<QCheckBox>(*m_window, "chkDeleteRepeat")->setChecked(true);
    control<QComboBox>(*m_window, "chkEncode")->setCurrentText(QStringLiteral("Unicode"));
    control<QLineEdit>(*m_window, "edtOutputName")->setText(QStringLiteral("other"));
    // Waiting on isMerging keeps events going, so the merge's end can arrive. It fails after 30
    // seconds.
    QVERIFY(QTest::qWaitFor([&] { return !m_window->isMerging(); }, 30000));
    // Each file gives its name and then its text: a, a, b, b, c, c. This shows the old order,
    // names still on, removal still off and UTF-8 still used.
    QCOMPARE(readBytes(m_fixture->filePath("merged.txt")),
             utf8Mark + "a\r\na\r\nb\r\nb\r\nc\r\nc\r\n");
    QVERIFY(!QFileInfo::exists(m_fixture->filePath("other.txt")));
}

// While a merge runs its progress shows beside the merge button; Esc stops it, and the previous
// output stays as it was.
void TestWindowMerge::escapeCancelsARunningMerge()
{
    dropFiles(*m_window, {makeFile("a.txt", "a"), makeFile("b.txt", "b")});
    setOptions(false, false, false);
    const QString output = m_fixture->filePath("merged.txt");
    writeBytes(output, "previous");
    // The merge waits at the disk until Esc has cancelled it.
    const SyncHold hold([this] {
        // There may be no control object while no merge runs, hence the null check; that counts as
        // not cancelled and the hold stays. The local variable hides the control<> helper inside
        // this lambda only.
        const MergeControl* control = m_window->mergeControl();
        return control && control->cancelled();
    });
    m_window->btnMergeClick();
    // Until the hold is reached the merge may be at any stage, so the checks on progress have to
    // wait for it.
    QTRY_VERIFY(hold.held());
    auto* progress = control<QProgressBar>(*m_window, "pbMerge");
    QVERIFY(progress->isVisible());
    QVERIFY(control<QPushButton>(*m_window, "btnCancel")->isVisible());
    // Every byte read, and the output not in its place yet: one step short of full.
    QTRY_COMPARE(progress->value(), progress->maximum() - 1);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    // Esc first disables the cancel button; the window counts as merging until the run has really
    // stopped, so the two are awaited in turn.
    QTRY_VERIFY(!control<QPushButton>(*m_window, "btnCancel")->isEnabled());
    QTRY_VERIFY(!m_window->isMerging());
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QStringLiteral("提示: 合并已取消！"));
    QVERIFY(!progress->isVisible());
    QCOMPARE(readBytes(output), QByteArray("previous"));
    // Hidden files are listed too, so a temporary file left behind, even one with a leading dot,
    // would make the lists differ.
    QCOMPARE(QDir(m_fixture->filePath(QString())).entryList(QDir::Files | QDir::Hidden),
             QStringList({"a.txt", "b.txt", "merged.txt"}));
}

// Closing the window during a merge stops the merge first: it removes its files and the
// previous output stays.
void TestWindowMerge::closingTheWindowCancelsTheMerge()
{
    dropFiles(*m_window, {makeFile("a.txt", "a"), makeFile("b.txt", "b")});
    setOptions(false, false, false);
    const QString output = m_fixture->filePath("merged.txt");
    writeBytes(output, "previous");
    // The merge waits at the disk until the closing window has cancelled it: the close waits for
    // the merge, which must not have gone on to the rename.
    const SyncHold hold([this] {
        const MergeControl* control = m_window->mergeControl();
        return control && control->cancelled();
    });
    m_window->btnMergeClick();
    QTRY_VERIFY(hold.held());
    // close() returns only after the merge has ended, so the next line checks once and does not
    // poll.
    m_window->close();
    QVERIFY(!m_window->isMerging());
    QCOMPARE(readBytes(output), QByteArray("previous"));
    // Again with hidden files, so that anything the stopped merge had begun to write would show up
    // here.
    QCOMPARE(QDir(m_fixture->filePath(QString())).entryList(QDir::Files | QDir::Hidden),
             QStringList({"a.txt", "b.txt", "merged.txt"}));
}

void TestWindowMerge::commandLineWritesTheSameBytes()
{
    // The inputs mix \n, \r\n and a lone \r, names outside ASCII, a leading byte order mark and
    // the line "same" in every file, so the options have work to do. The literal after the mark is
    // split because the d of "drei" is a hex digit and would be taken into \xBF.
    const QStringList inputs{makeFile("Ärger.TXT", "same\nzwei\r\n"),
                             makeFile("第二.rtf", "same\n中文"),
                             makeFile("drei.txt", "\xEF\xBB\xBF"
                                                  "drei\rsame")};
    dropFiles(*m_window, inputs);
    // The same text selects the entry in the window and is passed to -e, so both sides must know
    // the encoding by that name.
    for (const char* encoding : {"UTF-8", "Unicode", "UTF-7"}) {
        control<QComboBox>(*m_window, "chkEncode")->setCurrentText(encoding);
        // All three options are on, matching the three flags passed to the tool below.
        setOptions(true, true, true);
        QVERIFY(mergeAndWait(*m_window));
        // The tool writes beside merged.txt and replaces cli.txt on each pass of the loop.
        const QString cliOutput = m_fixture->filePath("cli.txt");
        QProcess cli;
        // TXTMERGE_BIN_DIR has to be a string literal from the build, as it is joined to the
        // program name at compile time. The inputs come last and in the order they were dropped,
        // because order shapes the output.
        cli.start(QStringLiteral(TXTMERGE_BIN_DIR "/txtmerge-cli"),
                  QStringList{"-o", cliOutput, "-e", encoding, "--add-file-name",
                              "--add-blank-line", "--delete-repeat"} +
                      inputs);
        // False when the tool could not be started or took over 30 seconds; the exit code means
        // something only after this.
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(readBytes(cliOutput), readBytes(m_fixture->filePath("merged.txt")));
    }
}

// QTEST_MAIN creates the QApplication that widgets need. The .moc include after it is required
// because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestWindowMerge)
#include "tst_windowmerge.moc"
