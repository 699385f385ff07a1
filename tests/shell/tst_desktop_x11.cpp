// The window on a real X server with a window manager: the keep-on-top switch as the window
// manager sees it, files dragged in from another program, and the double click that hands a
// file to the desktop's opener. The tools that look at the X server from outside (xprop,
// xdotool) run as separate processes while this one keeps its event loop running.

#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragMoveEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

// Stands in for xdg-open; the recorder and its record file are named in the environment.
const char* const openerStub = "#!/bin/sh\nexec \"$TXTMERGE_OPEN_RECORDER\" \"$@\"\n";

const QString dragSourceTitle = QStringLiteral("txtmerge drag source");

// Runs a program to its end while this process keeps handling its events; returns its
// standard output, or nothing when it failed.
std::optional<QString> runTool(const QString& program, const QStringList& arguments,
                               int timeoutMs = 30'000)
{
    QProcess process;
    process.start(program, arguments);
    const QDeadlineTimer deadline(timeoutMs);
    if (!process.waitForStarted())
        return std::nullopt;
    // The process may end while events are handled; waitForFinished then returns false.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(10)) {
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        QCoreApplication::processEvents();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ')
                             << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool xdotool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).has_value();
}

WId nativeId(const TfrmMain& window)
{
    return window.windowHandle() ? window.windowHandle()->winId() : 0;
}

QString property(WId window, const char* name)
{
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(name)})
        .value_or(QString());
}

bool isAbove(WId window)
{
    return property(window, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_ABOVE"));
}

// The window manager puts a managed window on a desktop; before that its state means nothing.
bool isManaged(WId window)
{
    return property(window, "_NET_WM_DESKTOP").contains(QLatin1Char('='));
}

// The window's place and size on the screen as the X server has them, or an empty rectangle.
QRect screenGeometry(WId window)
{
    const QString out = runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("getwindowgeometry"), QString::number(window)})
                            .value_or(QString());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(out);
    if (!match.hasMatch())
        return QRect();
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

// The mapped windows whose title matches the pattern.
QList<WId> visibleWindows(const QString& titlePattern, bool wait = false)
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), titlePattern};
    if (wait)
        arguments.insert(1, QStringLiteral("--sync"));
    QList<WId> ids;
    const QStringList lines =
        runTool(QStringLiteral("xdotool"), arguments).value_or(QString()).split(u'\n');
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            ids << line.trimmed().toULongLong();
    return ids;
}

// The window's title as a pattern for xdotool (a POSIX extended expression) that matches it alone.
QString titlePattern(const TfrmMain& window)
{
    QString pattern = QStringLiteral("^");
    for (const QChar c : window.windowTitle()) {
        if (QStringLiteral(".[]{}()\\*+?|^$").contains(c))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('$');
}

// Notes whether the window was ever hidden while it is watched.
class HideWatch final : public QObject
{
public:
    explicit HideWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool hidden = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            hidden = true;
        return false;
    }
};

// Notes where on the screen this process last saw a drag over one of its widgets. A drag source
// sends a new position only once the target has answered the last one, and the drop lands where
// the target last saw the pointer: the release must wait until the target has seen the drag
// where it is to end.
class DragWatch final : public QObject
{
public:
    DragWatch() { QCoreApplication::instance()->installEventFilter(this); }
    QPoint lastAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) &&
            watched->isWidgetType())
            lastAt = static_cast<QWidget*>(watched)->mapToGlobal(
                static_cast<QDragMoveEvent*>(event)->position().toPoint());
        return false;
    }
};

// Counts the double clicks a widget has been given: the clicks xdotool sent have arrived, and
// whatever the widget does with them has been done, once the count has gone up.
class DoubleClickCount final : public QObject
{
public:
    explicit DoubleClickCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            ++count;
        return false;
    }
};

// Waits until the window manager has handled every request this process made before the call.
// It handles them in order and answers a change of title by setting the window's visible name,
// so once a new title shows there, whatever it did about the earlier requests (a move included)
// is done at the X server; the sync then brings this process the events that came of it.
bool windowManagerCaughtUp(QWidget& window, WId id)
{
    static int round = 0;
    const QString title = window.windowTitle();
    const QString marker = QStringLiteral("round %1").arg(++round);
    const auto visibleNameHasMarker = [&] {
        return property(id, "_NET_WM_VISIBLE_NAME").contains(marker);
    };
    window.setWindowTitle(title + QLatin1Char(' ') + marker);
    const bool answered = QTest::qWaitFor(visibleNameHasMarker, 10'000);
    window.setWindowTitle(title);
    const bool restored = QTest::qWaitFor([&] { return !visibleNameHasMarker(); }, 10'000);
    QGuiApplication::sync();
    return answered && restored;
}

// "第一章.txt" as a Windows archive unpacks it: its GBK bytes, not UTF-8.
const QByteArray gbkName = QByteArray::fromHex("b5dad2bbd5c2") + ".txt";

// The file address of a path's bytes, percent-encoded as a file manager sends it.
QString fileAddress(const QByteArray& path)
{
    return QString::fromLatin1("file://" + path.toPercentEncoding("/"));
}

// The program that drags files into the window, stopped when this goes.
class DragSource
{
public:
    explicit DragSource(const QStringList& arguments)
    {
        m_process.start(QStringLiteral(TXTMERGE_DRAGSOURCE), arguments);
    }
    ~DragSource()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    // The centre of its one window once the window manager has it; nothing when it does not
    // come up so.
    std::optional<QPoint> centre()
    {
        if (!m_process.waitForStarted())
            return std::nullopt;
        const QList<WId> windows = visibleWindows(dragSourceTitle, true);
        if (windows.size() != 1 ||
            !QTest::qWaitFor([&] { return isManaged(windows.first()); }, 10'000))
            return std::nullopt;
        const QRect geometry = screenGeometry(windows.first());
        if (geometry.isEmpty())
            return std::nullopt;
        return geometry.center();
    }

private:
    QProcess m_process;
};

// The centre of a grid cell on the screen.
QPoint cellOnScreen(const TfrmMain& window, int gridRow, int column)
{
    const QRect cell =
        control<FileGridView>(window, "sg")->visualRect(window.grid()->index(gridRow - 1, column));
    return control<FileGridView>(window, "sg")->viewport()->mapToGlobal(cell.center());
}

} // namespace

class DesktopX11Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keepOnTopAtFirstStart();
    void keepOnTopStoredOff();
    void dropFromAnotherProgram();
    void dropOfGbkNameThenEnterMerges();
    void doubleClickOpensFile();

private:
    bool dragTo(const QPoint& from, const QPoint& to);
    QString record() const;
    QByteArray recordBytes() const;

    QTemporaryDir m_bin;
    QString m_recordPath;
};

void DesktopX11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    for (const char* tool : {"xprop", "xdotool"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QVERIFY2(runTool(QStringLiteral("xprop"),
                     {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                 .value_or(QString())
                 .contains(QLatin1String("window id")),
             "no window manager runs on this display");

    // The stand-in opener goes first on PATH; the desktop services look it up on first use.
    QVERIFY(m_bin.isValid());
    const QString stub = m_bin.filePath(QStringLiteral("xdg-open"));
    writeBytes(stub, openerStub);
    QVERIFY(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_recordPath = m_bin.filePath(QStringLiteral("opened.txt"));
    qputenv("TXTMERGE_OPEN_RECORD", QFile::encodeName(m_recordPath));
    qputenv("TXTMERGE_OPEN_RECORDER", TXTMERGE_OPENRECORDER);
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
}

// The record as it was written, bytes that are not UTF-8 included.
QByteArray DesktopX11Test::recordBytes() const
{
    QFile file(m_recordPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The record of opened files, or a null string while there is none.
QString DesktopX11Test::record() const
{
    QFile file(m_recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Presses at from, moves to to and releases there, through the X server. The press and the move
// go together: the X server hands the source the move after the press that started its drag. The
// release waits until this process, the target, has seen the drag at to, and the sync sends the
// source its answer ahead of the release.
bool DesktopX11Test::dragTo(const QPoint& from, const QPoint& to)
{
    DragWatch watch;
    if (!movePointer(from) ||
        !xdotool({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                  QString::number(to.x()), QString::number(to.y())}) ||
        !QTest::qWaitFor([&] { return watch.lastAt == to; }, 10'000))
        return false;
    QGuiApplication::sync();
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void DesktopX11Test::keepOnTopAtFirstStart()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    const WId id = nativeId(window);
    QVERIFY(id != 0);
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(id), 10'000);
    QVERIFY(isAbove(id));
    QVERIFY(control<QCheckBox>(window, "chkKeepOnTop")->isChecked());
    QVERIFY(visibleWindows(titlePattern(window), true).contains(id));

    // Let the window manager finish placing the window before its position is taken.
    QRect placed = screenGeometry(id);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QRect now = screenGeometry(id);
            const bool settled = now == placed && !now.isEmpty();
            placed = now;
            return settled;
        }(),
        10'000);
    const QPoint widgetPosition = window.pos();

    HideWatch hideWatch(&window);
    control<QCheckBox>(window, "chkKeepOnTop")->click();
    QVERIFY(!control<QCheckBox>(window, "chkKeepOnTop")->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!isAbove(id), 10'000);
    QCOMPARE(nativeId(window), id);
    QVERIFY(visibleWindows(titlePattern(window)).contains(id));
    QVERIFY(windowManagerCaughtUp(window, id));
    QCOMPARE(screenGeometry(id), placed);
    QCOMPARE(window.pos(), widgetPosition);

    control<QCheckBox>(window, "chkKeepOnTop")->click();
    QVERIFY(control<QCheckBox>(window, "chkKeepOnTop")->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(isAbove(id), 10'000);
    QCOMPARE(nativeId(window), id);
    QVERIFY(visibleWindows(titlePattern(window)).contains(id));
    QVERIFY(windowManagerCaughtUp(window, id));
    QCOMPARE(screenGeometry(id), placed);
    QCOMPARE(window.pos(), widgetPosition);
    QVERIFY(!hideWatch.hidden);
}

void DesktopX11Test::keepOnTopStoredOff()
{
    WindowFixture fixture(true, "[Main]\r\nKeepOnTop=0\r\n");
    TfrmMain window;
    QVERIFY(showWindow(window));
    const WId id = nativeId(window);
    QVERIFY(id != 0);
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(id), 10'000);
    QVERIFY(!control<QCheckBox>(window, "chkKeepOnTop")->isChecked());
    QVERIFY(!isAbove(id));
}

void DesktopX11Test::dropFromAnotherProgram()
{
    WindowFixture fixture;
    const QStringList names{QStringLiteral("第一 章 notes.txt"), QStringLiteral("second.TXT")};
    QStringList paths;
    for (const QString& name : names) {
        paths << fixture.filePath(name);
        writeBytes(paths.last(), "text\r\n");
    }
    const QString folder = QFileInfo(paths.first()).absolutePath() + QLatin1Char('/');

    TfrmMain window;
    QVERIFY(showWindow(window));
    const WId id = nativeId(window);
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(id), 10'000);

    DragSource source(paths);
    const std::optional<QPoint> sourceCentre = source.centre();
    QVERIFY(sourceCentre);
    const QPoint from = *sourceCentre;
    const QPoint onGrid =
        control<FileGridView>(window, "sg")
            ->viewport()
            ->mapToGlobal(control<FileGridView>(window, "sg")->viewport()->rect().center());
    QVERIFY(!window.frameGeometry().contains(from));
    QVERIFY(window.geometry().contains(onGrid));

    QVERIFY(dragTo(from, onGrid));
    QTRY_COMPARE_WITH_TIMEOUT(gridColumn(window, 1), names, 10'000);
    QCOMPARE(gridColumn(window, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(gridColumn(window, 3), QStringList(2, folder));

    // A z-order change keeps the same native window, so drops still arrive; they are appended.
    control<QCheckBox>(window, "chkKeepOnTop")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!isAbove(id), 10'000);
    control<QCheckBox>(window, "chkKeepOnTop")->click();
    QTRY_VERIFY_WITH_TIMEOUT(isAbove(id), 10'000);
    QVERIFY(dragTo(from, onGrid));
    QTRY_COMPARE_WITH_TIMEOUT(gridColumn(window, 1), names + names, 10'000);
    QCOMPARE(gridColumn(window, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                 QStringLiteral("3"), QStringLiteral("4")}));
}

// A file whose name is GBK bytes, dropped from another program beside one named in UTF-8, is
// listed and merged: Enter in the window merges both.
void DesktopX11Test::dropOfGbkNameThenEnterMerges()
{
    WindowFixture fixture;
    const QString utf8Path = fixture.filePath(QStringLiteral("第二章.txt"));
    writeBytes(utf8Path, "second chapter\r\n");
    const QByteArray folder = QFile::encodeName(QFileInfo(utf8Path).absolutePath()) + '/';
    QVERIFY(writeNative(folder + gbkName, "first chapter\r\n"));
    const auto removeGbk = qScopeGuard([&] { ::unlink((folder + gbkName).constData()); });

    TfrmMain window;
    QVERIFY(showWindow(window));
    const WId id = nativeId(window);
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(id), 10'000);
    control<QComboBox>(window, "chkEncode")->setCurrentIndex(4); // UTF-8
    for (const char* option : {"chkAddFileName", "chkAddBlankLine", "chkDeleteRepeat"})
        control<QCheckBox>(window, option)->setChecked(false);
    control<QLineEdit>(window, "edtOutputFolder")->setText(QFile::decodeName(folder));
    control<QLineEdit>(window, "edtOutputName")->setText(QStringLiteral("merged"));

    DragSource source({fileAddress(folder + gbkName), utf8Path});
    const std::optional<QPoint> sourceCentre = source.centre();
    QVERIFY(sourceCentre);
    const QPoint from = *sourceCentre;
    FileGridView* grid = control<FileGridView>(window, "sg");
    QVERIFY(dragTo(from, grid->viewport()->mapToGlobal(grid->viewport()->rect().center())));
    // The shown name is the GBK bytes read as GBK: this locale's code page (1252) would read
    // them as "µÚÒ»ÕÂ", which makes no sense of them.
    QTRY_COMPARE_WITH_TIMEOUT(
        gridColumn(window, 1),
        (QStringList{QStringLiteral("第一章.txt"), QStringLiteral("第二章.txt")}), 10'000);
    QCOMPARE(gridColumn(window, 2),
             (QStringList{QStringLiteral("0.01 KB"), QStringLiteral("0.02 KB")}));

    QVERIFY(runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"),
                                                QStringLiteral("--sync"), QString::number(id)})
                .has_value());
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 10'000);
    control<QLineEdit>(window, "edtOutputName")->setFocus();
    QVERIFY(runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")})
                .has_value());
    QTRY_VERIFY_WITH_TIMEOUT(
        control<QLabel>(window, "lblMsg")->text().startsWith(QStringLiteral("提示: 合并成功")),
        20'000);
    QCOMPARE(readBytes(QFile::decodeName(folder) + QStringLiteral("merged.txt")),
             QByteArray("\xEF\xBB\xBF"
                        "first chapter\r\n"
                        "second chapter\r\n"));
}

void DesktopX11Test::doubleClickOpensFile()
{
    WindowFixture fixture;
    const QString gone = fixture.filePath(QStringLiteral("打开 %20 me#1.txt"));
    const QString kept = fixture.filePath(QStringLiteral("kept.txt"));
    writeBytes(gone, "a\r\n");
    writeBytes(kept, "b\r\n");
    const QByteArray gbkPath = QFile::encodeName(QFileInfo(kept).absolutePath()) + '/' + gbkName;
    QVERIFY(writeNative(gbkPath, "c\r\n"));
    const auto removeGbk = qScopeGuard([&] { ::unlink(gbkPath.constData()); });
    QFile::remove(m_recordPath);

    TfrmMain window;
    QVERIFY(showWindow(window));
    QTRY_VERIFY_WITH_TIMEOUT(isManaged(nativeId(window)), 10'000);
    window.fileList()->WMDropFiles({gone, kept});
    QCOMPARE(gridColumn(window, 1),
             (QStringList{QFileInfo(gone).fileName(), QStringLiteral("kept.txt")}));

    // Each double click returns once the grid has been given it and has handled it.
    DoubleClickCount delivered(control<FileGridView>(window, "sg")->viewport());
    const auto doubleClick = [&](int gridRow) {
        const QPoint at = cellOnScreen(window, gridRow, 3);
        const int before = delivered.count;
        return movePointer(at) &&
               xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                        QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}) &&
               QTest::qWaitFor([&] { return delivered.count == before + 1; }, 10'000);
    };

    QVERIFY(doubleClick(1));
    QTRY_COMPARE_WITH_TIMEOUT(record(), gone + QLatin1Char('\n'), 10'000);

    // A file that is gone opens nothing: the opener of the next file, double-clicked after it,
    // is the next and only one in the record.
    QVERIFY(QFile::remove(gone));
    QVERIFY(doubleClick(1));
    QCOMPARE(record(), gone + QLatin1Char('\n'));
    QVERIFY(doubleClick(2));
    QTRY_COMPARE_WITH_TIMEOUT(record(), gone + QLatin1Char('\n') + kept + QLatin1Char('\n'),
                              10'000);

    // A name that is not UTF-8 opens by its own bytes.
    QFile::remove(m_recordPath);
    window.fileList()->WMDropFiles(QList<QByteArray>{gbkPath});
    QVERIFY(doubleClick(3));
    QTRY_COMPARE_WITH_TIMEOUT(recordBytes(), gbkPath + '\n', 10'000);
}

QTEST_MAIN(DesktopX11Test)
#include "tst_desktop_x11.moc"
