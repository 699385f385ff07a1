// The window's "简繁转换:" list: what it offers, how the settings file keeps the choice, and
// that the choice converts the merge as OpenCC's own command line converts the same text.

#include "app/TfrmMain.h"
#include "conversion/ScriptConversion.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace txtmerge;

namespace {

// The position of UTF-8 in the chkEncode list; it has to follow any change in that list's order.
constexpr int utf8Index = 4;

QComboBox* conversionList(const TfrmMain& window)
{
    return control<QComboBox>(window, "cbbConversion");
}

// Picks the entry for name as a user does, with the keyboard, so that the pick is stored.
void pick(TfrmMain& window, const QString& name)
{
    // A failed QVERIFY or QCOMPARE here marks the test as failed but returns only from this
    // helper, so the caller's next lines still run.
    QComboBox* list = conversionList(window);
    const int target = list->findData(name);
    QVERIFY(target >= 0);
    list->setFocus();
    // Home gives a known starting point whatever was selected before, so target presses of Down
    // land on the entry. For the empty name target is 0 and Home alone is enough.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex(), target);
}

// The text with the line holding key taken out.
QByteArray withoutLine(const QByteArray& text, const QByteArray& key)
{
    // The newline before key ties the match to the start of a line, and adding 1 turns "not found"
    // (-1) into 0. In "A\nK=1\nB\n" the key "K=" gives start 2, and "A\nB\n" remains.
    const qsizetype start = text.indexOf("\n" + key) + 1;
    if (start == 0)
        return text;
    return text.left(start) + text.mid(text.indexOf('\n', start) + 1);
}

} // namespace

// Tests of the conversion list in a real window. There is no shared fixture: each test creates its
// own WindowFixture first and its windows after it, because some need particular settings in place
// before a window exists. Being declared later, the windows are also destroyed before the fixture.
class TestConversionControl final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void offersEveryConversionOnceAfterNone();
    void storedNameSelectsItsEntry_data();
    void storedNameSelectsItsEntry();
    void aPickIsStoredUnderItsOwnKeyAlone();
    void mergeConvertsAsOpenCCDoes_data();
    void mergeConvertsAsOpenCCDoes();
};

void TestConversionControl::initTestCase()
{
    // Skipping in initTestCase skips all the tests of the class, so they need no check of their
    // own.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
}

void TestConversionControl::offersEveryConversionOnceAfterNone()
{
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    const QComboBox* list = conversionList(window);
    QCOMPARE(control<QLabel>(window, "lblConversion")->text(), QStringLiteral("简繁转换:"));
    QCOMPARE(list->itemText(0), QStringLiteral("不转换"));
    // The empty name stands for no conversion, here as in window.conversion() and in the settings
    // file.
    QCOMPARE(list->itemData(0).toString(), QString());
    QCOMPARE(list->currentIndex(), 0);
    QStringList names, texts;
    // Starts at 1 to leave out the entry for no conversion, which is not among ConversionNames().
    for (int i = 1; i < list->count(); ++i) {
        names << list->itemData(i).toString();
        texts << list->itemText(i);
    }
    // Comparing sizes as well catches an entry listed twice, which the comparison of sets below
    // would hide.
    QCOMPARE(names.size(), ConversionNames().size());
    QCOMPARE(QSet<QString>(names.begin(), names.end()),
             QSet<QString>(ConversionNames().begin(), ConversionNames().end()));
    QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
    // The usual directions come first, in these words.
    QCOMPARE(texts.mid(0, 5), QStringList({"简体→繁体", "繁体→简体", "简体→繁体（台湾用词）",
                                           "繁体（台湾）→简体", "简体→繁体（香港）"}));
    // names and texts were filled side by side, so these two checks together also tie each wording
    // to its configuration.
    QCOMPARE(names.mid(0, 5), QStringList({"s2t", "t2s", "s2twp", "tw2s", "s2hk"}));
}

void TestConversionControl::storedNameSelectsItsEntry_data()
{
    // stored is the content of the settings file before the window opens; selected is the name
    // expected from it, empty where the list should stay on no conversion.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("selected");
    QTest::newRow("no key") << QByteArray("[Main]\nKeepOnTop=0\n") << QString();
    QTest::newRow("a configuration") << QByteArray("[Main]\nConversion=tw2sp\n") << "tw2sp";
    QTest::newRow("the last one, quoted, in CR LF")
        << QByteArray("[Main]\r\nConversion=\"jp2t\"\r\n") << "jp2t";
    QTest::newRow("unknown name") << QByteArray("[Main]\nConversion=s2x\n") << QString();
    QTest::newRow("names are exact") << QByteArray("[Main]\nConversion=S2T\n") << QString();
    // The setting holds a name, so a number is not taken as a position in the list.
    QTest::newRow("a number") << QByteArray("[Main]\nConversion=3\n") << QString();
    QTest::newRow("blank") << QByteArray("[Main]\nConversion=\n") << QString();
}

void TestConversionControl::storedNameSelectsItsEntry()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, selected);
    // The settings must be in place before the window is constructed, since the test expects the
    // stored choice without any further step.
    WindowFixture fixture(true, stored);
    TfrmMain window;
    QVERIFY(showWindow(window));
    QCOMPARE(window.conversion(), selected);
    QCOMPARE(conversionList(window)->currentData().toString(), selected);
    // Loading writes nothing of its own: the key stays as it was, unknown or not.
    QVERIFY2(fixture.config().toUtf8().contains(stored), qPrintable(fixture.config()));
}

void TestConversionControl::aPickIsStoredUnderItsOwnKeyAlone()
{
    // Has no Conversion key, but does have CR LF breaks and a folder with non-ASCII characters and
    // a space, so the byte comparisons below would show any rewriting of the other settings.
    const QByteArray before("[Main]\r\nKeepOnTop=0\r\nAddFileName=0\r\nAddBlankLine=1\r\n"
                            "DeleteRepeat=1\r\nEncoding=4\r\nLastFolder=/srv/合并 输出\r\n");
    WindowFixture fixture(true, before);
    TfrmMain window;
    QVERIFY(showWindow(window));
    QCOMPARE(fixture.config().toUtf8(), before);

    pick(window, QStringLiteral("s2hk"));
    const QByteArray stored = fixture.config().toUtf8();
    QVERIFY2(stored.contains("\nConversion=s2hk\r\n"), stored.constData());
    // Taking the new line out must give back the old file byte for byte, wherever the key was
    // inserted.
    QCOMPARE(withoutLine(stored, "Conversion="), before);
    // Set by the program, the list stores nothing.
    conversionList(window)->setCurrentIndex(1);
    // The list now stands on its entry 1 while the file still says s2hk; the second window below
    // has to show the stored name.
    QCOMPARE(fixture.config().toUtf8(), stored);
    {
        TfrmMain second;
        QVERIFY(showWindow(second));
        QCOMPARE(second.conversion(), QStringLiteral("s2hk"));
        // Going back to no conversion keeps the key with an empty value instead of removing it.
        pick(second, QString());
        QVERIFY(fixture.config().contains("\nConversion=\r\n"));
    }
    TfrmMain third;
    QVERIFY(showWindow(third));
    QCOMPARE(conversionList(third)->currentIndex(), 0);
    QCOMPARE(withoutLine(fixture.config().toUtf8(), "Conversion="), before);
}

void TestConversionControl::mergeConvertsAsOpenCCDoes_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"s2t", "t2s", "s2twp", "tw2sp", "s2hk", "hk2t", "t2jp", "jp2t"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The merge without conversion, run through OpenCC's command line, is what the window writes
// with the conversion chosen: every line, the file-name lines too.
void TestConversionControl::mergeConvertsAsOpenCCDoes()
{
    QFETCH(QString, name);
    // The expected output comes from the opencc program itself, so without it there is nothing to
    // compare with.
    if (QStandardPaths::findExecutable(QStringLiteral("opencc")).isEmpty())
        QSKIP("OpenCC's command line (package opencc) is not installed");
    WindowFixture fixture;
    TfrmMain window;
    QVERIFY(showWindow(window));
    const auto file = [&fixture](const QString& fileName, const QByteArray& text) {
        writeBytes(fixture.filePath(fileName), text);
        return fixture.filePath(fileName);
    };
    // Simplified, traditional and Japanese text together give each conversion in the table
    // something to change. The file names hold such characters too, because the file-name lines
    // are converted as well.
    dropFiles(window,
              {file("第一章 简体.txt", "简体：软件、鼠标、内存、头发、后来。\nplain ASCII\n"),
               file("第二章 繁體.txt", "繁體：軟體、滑鼠、記憶體、頭髮、國學、廣島。\r\n"),
               file("第三章 新字体.txt", "新字体：広島、国学、来臨、伝説。\n")});
    control<QComboBox>(window, "chkEncode")->setCurrentIndex(utf8Index);
    control<QLineEdit>(window, "edtOutputFolder")->setText(fixture.filePath(QString()));
    const auto merge = [&](const QString& output) {
        control<QLineEdit>(window, "edtOutputName")->setText(output);
        QVERIFY(mergeAndWait(window));
    };

    // The first merge has to run unconverted, since its output is the input for the command line.
    QCOMPARE(window.conversion(), QString());
    merge(QStringLiteral("plain"));
    const QString plain = fixture.filePath(QStringLiteral("plain.txt"));
    QProcess opencc;
    opencc.start(QStringLiteral("opencc"), {"-c", name + QStringLiteral(".json"), "-i", plain, "-o",
                                            fixture.filePath(QStringLiteral("opencc.txt"))});
    // False if the program could not be started or ran longer than a minute; the exit code is
    // checked separately.
    QVERIFY(opencc.waitForFinished(60000));
    QCOMPARE(opencc.exitCode(), 0);
    const QByteArray expected = readBytes(fixture.filePath(QStringLiteral("opencc.txt")));
    // If OpenCC had changed nothing, the final comparison would pass even with a window that
    // ignores the choice.
    QVERIFY2(expected != readBytes(plain), "the text has something for this conversion");

    // Selecting by program is enough here: the merge follows the list's current entry, and storing
    // the choice is tested elsewhere.
    conversionList(window)->setCurrentIndex(conversionList(window)->findData(name));
    QCOMPARE(window.conversion(), name);
    // The same file list is merged again under another name, so only the conversion differs
    // between the two outputs.
    merge(QStringLiteral("converted"));
    QCOMPARE(readBytes(fixture.filePath(QStringLiteral("converted.txt"))), expected);
}

// The moc output is included after this because the class with Q_OBJECT is declared in a source
// file, not in a header.
QTEST_MAIN(TestConversionControl)
#include "tst_conversioncontrol_x11.moc"
