// A book made in the window on a real X server: ".epub" chosen in the list of extensions (as a
// user picks it with the keyboard), the merge writes 新文件名.epub with a chapter per listed file;
// a cancel leaves the previous book as it was.

#include "app/TfrmMain.h"
#include "merge/MergeControl.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <unzip.h>

#include <utility>
#include <vector>

using namespace txtmerge;

namespace {

// The entries of a zip archive in their order, with their contents; empty when it is no zip.
std::vector<std::pair<QByteArray, QByteArray>> entriesOf(const QString& path)
{
    std::vector<std::pair<QByteArray, QByteArray>> entries;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return entries;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        QByteArray content(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        const int read = unzReadCurrentFile(zip, content.data(), unsigned(content.size()));
        unzCloseCurrentFile(zip);
        if (read != content.size())
            break;
        entries.emplace_back(QByteArray(name), content);
    }
    unzClose(zip);
    return entries;
}

} // namespace

class TestBook final : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void epubChosenInTheWindowMakesABook();
    void cancelLeavesThePreviousBook();
    void optionsABookDoesNotUseAreOffWhileEpubIsChosen();

private:
    // Picks the extension as a user does: the list has the focus and a key is typed.
    void chooseEpub();
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<TfrmMain> m_window;
};

void TestBook::init()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    m_fixture = std::make_unique<WindowFixture>();
    m_window = std::make_unique<TfrmMain>();
    QVERIFY(showWindow(*m_window));
    m_window->activateWindow();
    QTRY_VERIFY(m_window->isActiveWindow());
    control<QComboBox>(*m_window, "chkEncode")->setCurrentText(QStringLiteral("UTF-8"));
    control<QLineEdit>(*m_window, "edtOutputFolder")->setText(m_fixture->filePath(QString()));
    control<QLineEdit>(*m_window, "edtOutputName")->setText(QStringLiteral("新文件名"));
}

void TestBook::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

void TestBook::chooseEpub()
{
    auto* types = control<QComboBox>(*m_window, "cbbFileType");
    QCOMPARE(types->count(), 3);
    QCOMPARE(types->currentText(), QStringLiteral(".txt"));  // still the first, and chosen
    types->setFocus();
    QTRY_VERIFY(types->hasFocus());
    QTest::keyClick(types, Qt::Key_End);
    QCOMPARE(types->currentText(), QStringLiteral(".epub"));
}

void TestBook::epubChosenInTheWindowMakesABook()
{
    QStringList files;
    const std::pair<QString, QByteArray> texts[] = {
        {QStringLiteral("第1章.txt"), "第一章 开端\n　　一段话。\n\n第二节 后来\n又一段。\n"},
        {QStringLiteral("尾声.txt"), "没有标题。\n一段话。\n"},
    };
    for (const auto& [name, text] : texts) {
        writeBytes(m_fixture->filePath(name), text);
        files << m_fixture->filePath(name);
    }
    dropFiles(*m_window, files);
    chooseEpub();
    QVERIFY(mergeAndWait(*m_window));

    QVERIFY2(control<QLabel>(*m_window, "lblMsg")->text().startsWith(QStringLiteral("提示: 合并成功")),
             qPrintable(control<QLabel>(*m_window, "lblMsg")->text()));
    const auto entries = entriesOf(m_fixture->filePath(QStringLiteral("新文件名.epub")));
    QVERIFY(entries.size() >= 6);
    QCOMPARE(entries[0].first, QByteArray("mimetype"));
    QCOMPARE(entries[0].second, QByteArray("application/epub+zip"));
    QByteArray nav, opf, chapters;
    for (const auto& [name, content] : entries) {
        if (name == "EPUB/nav.xhtml")
            nav = content;
        else if (name == "EPUB/content.opf")
            opf = content;
        else if (name.startsWith("EPUB/text/"))
            chapters += content;
    }
    // In the list's order; the second file's first line is no heading, its name titles it.
    const qsizetype first = nav.indexOf("第一章 开端"), section = nav.indexOf("第二节 后来"),
                    second = nav.indexOf(">尾声<");
    QVERIFY2(first > 0 && section > first && second > section, nav.constData());
    QVERIFY2(opf.contains("<dc:title>新文件名</dc:title>"), opf.constData());
    QVERIFY2(opf.contains("<dc:language>zh"), opf.constData());
    for (const char* paragraph : {"<p>一段话。</p>", "<p>又一段。</p>", "<p>没有标题。</p>"})
        QVERIFY2(chapters.contains(paragraph), paragraph);
    QVERIFY(!QFileInfo::exists(m_fixture->filePath(QStringLiteral("新文件名.txt"))));
}

void TestBook::cancelLeavesThePreviousBook()
{
    const QString book = m_fixture->filePath(QStringLiteral("新文件名.epub"));
    writeBytes(book, "the previous book");
    QStringList files;
    for (const char* name : {"a.txt", "b.txt"}) {
        writeBytes(m_fixture->filePath(QString::fromUtf8(name)),
                   QByteArray("第1章\n一行字。\n").repeated(20000));
        files << m_fixture->filePath(QString::fromUtf8(name));
    }
    dropFiles(*m_window, files);
    chooseEpub();
    // The book waits at the disk until Esc has cancelled the merge.
    const SyncHold hold([this] {
        const MergeControl* control = m_window->mergeControl();
        return control && control->cancelled();
    });
    m_window->btnMergeClick();
    QTRY_VERIFY(hold.held());
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isMerging(), 30000);
    QCOMPARE(control<QLabel>(*m_window, "lblMsg")->text(), QStringLiteral("提示: 合并已取消！"));
    QCOMPARE(readBytes(book), QByteArray("the previous book"));
    QStringList left = QDir(m_fixture->filePath(QString())).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QCOMPARE(left, QStringList({"a.txt", "b.txt", "新文件名.epub"}));
}

// The file-name and separator lines are no part of a book: while .epub is chosen their options
// are off and say why, and once another type is chosen they are back as they were, in the
// window and in the settings file.
void TestBook::optionsABookDoesNotUseAreOffWhileEpubIsChosen()
{
    auto* fileName = control<QCheckBox>(*m_window, "chkAddFileName");
    auto* blankLine = control<QCheckBox>(*m_window, "chkAddBlankLine");
    fileName->setChecked(false);
    blankLine->setChecked(true);
    const QString settings = m_fixture->config();
    QVERIFY(!settings.isEmpty());
    QVERIFY(fileName->isEnabled() && fileName->toolTip().isEmpty());

    chooseEpub();
    for (QCheckBox* option : {fileName, blankLine}) {
        QVERIFY(!option->isEnabled());
        QCOMPARE(option->toolTip(), QStringLiteral("电子书不用此选项：每章有自己的标题，各自另起一页"));
    }
    QTest::mouseClick(fileName, Qt::LeftButton);  // off: the click changes nothing
    QVERIFY(!fileName->isChecked());

    auto* types = control<QComboBox>(*m_window, "cbbFileType");
    QTest::keyClick(types, Qt::Key_Home);
    QCOMPARE(types->currentText(), QStringLiteral(".txt"));
    for (QCheckBox* option : {fileName, blankLine}) {
        QVERIFY(option->isEnabled());
        QCOMPARE(option->toolTip(), QString());
    }
    QVERIFY(!fileName->isChecked() && blankLine->isChecked());
    QCOMPARE(m_fixture->config(), settings);
}

QTEST_MAIN(TestBook)
#include "tst_book_x11.moc"
