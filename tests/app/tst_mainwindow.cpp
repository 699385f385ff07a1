/*
 * Starts the main window against a throwaway program folder and drives it through its named
 * widgets, comparing what it shows with the settings text on disk. In each test the WindowFixture
 * comes first, since the window takes its settings from there at start, then the TfrmMain, then
 * showWindow, after which the checks begin. The settings file is the shared state: a test either
 * plants its contents beforehand or reads them back through configLines while the window is still
 * open. Clicks, keys and calls go straight to the window, and desktop links and modal dialogs are
 * intercepted so that nothing waits for a person.
 */
#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "TestSupport.h"
#include "encoding/TextEncoding.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace txtmerge;

namespace {

// The output folder expected when none is stored. The slash at the end is part of the expected
// text: a home of /home/user gives "/home/user/".
QString homeFolder()
{
    return QDir::homePath() + QLatin1Char('/');
}

// Splits at LF or CRLF and drops empty lines, so line ends and blank lines do not matter to a
// comparison, while order and letter case do. contains() on the result matches whole lines:
// "Encoding=2" is not found in "Encoding=26".
QStringList configLines(const WindowFixture& fixture)
{
    return fixture.config().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

} // namespace

// Records the addresses handed to the desktop.
class UrlCatcher final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Has to stay a slot named open that takes one QUrl, because QDesktopServices calls it by that
    // name.
    void open(const QUrl& url) { urls << url; }
};

class TestMainWindow final : public QObject
{
    Q_OBJECT
private slots:
    void firstStartTicksEverythingAndStoresFourKeys();
    // Qt Test pairs this with startWithStoredSettings by the _data suffix and runs that test once
    // per row, so the two must be renamed together.
    void startWithStoredSettings_data();
    void startWithStoredSettings();
    void startWithoutDataFolderStoresNothing();
    void changesAreStoredAtOnce();
    void keepOnTopFollowsTheTick();
    void outputFolderCannotBeFocusedOrTyped();
    void enterInNameEditPressesMerge();
    void onlyTwoControlsHaveHints();
    void webSiteItemOpensTheAddress();
    void browseSetsTheFolderAndCancelKeepsIt();
};

void TestMainWindow::firstStartTicksEverythingAndStoresFourKeys()
{
    WindowFixture fixture;
    TfrmMain window;
    // Construction alone leaves the flag off although the box starts ticked; the same flag is
    // checked again below, once the window has been shown.
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == false);
    QVERIFY(showWindow(window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Tessane txt 文本文件合并工具 V20160328"));
    for (QCheckBox* box :
         {control<QCheckBox>(window, "chkKeepOnTop"), control<QCheckBox>(window, "chkAddFileName"),
          control<QCheckBox>(window, "chkAddBlankLine"),
          control<QCheckBox>(window, "chkDeleteRepeat")})
        QVERIFY2(box->isChecked(), qPrintable(box->text()));
    QCOMPARE(control<QComboBox>(window, "chkEncode")->currentText(), QStringLiteral("ANSI"));
    QCOMPARE(control<QLineEdit>(window, "edtOutputFolder")->text(), homeFolder());
    QCOMPARE(control<QLineEdit>(window, "edtOutputName")->text(), QStringLiteral("新文件名"));
    QCOMPARE(control<QComboBox>(window, "cbbFileType")->currentText(), QStringLiteral(".txt"));
    QCOMPARE(control<QLabel>(window, "lblMsg")->text(), QStringLiteral("提示:"));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The widget keeps its own copy of the flags, so the native window is asked as well.
    QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // The whole file is compared. The encoding, folder and name shown above are defaults too, but
    // a first start must not write them.
    QCOMPARE(configLines(fixture), QStringList({"[Main]", "KeepOnTop=1", "AddFileName=1",
                                                "AddBlankLine=1", "DeleteRepeat=1"}));

    // The grid: header texts, widths, nothing listed.
    QCOMPARE(window.grid()->RowCount(), 1);
    const QStringList headers{"序号", "文件名", "文件大小", "所在路径"};
    const int widths[] = {50, 300, 120, 300};
    // The widths above are for 120 dpi. At 96 dpi the scale is 0.8, so the columns are 40, 240, 96
    // and 240 pixels wide.
    const double scale = window.logicalDpiX() / 120.0;
    for (int col = 0; col < 4; ++col) {
        QCOMPARE(window.grid()->Cells(col, 0), headers[col]);
        QCOMPARE(window.grid()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(),
                 headers[col]);
        QCOMPARE(control<FileGridView>(window, "sg")->columnWidth(col),
                 qRound(widths[col] * scale));
    }
}

// Each row gives the settings file before the start, what the window should then show, and the
// complete file afterwards. Column names and types must match the QFETCH lines of the test.
void TestMainWindow::startWithStoredSettings_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("keepOnTop");
    QTest::addColumn<int>("encodingIndex");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("linesAfter");

    // The stored 0 survives, and the three missing tick keys are added with their default of 1.
    // The missing encoding and folder show their defaults, index 0 and the home folder, without
    // being written.
    QTest::newRow("keep on top off is not rewritten")
        << QByteArray("[Main]\nKeepOnTop=0\n") << false << 0 << homeFolder()
        << QStringList{"[Main]", "KeepOnTop=0", "AddFileName=1", "AddBlankLine=1",
                       "DeleteRepeat=1"};
    QTest::newRow("all off, UTF-8")
        << QByteArray("[Main]\nKeepOnTop=0\nAddFileName=0\nAddBlankLine=0\nDeleteRepeat=0\n"
                      "Encoding=4\n")
        << false << 4 << homeFolder()
        << QStringList{"[Main]",         "KeepOnTop=0",    "AddFileName=0",
                       "AddBlankLine=0", "DeleteRepeat=0", "Encoding=4"};
    QTest::newRow("automatic detection, the last entry")
        << QByteArray("[Main]\nKeepOnTop=0\nAddFileName=0\nAddBlankLine=0\nDeleteRepeat=0\n"
                      "Encoding=6\n")
        << false << 6 << homeFolder()
        << QStringList{"[Main]",         "KeepOnTop=0",    "AddFileName=0",
                       "AddBlankLine=0", "DeleteRepeat=0", "Encoding=6"};
    // The list's indexes run from 0 to 6, so 9 leaves it at -1, yet the stored line stays as it
    // was. This row also covers letter case: were [main] and keepontop not recognised, the box
    // would be ticked and new lines would appear.
    QTest::newRow("encoding out of range selects nothing")
        << QByteArray("[main]\nkeepontop=0\nAddFileName=0\nAddBlankLine=0\nDeleteRepeat=0\n"
                      "Encoding=9\n")
        << false << -1 << homeFolder()
        << QStringList{"[main]",         "keepontop=0",    "AddFileName=0",
                       "AddBlankLine=0", "DeleteRepeat=0", "Encoding=9"};
    // A folder key that is present but holds nothing except blanks is replaced in the file. That
    // differs from a missing key, which the first row leaves missing.
    QTest::newRow("blank folder becomes the default and is stored")
        << QByteArray("[Main]\nKeepOnTop=0\nAddFileName=0\nAddBlankLine=0\nDeleteRepeat=0\n"
                      "LastFolder=\"   \"\n")
        << false << 0 << homeFolder()
        << QStringList{"[Main]",         "KeepOnTop=0",    "AddFileName=0",
                       "AddBlankLine=0", "DeleteRepeat=0", "LastFolder=" + homeFolder()};
    // The stored path has no slash at its end and must not gain one, unlike the default folder.
    QTest::newRow("stored folder shown and written back unchanged")
        << QByteArray("[Main]\nKeepOnTop=0\nAddFileName=0\nAddBlankLine=0\nDeleteRepeat=0\n"
                      "LastFolder=/srv/合并 输出\n")
        << false << 0 << QStringLiteral("/srv/合并 输出")
        << QStringList{"[Main]",         "KeepOnTop=0",    "AddFileName=0",
                       "AddBlankLine=0", "DeleteRepeat=0", "LastFolder=/srv/合并 输出"};
    // None of these four values is kept: each line is rewritten in place as 1, the same result as
    // a missing key. A plain 0, as in the rows above, stays.
    QTest::newRow("words are no numbers")
        << QByteArray("[Main]\nKeepOnTop=yes\nAddFileName=\nAddBlankLine=0x1\nDeleteRepeat=-1\n")
        << true << 0 << homeFolder()
        << QStringList{"[Main]", "KeepOnTop=1", "AddFileName=1", "AddBlankLine=1",
                       "DeleteRepeat=1"};
}

void TestMainWindow::startWithStoredSettings()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, keepOnTop);
    QFETCH(int, encodingIndex);
    QFETCH(QString, folder);
    QFETCH(QStringList, linesAfter);
    // The stored bytes must be in place before the window is constructed, or it would start with
    // defaults.
    WindowFixture fixture(true, stored);
    TfrmMain window;
    QVERIFY(showWindow(window));
    QCOMPARE(control<QCheckBox>(window, "chkKeepOnTop")->isChecked(), keepOnTop);
    QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), keepOnTop);
    QCOMPARE(control<QComboBox>(window, "chkEncode")->currentIndex(), encodingIndex);
    // With nothing selected a merge still needs an encoding, and GetSelectedEncoding falls back to
    // ANSI.
    if (encodingIndex < 0) {
        QCOMPARE(control<QComboBox>(window, "chkEncode")->currentText(), QString());
        QCOMPARE(window.GetSelectedEncoding().kind(), TextEncoding::Kind::Ansi);
    }
    QCOMPARE(control<QLineEdit>(window, "edtOutputFolder")->text(), folder);
    QCOMPARE(configLines(fixture), linesAfter);
}

// Without a data folder the window must still work on its defaults, and a changed tick must
// neither create the folder nor leave settings behind.
void TestMainWindow::startWithoutDataFolderStoresNothing()
{
    WindowFixture fixture(false);
    TfrmMain window;
    QVERIFY(showWindow(window));
    QVERIFY(control<QCheckBox>(window, "chkKeepOnTop")->isChecked() &&
            control<QCheckBox>(window, "chkDeleteRepeat")->isChecked());
    control<QCheckBox>(window, "chkAddFileName")->click();
    QVERIFY(!control<QCheckBox>(window, "chkAddFileName")->isChecked());
    QVERIFY(!QFileInfo::exists(QDir(fixture.programFolder()).filePath("Data")));
    QCOMPARE(fixture.config(), QString());
}

// Reads the file right after each change with the window still open, so settings saved only on
// closing would fail here.
void TestMainWindow::changesAreStoredAtOnce()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));

    control<QCheckBox>(window, "chkDeleteRepeat")->click();
    QVERIFY(configLines(fixture).contains("DeleteRepeat=0"));
    control<QCheckBox>(window, "chkDeleteRepeat")->click();
    QVERIFY(configLines(fixture).contains("DeleteRepeat=1"));
    control<QCheckBox>(window, "chkAddFileName")->click();
    QVERIFY(configLines(fixture).contains("AddFileName=0"));
    control<QCheckBox>(window, "chkAddBlankLine")->click();
    QVERIFY(configLines(fixture).contains("AddBlankLine=0"));

    // A pick by the user stores the index; setting it from the program does not.
    control<QComboBox>(window, "chkEncode")->setFocus();
    // Two steps down from index 0 reach index 2, the value expected in the file.
    QTest::keyClick(control<QComboBox>(window, "chkEncode"), Qt::Key_Down);
    QTest::keyClick(control<QComboBox>(window, "chkEncode"), Qt::Key_Down);
    QCOMPARE(control<QComboBox>(window, "chkEncode")->currentText(),
             QStringLiteral("Unicode big endian"));
    QVERIFY(configLines(fixture).contains("Encoding=2"));
    control<QComboBox>(window, "chkEncode")->setCurrentIndex(4);
    QVERIFY(configLines(fixture).contains("Encoding=2"));
    QTest::keyClick(control<QComboBox>(window, "chkEncode"), Qt::Key_End);
    QCOMPARE(control<QComboBox>(window, "chkEncode")->currentText(), QStringLiteral("自动检测"));
    QVERIFY(configLines(fixture).contains("Encoding=6"));

    // Leading and trailing blanks, inner quotes and the slash at the end are what reading or
    // writing a settings line could easily trim or alter.
    const QString folder = QStringLiteral("  /tmp/合并 \"引号\" 目录/ ");
    // The edit is disabled, so its text changes from code alone; unlike the encoding list, it must
    // store such a change.
    control<QLineEdit>(window, "edtOutputFolder")->setText(folder);
    TfrmMain second; // a later start reads back exactly what was stored
    QVERIFY(showWindow(second));
    QCOMPARE(control<QLineEdit>(second, "edtOutputFolder")->text(), folder);
    QCOMPARE(control<QComboBox>(second, "chkEncode")->currentIndex(), 6);
    QVERIFY(!control<QCheckBox>(second, "chkAddFileName")->isChecked());
}

void TestMainWindow::keepOnTopFollowsTheTick()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    // Kept for the comparison at the end. QWidget::setWindowFlags hides a visible window, so
    // switching the flag that way would fail the checks on visibility.
    QWindow* native = window.windowHandle();
    const QPoint place = window.pos();
    control<QCheckBox>(window, "chkKeepOnTop")->click();
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!native->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(configLines(fixture).contains("KeepOnTop=0"));
    control<QCheckBox>(window, "chkKeepOnTop")->click();
    QVERIFY(native->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(configLines(fixture).contains("KeepOnTop=1"));
    // The same native window, shown and in place all along.
    QCOMPARE(window.windowHandle(), native);
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), place);
}

void TestMainWindow::outputFolderCannotBeFocusedOrTyped()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    QVERIFY(!control<QLineEdit>(window, "edtOutputFolder")->isEnabled());
    const QString before = control<QLineEdit>(window, "edtOutputFolder")->text();
    control<QLineEdit>(window, "edtOutputFolder")->setFocus();
    QVERIFY(!control<QLineEdit>(window, "edtOutputFolder")->hasFocus());
    // QTest sends keys to the widget it is given, focused or not, so this tests the disabled state
    // separately from the focus check above.
    QTest::keyClicks(control<QLineEdit>(window, "edtOutputFolder"), "typed");
    QCOMPARE(control<QLineEdit>(window, "edtOutputFolder")->text(), before);
    // Tab goes from the encoding list to the conversion beside it, and from there skips it.
    control<QComboBox>(window, "chkEncode")->setFocus();
    QTest::keyClick(control<QComboBox>(window, "chkEncode"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QComboBox>(window, "cbbConversion"));
    QTest::keyClick(control<QComboBox>(window, "cbbConversion"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(window, "btnBrowse"));
}

void TestMainWindow::enterInNameEditPressesMerge()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    window.activateWindow();
    control<QLineEdit>(window, "edtOutputName")->setFocus();
    // The folder and the name are already filled by their defaults, so the count of files is the
    // first check that can fail. The changed message is the proof that Return reached the merge
    // button.
    QTest::keyClick(control<QLineEdit>(window, "edtOutputName"), Qt::Key_Return);
    // The merge ran its checks: with no files listed it asks for two.
    QCOMPARE(control<QLabel>(window, "lblMsg")->text(),
             QStringLiteral("提示: 只有两个以上的文件才能合并呀！"));
}

void TestMainWindow::onlyTwoControlsHaveHints()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    QStringList hinted;
    // The search covers nested children too, and hints are collected as a list, so a second widget
    // repeating one of these texts would also fail.
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (!widget->toolTip().isEmpty())
            hinted << widget->toolTip();
    // The order of the children is not part of the test. Sorting goes by character code, which
    // puts 如 (U+5982) before 官 (U+5B98).
    hinted.sort();
    QCOMPARE(hinted,
             QStringList({"如何合并后变成乱码或无内容请尝试修改此编码选项重试", "官方网站"}));
    QCOMPARE(control<QToolButton>(window, "tlbrTitleBarItem0")->text(), QStringLiteral("官方网站"));
}

void TestMainWindow::webSiteItemOpensTheAddress()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    UrlCatcher catcher;
    // Handlers apply to the whole process. Both schemes are caught so that no browser opens
    // whichever one the address uses.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    const QString title = window.windowTitle();
    control<QToolButton>(window, "tlbrTitleBarItem0")->click();
    window.tlbr1Items0Click(1); // no other item: nothing happens
    // Unset before the comparisons: a failing QCOMPARE returns at once, which would destroy the
    // catcher while it was still registered.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first(), QUrl(QStringLiteral(TXTMERGE_HOMEPAGE)));
    QCOMPARE(window.windowTitle(), title);
}

void TestMainWindow::browseSetsTheFolderAndCancelKeepsIt()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    // The folder that holds the fixture's files, as an absolute path without a slash at the end;
    // "x" itself need not exist.
    const QString chosen = QFileInfo(fixture.filePath("x")).absolutePath();
    // Must be called before the click on btnBrowse. That click does not return until the modal
    // dialog closes, so the reply is queued as a timer that fires in the dialog's own event loop.
    // accept is captured by value because the parameter is gone by then.
    auto answer = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (accept) {
                dialog->setDirectory(chosen);
                dialog->selectFile(chosen);
                // QFileDialog::accept is protected, so it is invoked by name as a slot.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
    };
    const QString before = control<QLineEdit>(window, "edtOutputFolder")->text();
    // Cancelling comes first, while the edit still holds the default, so a folder wrongly taken
    // from the dialog would show.
    answer(false);
    control<QPushButton>(window, "btnBrowse")->click();
    QCOMPARE(control<QLineEdit>(window, "edtOutputFolder")->text(), before);
    answer(true);
    control<QPushButton>(window, "btnBrowse")->click();
    QCOMPARE(control<QLineEdit>(window, "edtOutputFolder")->text(), chosen);
    QVERIFY(configLines(fixture).contains("LastFolder=" + chosen));
}

// Both Q_OBJECT classes are defined in this source file, so the moc output has to be included
// after them.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
