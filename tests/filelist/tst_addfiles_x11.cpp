// The add dialog on a real X server with a window manager: the names are typed into Qt's own
// file dialog through the X server, the list is sorted through its pop-up menu, and the merge
// reads the files in natural order.

#include "app/TfrmMain.h"
#include "filelist/FileGridView.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using namespace txtmerge;

namespace {

bool xdotool(const QStringList& arguments)
{
    return runWhileHandlingEvents(QStringLiteral("xdotool"), arguments);
}

// Clicks at a point of the screen once the X server has done what this process asked of it
// before: a dialog just closed is gone from the screen, a menu just opened is on it.
bool click(const QPoint& onScreen, int button)
{
    QGuiApplication::sync();
    return movePointer(onScreen) && xdotool({QStringLiteral("click"), QString::number(button)});
}

// Gives the top-level widget the keyboard through the window manager, and waits until Qt sees it.
bool activate(QWidget* widget)
{
    if (!xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                  QString::number(widget->windowHandle()->winId())}))
        return false;
    return QTest::qWaitFor([widget] { return QApplication::activeWindow() == widget; }, 10'000);
}

QFileDialog* shownAddDialog(const TfrmMain& window)
{
    auto* dialog = window.findChild<QFileDialog*>(QStringLiteral("dlgAddFiles"));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

} // namespace

class AddFilesX11Test final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedNamesAreSortedAndMerged();

private:
    // Opens the add dialog with Ctrl+O, types the names into it and presses Enter.
    void addByTyping(TfrmMain& window, const QString& typed);
};

void AddFilesX11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
}

void AddFilesX11Test::addByTyping(TfrmMain& window, const QString& typed)
{
    QVERIFY(activate(&window));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")}));
    QTRY_VERIFY_WITH_TIMEOUT(shownAddDialog(window), 10'000);
    QFileDialog* dialog = shownAddDialog(window);
    if (QApplication::activeWindow() != dialog)
        QVERIFY(activate(dialog));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 10'000);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed}));
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), typed, 10'000);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<QFileDialog*>(), 10'000);
}

void AddFilesX11Test::typedNamesAreSortedAndMerged()
{
    WindowFixture fixture;
    const QString folder = fixture.filePath(QStringLiteral("parts"));
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"part 1", "part 2", "part 9", "part 10"})
        writeBytes(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".txt"),
                   QByteArray(name) + "\r\n");

    TfrmMain window;
    window.fileList()->setUseNativeDialogs(false);
    QVERIFY(showWindow(window));
    // The add dialog opens in the output folder, so the names are typed without their folder.
    control<QLineEdit>(window, "edtOutputFolder")->setText(folder);
    control<QLineEdit>(window, "edtOutputName")->setText(QStringLiteral("merged"));
    control<QComboBox>(window, "chkEncode")->setCurrentIndex(4);
    for (const char* box : {"chkAddFileName", "chkAddBlankLine", "chkDeleteRepeat"})
        control<QCheckBox>(window, box)->setChecked(false);

    addByTyping(window, QStringLiteral("\"part 10.txt\" \"part 9.txt\""));
    QCOMPARE(gridColumn(window, 1), QStringList({"part 9.txt", "part 10.txt"}));
    addByTyping(window, QStringLiteral("\"part 2.txt\" \"part 1.txt\""));
    QCOMPARE(gridColumn(window, 1),
             QStringList({"part 9.txt", "part 10.txt", "part 1.txt", "part 2.txt"}));

    // Sort through the pop-up menu.
    FileGridView* sg = control<FileGridView>(window, "sg");
    QVERIFY(click(sg->viewport()->mapToGlobal(sg->viewport()->rect().center()), 3));
    QMenu* pm1 = control<QMenu>(window, "pm1");
    QTRY_VERIFY_WITH_TIMEOUT(pm1->isVisible(), 10'000);
    // A menu may be shown through an effect before its own window is on the screen.
    QTRY_VERIFY_WITH_TIMEOUT(pm1->windowHandle() && pm1->windowHandle()->isExposed(), 10'000);
    const QRect item = pm1->actionGeometry(control<QAction>(window, "miSortByName"));
    QVERIFY(click(pm1->mapToGlobal(item.center()), 1));
    QTRY_COMPARE_WITH_TIMEOUT(gridColumn(window, 1),
                              QStringList({"part 1.txt", "part 2.txt", "part 9.txt", "part 10.txt"}),
                              10'000);
    QCOMPARE(gridColumn(window, 0), QStringList({"1", "2", "3", "4"}));

    auto* merge = control<QPushButton>(window, "btnMerge");
    QVERIFY(click(merge->mapToGlobal(merge->rect().center()), 1));
    QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(window, "lblMsg")->text().startsWith(
                                 QStringLiteral("提示: 合并成功")),
                             10'000);
    QCOMPARE(readBytes(folder + QStringLiteral("/merged.txt")),
             utf8Output({"part 1", "part 2", "part 9", "part 10"}));
}

QTEST_MAIN(AddFilesX11Test)
#include "tst_addfiles_x11.moc"
