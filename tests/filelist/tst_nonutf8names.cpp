// Files whose names are not UTF-8 (made on Windows in GBK, Shift_JIS or Latin-1, or bytes that
// are no text at all): dropped, listed with a readable name and their true size, merged, named
// in the file-name lines, and merged from the command line. The
// fixtures are made here with byte names; the expected names depend on the locale's "ANSI" code
// page, which the test's environment names (TXTMERGE_EXPECT_ANSI: 936 or 1252).

#include "app/TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace txtmerge;

namespace {

struct Fixture
{
    const char* kind;
    QByteArray name;   // the file's name as bytes
    int size;          // bytes in the file
    QString shown936;  // the name shown under a Chinese locale
    QString shown1252; // the name shown under a Western one
    QString line936;   // the file-name lines
    QString line1252;
};

const QList<Fixture>& fixtures()
{
    static const QList<Fixture> all{
        // Under a Western locale windows-1252 makes no sense of a GBK name ("µÚÒ»ÕÂ"): it
        // reads in the code page found in its bytes.
        {"GBK", QByteArray::fromHex("b5dad2bbd5c2") + ".txt", 1536, QStringLiteral("第一章.txt"),
         QStringLiteral("第一章.txt"), QStringLiteral("第一章"), QStringLiteral("第一章")},
        {"Shift_JIS", QByteArray::fromHex("836583588367") + ".TXT", 60,
         QStringLiteral("僥僗僩.TXT"), QStringLiteral("ƒeƒXƒg.TXT"), QStringLiteral("僥僗僩"),
         QStringLiteral("ƒeƒxƒg")},
        {"Latin-1", QByteArray::fromHex("636166e9") + ".rtf", 128, QStringLiteral("caf\uFFFD.rtf"),
         QStringLiteral("café.rtf"), QStringLiteral("caf\uFFFD"), QStringLiteral("café")},
        {"no text", QByteArray::fromHex("78a12079") + ".txt", 1023, QStringLiteral("x\uFFFD y.txt"),
         QStringLiteral("x¡ y.txt"), QStringLiteral("x\uFFFD y"), QStringLiteral("x¡ y")},
        {"UTF-8", QByteArray("第二章.txt"), 2048, QStringLiteral("第二章.txt"),
         QStringLiteral("第二章.txt"), QStringLiteral("第二章"), QStringLiteral("第二章")},
    };
    return all;
}

const QStringList sizeTexts{QStringLiteral("1.50 KB"), QStringLiteral("0.06 KB"),
                            QStringLiteral("0.13 KB"), QStringLiteral("1.00 KB"),
                            QStringLiteral("2.00 KB")};

bool chinese()
{
    return qgetenv("TXTMERGE_EXPECT_ANSI") == "936";
}

// A file's lines: a line naming its kind, then filler to the fixture's size.
QByteArray contentOf(const Fixture& fixture)
{
    const QByteArray tag = QByteArray("lines of ") + fixture.kind;
    return tag + '\n' + QByteArray(fixture.size - tag.size() - 2, 'z') + '\n';
}

// What a merge with file-name lines gives, as text lines.
QStringList mergedLines()
{
    QStringList lines;
    for (const Fixture& fixture : fixtures()) {
        lines << (chinese() ? fixture.line936 : fixture.line1252);
        lines << QString::fromLatin1(contentOf(fixture)).split(u'\n', Qt::SkipEmptyParts);
    }
    return lines;
}

QStringList linesOfOutput(const QString& path)
{
    QByteArray bytes = readBytes(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The names in a folder as the system gives them, sorted; Qt's own listing leaves out the names
// that are not UTF-8.
QList<QByteArray> nativeEntries(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class TestNonUtf8Names final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dropListsMergesAndNames();
    void dialogFolderListsByBytes();
    void dialogFolderNamedInGbk();
    void outputFolderNotUtf8();
    void commandLineMergesByteArguments();
    void commandLineWritesTheOutputByItsBytes_data();
    void commandLineWritesTheOutputByItsBytes();

private:
    QByteArray folder() const { return QFile::encodeName(m_dir->path()) + '/'; }
    void dropAll();

    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<TfrmMain> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestNonUtf8Names::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const Fixture& fixture : fixtures())
        QVERIFY2(writeNative(folder() + fixture.name, contentOf(fixture)), fixture.kind);
    m_fixture = std::make_unique<WindowFixture>();
    m_window = std::make_unique<TfrmMain>();
    QVERIFY(showWindow(*m_window));
}

void TestNonUtf8Names::cleanup()
{
    m_window.reset();
    m_fixture.reset();
    // QTemporaryDir removes by names turned into text, which misses these.
    removeNativeTree(folder());
    m_dir.reset();
}

// Drops every fixture as the file manager sends it: percent-encoded addresses of the bytes.
void TestNonUtf8Names::dropAll()
{
    QList<QUrl> urls;
    for (const Fixture& fixture : fixtures())
        urls << QUrl::fromEncoded("file://" + (folder() + fixture.name).toPercentEncoding("/"));
    const auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    QWidget* receiver = control<FileGridView>(*m_window, "sg")->viewport();
    const QPointF at = QRectF(receiver->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &enter);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(m_window->grid()->RowCount(), fixtures().size() + 1);
}

void TestNonUtf8Names::dropListsMergesAndNames()
{
    dropAll();
    QStringList shown;
    for (const Fixture& fixture : fixtures())
        shown << (chinese() ? fixture.shown936 : fixture.shown1252);
    QCOMPARE(gridColumn(*m_window, 1), shown);
    QCOMPARE(gridColumn(*m_window, 2), sizeTexts);
    QCOMPARE(gridColumn(*m_window, 3), QStringList(fixtures().size(), QFile::decodeName(folder())));
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QString());

    // Moved rows keep their files: the last two change places, and so do their lines.
    m_window->grid()->MoveRow(5, 4);
    m_window->grid()->MoveRow(4, 5);

    control<QComboBox>(*m_window, "chkEncode")->setCurrentIndex(4); // UTF-8
    control<QCheckBox>(*m_window, "chkAddFileName")->setChecked(true);
    control<QCheckBox>(*m_window, "chkAddBlankLine")->setChecked(false);
    control<QCheckBox>(*m_window, "chkDeleteRepeat")->setChecked(false);
    control<QLineEdit>(*m_window, "edtOutputFolder")->setText(m_fixture->filePath({}));
    control<QLineEdit>(*m_window, "edtOutputName")->setText(QStringLiteral("merged"));
    control<QComboBox>(*m_window, "cbbFileType")->setCurrentText(QStringLiteral(".txt"));
    QVERIFY(mergeAndWait(*m_window));
    QVERIFY(
        control<QLabel>(*m_window, "lblMsg")->text().startsWith(QStringLiteral("提示: 合并成功")));
    QCOMPARE(linesOfOutput(m_fixture->filePath(QStringLiteral("merged.txt"))), mergedLines());
}

void TestNonUtf8Names::dialogFolderListsByBytes()
{
    // Each file listed once, under its shown name, with its own size: the folder's entries
    // were read as bytes, not through names turned into text.
    m_window->fileList()->AddFolder(m_dir->path());
    QStringList expected, listed;
    for (int i = 0; i < fixtures().size(); ++i)
        expected << (chinese() ? fixtures()[i].shown936 : fixtures()[i].shown1252) + u' ' +
                        sizeTexts[i];
    const QStringList names = gridColumn(*m_window, 1), sizes = gridColumn(*m_window, 2);
    for (int i = 0; i < names.size(); ++i)
        listed << names[i] + u' ' + sizes[i];
    expected.sort();
    listed.sort();
    QCOMPARE(listed, expected);
}

// A folder whose own name is GBK bytes, as the folder dialog gives it: text that lost bytes.
void TestNonUtf8Names::dialogFolderNamedInGbk()
{
    const QByteArray chosen = folder() + QByteArray::fromHex("cae4c8eb"); // "输入" in GBK
    QVERIFY(::mkdir(chosen.constData(), 0755) == 0);
    QVERIFY(writeNative(chosen + "/a.txt", "a\n"));
    m_window->fileList()->AddFolder(QFile::decodeName(chosen));
    QCOMPARE(gridColumn(*m_window, 1), QStringList{QStringLiteral("a.txt")});
    QCOMPARE(m_window->grid()->NativePath(1), chosen + "/a.txt");
}

// An output folder whose name is GBK bytes takes the merged file, with and without the removal
// of repeated lines on the disk beside it; the settings keep the folder they had, since the
// text of this one would read back as another folder.
void TestNonUtf8Names::outputFolderNotUtf8()
{
    const QByteArray output = folder() + QByteArray::fromHex("cae4b3f6"); // "输出" in GBK
    QVERIFY(::mkdir(output.constData(), 0755) == 0);
    control<QComboBox>(*m_window, "chkEncode")->setCurrentIndex(4); // UTF-8
    control<QCheckBox>(*m_window, "chkAddFileName")->setChecked(true);
    control<QCheckBox>(*m_window, "chkAddBlankLine")->setChecked(false);
    control<QCheckBox>(*m_window, "chkDeleteRepeat")->setChecked(false);
    control<QLineEdit>(*m_window, "edtOutputName")->setText(QStringLiteral("merged"));
    control<QComboBox>(*m_window, "cbbFileType")->setCurrentText(QStringLiteral(".txt"));
    control<QLineEdit>(*m_window, "edtOutputFolder")->setText(m_fixture->filePath({}));
    const QString storedBefore = m_fixture->config();
    QVERIFY(storedBefore.contains(QStringLiteral("LastFolder=") + m_fixture->filePath({})));

    dropAll();
    m_window->setOutputFolder(output);
    QCOMPARE(control<QLineEdit>(*m_window, "edtOutputFolder")->text(),
             QFile::decodeName(folder()) +
                 QStringLiteral("输出"));
    QCOMPARE(m_fixture->config(), storedBefore);
    QVERIFY(mergeAndWait(*m_window));
    QVERIFY(
        control<QLabel>(*m_window, "lblMsg")->text().startsWith(QStringLiteral("提示: 合并成功")));

    QByteArray bytes;
    {
        QFile merged;
        const int fd = ::open((output + "/merged.txt").constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QVERIFY(merged.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        bytes = merged.readAll();
    }
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
             mergedLines());
    QCOMPARE(m_fixture->config(), storedBefore);
}

// The names reach the program as argv bytes.
void TestNonUtf8Names::commandLineMergesByteArguments()
{
    QList<QByteArray> arguments{"--add-file-name", "-e", "UTF-8", "-o", "out.txt"};
    for (const Fixture& fixture : fixtures())
        arguments << fixture.name;
    QByteArray errors;
    QVERIFY2(runWithByteArguments(QStringLiteral(TXTMERGE_CLI), m_dir->path(), arguments, errors) == 0, errors.constData());
    QVERIFY2(!errors.contains("txtmerge-cli:"), errors.constData());
    QCOMPARE(linesOfOutput(m_dir->filePath(QStringLiteral("out.txt"))), mergedLines());
}

void TestNonUtf8Names::commandLineWritesTheOutputByItsBytes_data()
{
    // NAME stands for the output's path in the arguments.
    QTest::addColumn<QList<QByteArray>>("option");
    QTest::addColumn<QByteArray>("output");
    const QByteArray gbk = QByteArray::fromHex("d6d0") + ".txt";  // 中.txt
    QTest::newRow("-o NAME") << QList<QByteArray>{"-o", "NAME"} << gbk;
    QTest::newRow("-oNAME") << QList<QByteArray>{"-oNAME"} << gbk;
    QTest::newRow("--output NAME") << QList<QByteArray>{"--output", "NAME"} << gbk;
    QTest::newRow("--output=NAME") << QList<QByteArray>{"--output=NAME"} << gbk;
    QTest::newRow("in a folder named in GBK")
        << QList<QByteArray>{"-o", "NAME"} << QByteArray::fromHex("b9fa") + "/out.txt";
}

void TestNonUtf8Names::commandLineWritesTheOutputByItsBytes()
{
    QFETCH(QList<QByteArray>, option);
    QFETCH(QByteArray, output);
    const QByteArray folder = QFile::encodeName(m_dir->path()) + '/';
    if (output.contains('/'))
        QCOMPARE(::mkdir((folder + output.split('/').first()).constData(), 0755), 0);
    writeBytes(m_dir->filePath(QStringLiteral("in.txt")), "line\n");
    QList<QByteArray> arguments{"-e", "UTF-8"};
    for (const QByteArray& part : option)
        arguments << QByteArray(part).replace("NAME", output);
    arguments << "in.txt";

    QByteArray errors;
    QVERIFY2(runWithByteArguments(QStringLiteral(TXTMERGE_CLI), m_dir->path(), arguments, errors) == 0, errors.constData());

    struct stat status;
    QVERIFY2(::stat((folder + output).constData(), &status) == 0, "no file by the given bytes");
    QCOMPARE(qint64(status.st_size), qint64(3 + 6));  // the mark, "line", CR LF
    // Nothing else was made: the folder holds the fixtures, the input and the output.
    QList<QByteArray> expected{"in.txt", output.split('/').first()};
    for (const Fixture& fixture : fixtures())
        expected << fixture.name;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(nativeEntries(folder), expected);
}

QTEST_MAIN(TestNonUtf8Names)
#include "tst_nonutf8names.moc"
