// The window's controls against the rows they are made from: each made, named, placed where its
// row's design says and in the tab order, and the tab order the one the window has always had.
// Runs on a screen of 120 dpi, where a design pixel is a screen pixel, with the window's own
// (Chinese) texts, which fit their design widths in the fonts the test command installs.

#include "app/AppStyle.h"
#include "app/TfrmMain.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace txtmerge;

namespace {

// Controls that stand outside their parent or over one another, as "name: problem" lines. Two
// may share a line of pixels along an edge, as the design's encoding label and list do.
QStringList layoutProblems(const TfrmMain& window)
{
    const ControlRows& rows = window.controls();
    QStringList problems;
    for (int i = 0; i < rows.count(); ++i) {
        const QWidget* control = rows.control(i);
        const QString name = QLatin1String(rows.row(i).name);
        const QWidget* parent = control->parentWidget();
        if (!parent->rect().contains(control->geometry()))
            problems << name + QStringLiteral(": outside ") + parent->objectName();
        for (int j = i + 1; j < rows.count(); ++j) {
            const QWidget* other = rows.control(j);
            const QRect shared = other->geometry() & control->geometry();
            if (other->parentWidget() == parent && shared.width() > 1 && shared.height() > 1)
                problems << name + QStringLiteral(": over ") + other->objectName();
        }
    }
    return problems;
}

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestWindowControls final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsMakeAndNameTheirControls();
    void controlsStandWhereTheirRowsSay();
    void tabOrderFollowsTheRows();
};

void TestWindowControls::initTestCase()
{
    QCOMPARE(DesignScale(), 1.0);
}

void TestWindowControls::rowsMakeAndNameTheirControls()
{
    WindowFixture fixture;
    TfrmMain window;
    const ControlRows& rows = window.controls();
    QVERIFY(rows.count() > 0);
    for (int i = 0; i < rows.count(); ++i) {
        const ControlRow& row = rows.row(i);
        QWidget* control = rows.control(i);
        QVERIFY2(control, row.name);
        QCOMPARE(control->objectName(), QLatin1String(row.name));
        // The one control of that name, as tests and assistive technology look it up.
        const QList<QWidget*> named = window.findChildren<QWidget*>(QLatin1String(row.name));
        QCOMPARE(named, QList<QWidget*>{control});
        // In the window or in a control of an earlier row.
        const int parent = rows.indexOf(control->parentWidget());
        QVERIFY2(control->parentWidget() == &window || (parent >= 0 && parent < i), row.name);
    }
}

void TestWindowControls::controlsStandWhereTheirRowsSay()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    const ControlRows& rows = window.controls();
    QCOMPARE(window.size(), rows.formDesign().size());

    QStringList misplaced;
    for (int i = 0; i < rows.count(); ++i) {
        const ControlRow& row = rows.row(i);
        const QWidget* control = rows.control(i);
        QRect expected = row.design;
        // The window's own rows count from the top of the design, below the strip.
        if (control->parentWidget() == &window)
            expected.translate(-rows.formDesign().topLeft());
        QRect actual = control->geometry();
        if (row.sizedToText)
            actual.setSize(expected.size());
        if (actual != expected)
            misplaced
                << QStringLiteral("%1: %2, not %3").arg(row.name, text(actual), text(expected));
    }
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral("; "))));
    QStringList problems = layoutProblems(window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));

    // Grown, every control still stands in its parent, clear of the others.
    window.resize(window.width() + 300, window.height() + 200);
    problems = layoutProblems(window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestWindowControls::tabOrderFollowsTheRows()
{
    const QStringList tabOrder{"chkKeepOnTop",    "sg",
                               "chkAddFileName",  "chkAddBlankLine",
                               "chkDeleteRepeat", "chkEncode",
                               "cbbConversion",   "edtOutputFolder",
                               "btnBrowse",       "edtOutputName",
                               "cbbFileType",     "btnBookOptions",
                               "btnMerge",        "btnOpenFolder",
                               "btnCancel"};
    WindowFixture fixture;
    TfrmMain window;
    const ControlRows& rows = window.controls();

    // The focus chain, as Tab and Shift+Tab walk it, stops at these alone.
    QStringList chain;
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w->objectName();
    QCOMPARE(chain, tabOrder);

    // The rows in their tab places give the same order; a control without one takes no focus.
    std::vector<int> tabbed;
    for (int i = 0; i < rows.count(); ++i) {
        if (rows.row(i).tab > 0)
            tabbed.push_back(i);
        else
            QVERIFY2(rows.control(i)->focusPolicy() == Qt::NoFocus, rows.row(i).name);
    }
    std::sort(tabbed.begin(), tabbed.end(),
              [&rows](int a, int b) { return rows.row(a).tab < rows.row(b).tab; });
    QStringList byPlace;
    int lastPlace = 0;
    for (const int i : tabbed) {
        QVERIFY2(rows.row(i).tab != lastPlace, rows.row(i).name); // no two in one place
        lastPlace = rows.row(i).tab;
        const QWidget* control = rows.control(i);
        byPlace << (control->focusProxy() ? control->focusProxy() : control)->objectName();
    }
    QCOMPARE(byPlace, tabOrder);
}

int main(int argc, char* argv[])
{
    // An offscreen screen of 120 dpi, taken as it is rather than as a multiple of 96 dpi.
    QTemporaryDir folder;
    const QString screens = folder.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "design", "x": 0, "y": 0, "width": 1600,
            "height": 1000, "logicalDpi": 120, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        qFatal("cannot write %s", qPrintable(screens));
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    TestWindowControls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowcontrols.moc"
