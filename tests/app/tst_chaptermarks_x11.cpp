// The chapter check as the window shows it: each change of the list checks it again beside the
// window; rows with a problem get a sign and a tooltip naming it, the status line one summary,
// and a list without a problem shows nothing new.

#include "app/ChapterMarks.h"
#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace txtmerge;

namespace {

constexpr int nameColumn = 1;

// The rows marked by the check, from 1, and their tooltips.
struct Marks
{
    QList<int> rows;
    QStringList tips;
};

Marks marksOf(const FileGridModel& grid)
{
    Marks marks;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QIcon sign =
            grid.data(grid.index(row, nameColumn), Qt::DecorationRole).value<QIcon>();
        const QString tip = grid.data(grid.index(row, 3), Qt::ToolTipRole).toString();
        if (!sign.isNull()) {
            marks.rows << row + 1;
            marks.tips << tip;
        }
    }
    return marks;
}

QString statusOf(const TfrmMain& window)
{
    return control<QLabel>(window, "lblMsg")->text();
}

bool checkedNow(const TfrmMain& window)
{
    return QTest::qWaitFor([&window] { return window.chapterMarks()->idle(); }, 30000);
}

} // namespace

class TestChapterMarks final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsAndStatusTellTheProblems_data();
    void rowsAndStatusTellTheProblems();
    void marksGoOnceTheListIsRight();
    void aNewerMessageKeepsTheStatusLine();
    void aCheckOfAListSinceChangedIsThrownAway();

private:
    // Lists one file for each text, named 甲.txt, 乙.txt, ... in that order.
    void listTexts(const QStringList& texts);
    QString chapterFile(const QString& name, const QByteArray& text);

    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<TfrmMain> m_window;
};

void TestChapterMarks::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
}

void TestChapterMarks::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_window = std::make_unique<TfrmMain>();
    QVERIFY(showWindow(*m_window));
    // The files are UTF-8; the check reads them in the merge's encoding.
    control<QComboBox>(*m_window, "chkEncode")->setCurrentIndex(4);
}

void TestChapterMarks::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

QString TestChapterMarks::chapterFile(const QString& name, const QByteArray& text)
{
    writeBytes(m_fixture->filePath(name), text);
    return m_fixture->filePath(name);
}

void TestChapterMarks::listTexts(const QStringList& texts)
{
    static const QString names = QStringLiteral("甲乙丙丁戊己");
    QStringList paths;
    for (qsizetype i = 0; i < texts.size(); ++i)
        paths << chapterFile(names.at(i) + QStringLiteral(".txt"), texts[i].toUtf8());
    dropFiles(*m_window, paths);
}

void TestChapterMarks::rowsAndStatusTellTheProblems_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QStringList>("tips");
    QTest::addColumn<QString>("status");

    const QString one = "第1章 起\n一\n", two = "第2章 承\n二\n", three = "第3章 转\n三\n";
    QTest::newRow("in order") << QStringList{one, two, three} << QList<int>{} << QStringList{}
                              << QString();
    QTest::newRow("a run missing") << QStringList{one, two, "第5章 合\n五\n"} << QList<int>{2}
                                   << QStringList{"此后缺少第3–4章"} << "提示: 缺少 2 章";
    QTest::newRow("one missing") << QStringList{one, three} << QList<int>{1}
                                 << QStringList{"此后缺少第2章"} << "提示: 缺少 1 章";
    QTest::newRow("repeated") << QStringList{one, two, "第2章 又一个\n另一段\n"} << QList<int>{3}
                              << QStringList{"重复：第2章，与「乙.txt」相同"} << "提示: 重复 1 章";
    QTest::newRow("out of order") << QStringList{one, three, two} << QList<int>{3}
                                  << QStringList{"顺序错：第2章排在第3章之后"}
                                  << "提示: 顺序错 1 处";
    QTest::newRow("the same text twice")
        << QStringList{one, two, two} << QList<int>{3}
        << QStringList{"重复：第2章，与「乙.txt」相同\n内容与「乙.txt」相同"}
        << "提示: 重复 1 章、内容相同 1 对";
    QTest::newRow("Chinese numerals, two kinds at once")
        << QStringList{"第一章 起\n", "第三章 转\n", "第三章 又\n", "第六章 合\n"}
        << QList<int>{1, 2, 3}
        << QStringList{"此后缺少第2章", "此后缺少第4–5章", "重复：第3章，与「乙.txt」相同"}
        << "提示: 缺少 3 章、重复 1 章";
}

void TestChapterMarks::rowsAndStatusTellTheProblems()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, marked);
    QFETCH(QStringList, tips);
    QFETCH(QString, status);
    const QString before = statusOf(*m_window);
    listTexts(texts);
    const QString afterDrop = statusOf(*m_window);
    QVERIFY(!m_window->chapterMarks()->idle());
    QVERIFY(checkedNow(*m_window));
    const Marks marks = marksOf(*m_window->grid());
    QCOMPARE(marks.rows, marked);
    QCOMPARE(marks.tips, tips);
    // Without a problem the status line stays as the drop left it.
    QCOMPARE(statusOf(*m_window), status.isEmpty() ? afterDrop : status);
    QCOMPARE(m_window->chapterMarks()->summary(), status);
    QVERIFY(before != status);
}

void TestChapterMarks::marksGoOnceTheListIsRight()
{
    const QString one = chapterFile("1.txt", "第1章\n"), two = chapterFile("2.txt", "第2章\n");
    const QString five = chapterFile("5.txt", "第5章\n");
    dropFiles(*m_window, {one, two, five});
    QVERIFY(checkedNow(*m_window));
    QCOMPARE(marksOf(*m_window->grid()).rows, QList<int>{2});
    const QString summary = statusOf(*m_window);
    QVERIFY(!summary.isEmpty());

    // The chapters between come last, then the sort puts them in place.
    dropFiles(*m_window, {chapterFile("4.txt", "第4章\n"), chapterFile("3.txt", "第3章\n")});
    QVERIFY(checkedNow(*m_window));
    QCOMPARE(marksOf(*m_window->grid()).rows, (QList<int>{4, 5}));
    m_window->fileList()->miSortByNameClick();
    QVERIFY(checkedNow(*m_window));
    QCOMPARE(marksOf(*m_window->grid()).rows, QList<int>{});
    // The line shows again what it showed before the summary: the drop's empty text.
    QCOMPARE(statusOf(*m_window), QString());

    // A repeat deleted.
    dropFiles(*m_window, {chapterFile("5 again.txt", "第5章\n再来\n")});
    QVERIFY(checkedNow(*m_window));
    QCOMPARE(marksOf(*m_window->grid()).rows, QList<int>{6});
    m_window->fileList()->view()->setCurrentGridRow(6);
    m_window->fileList()->miDeleteClick();
    QVERIFY(checkedNow(*m_window));
    QCOMPARE(marksOf(*m_window->grid()).rows, QList<int>{});
    QCOMPARE(statusOf(*m_window), QString());
}

void TestChapterMarks::aNewerMessageKeepsTheStatusLine()
{
    dropFiles(*m_window, {chapterFile("1.txt", "第1章\n"), chapterFile("3.txt", "第3章\n"),
                          chapterFile("4.txt", "第4章\n")});
    control<QLineEdit>(*m_window, "edtOutputFolder")->setText(m_fixture->filePath(QString()));
    QVERIFY(mergeAndWait(*m_window));
    const QString merged = statusOf(*m_window);
    QVERIFY(checkedNow(*m_window));
    QCOMPARE(statusOf(*m_window), merged);
    QVERIFY(m_window->chapterMarks()->summary() != merged);
    QCOMPARE(marksOf(*m_window->grid()).rows, QList<int>{1});
}

// A long list changed while its check runs: what that check found is never shown, only what
// the check of the list as it then stands finds.
void TestChapterMarks::aCheckOfAListSinceChangedIsThrownAway()
{
    QStringList paths;
    for (int chapter = 1; chapter <= 1500; ++chapter)
        if (chapter != 700)
            paths << chapterFile(QStringLiteral("%1.txt").arg(chapter),
                                 QStringLiteral("第%1章\n%2\n").arg(chapter).arg(chapter).toUtf8());
    for (const int wait : {150, 155, 160, 170, 185}) {
        dropFiles(*m_window, paths);
        QTest::qWait(wait);
        // Chapter 1 moves to the end; the move, unlike a drop, yields to no event on its way.
        QSignalSpy checks(m_window->chapterMarks(), &ChapterMarks::checked);
        m_window->grid()->MoveRow(1, m_window->grid()->RowCount() - 1);
        QVERIFY(checkedNow(*m_window));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.first().first().toString(), QStringLiteral("提示: 缺少 1 章、顺序错 1 处"));
        QCOMPARE(marksOf(*m_window->grid()).rows, (QList<int>{698, 1499}));

        m_window->fileList()->miCleanClick();
        QVERIFY(checkedNow(*m_window));
        QCOMPARE(statusOf(*m_window), QString());
    }
}

QTEST_MAIN(TestChapterMarks)
#include "tst_chaptermarks_x11.moc"
