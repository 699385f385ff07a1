// A merge on a real X server with a window manager: the progress bar and the cancel button show
// beside the merge button while it runs, and Esc typed at the window (by xdotool, as the X
// server delivers a key) stops it. With TXTMERGE_SCREENSHOT set, the window with its progress bar
// is saved there (docs/merge-progress.png is made so).

#include "app/TfrmMain.h"
#include "merge/MergeControl.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <unistd.h>

using namespace txtmerge;

class TestMergeProgress final : public QObject
{
    Q_OBJECT
private slots:
    void progressShowsAndEscapeCancels();
};

void TestMergeProgress::progressShowsAndEscapeCancels()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());

    QStringList files;
    for (const char* name : {"第1章.txt", "第2章.txt"}) {
        const QString path = fixture.filePath(QString::fromUtf8(name));
        writeBytes(path, QByteArray("line of text\n").repeated(200000));
        files << path;
    }
    dropFiles(window, files);
    control<QLineEdit>(window, "edtOutputFolder")->setText(fixture.filePath(QString()));
    const QString output = fixture.filePath(QStringLiteral("新文件名.txt"));
    writeBytes(output, "previous");

    // The merge waits at the disk until Esc has cancelled it.
    const SyncHold hold([&window] {
        const MergeControl* control = window.mergeControl();
        return control && control->cancelled();
    });
    window.btnMergeClick();
    QTRY_VERIFY(hold.held());
    auto* progress = control<QProgressBar>(window, "pbMerge");
    auto* cancel = control<QPushButton>(window, "btnCancel");
    // Every byte read, and the output not in its place yet: one step short of full.
    QTRY_COMPARE(progress->value(), progress->maximum() - 1);
    QVERIFY(progress->isVisible() && cancel->isVisible());
    QVERIFY(progress->text().contains(QStringLiteral("第2章.txt")));
    QVERIFY(!progress->geometry().intersects(control<QPushButton>(window, "btnMerge")->geometry()));
    if (const QByteArray shot = qgetenv("TXTMERGE_SCREENSHOT"); !shot.isEmpty()) {
        QCoreApplication::processEvents();
        QVERIFY(window.grab().save(QString::fromLocal8Bit(shot)));
    }

    const QString id = QString::number(window.windowHandle()->winId());
    QVERIFY(runWhileHandlingEvents(QStringLiteral("xdotool"), {"key", "--window", id, "Escape"}));
    QTRY_VERIFY(!cancel->isEnabled()); // the window took Esc and told the merge to stop
    QTRY_VERIFY_WITH_TIMEOUT(!window.isMerging(), 30000);
    QCOMPARE(control<QLabel>(window, "lblMsg")->text(), QStringLiteral("提示: 合并已取消！"));
    QVERIFY(!progress->isVisible() && !cancel->isVisible());
    QCOMPARE(readBytes(output), QByteArray("previous"));
    QStringList left = QDir(fixture.filePath(QString())).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QCOMPARE(left, QStringList({"新文件名.txt", "第1章.txt", "第2章.txt"}));
}

QTEST_MAIN(TestMergeProgress)
#include "tst_mergeprogress_x11.moc"
