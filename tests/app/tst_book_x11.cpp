// A book made in the window on a real X server: ".epub" chosen in the list of extensions (as a
// user picks it with the keyboard), the merge writes 新文件名.epub with a chapter per listed file;
// a cancel leaves the previous book as it was. The book options, the heading rules and the
// cleanup rules chosen in the window's dialogs make the very book the command line makes with
// the same choices.

#include "app/TfrmMain.h"
#include "dialogs/BookOptionsDialog.h"
#include "dialogs/CleanupRuleDialog.h"
#include "dialogs/CleanupRulesModel.h"
#include "dialogs/HeadingRulesModel.h"
#include "dialogs/RulesDialog.h"
#include "dialogs/RulesPreview.h"
#include "merge/MergeControl.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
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

// A book's entries, but for what differs from one making to the next: its identifier and time.
std::vector<std::pair<QByteArray, QByteArray>> madeAlike(const QString& path)
{
    static const QRegularExpression identifier(QStringLiteral("urn:uuid:[0-9a-f-]+"));
    static const QRegularExpression modified(QStringLiteral("dcterms:modified\">[^<]*<"));
    auto entries = entriesOf(path);
    for (auto& [name, content] : entries)
        if (name.endsWith(".opf") || name.endsWith(".ncx"))
            content = QString::fromUtf8(content)
                          .replace(identifier, QStringLiteral("UUID"))
                          .replace(modified, QStringLiteral("MODIFIED"))
                          .toUtf8();
    return entries;
}

// Clicks a check box or a radio button on its mark, as a user does: a wide button takes clicks
// only on its mark and its label, not in the room the layout gives it beyond them.
void clickBox(QAbstractButton* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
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
    void bookOptionsMakeTheCommandLinesBook();
    void headingRulesMakeTheCommandLinesBook();
    void cleanupRulesMakeTheCommandLinesBook();

private:
    // Picks the extension as a user does: the list has the focus and a key is typed.
    void chooseEpub();
    // Lists two chapter files, with a blurb and a scene break, as the window and the command
    // line both take them.
    QStringList listChapters();
    // The book the command line makes of the files with the options, beside the window's (in a
    // folder of its own, so that its name, which titles it, is the same).
    bool commandLineBook(const QStringList& options, const QStringList& files, QString& book);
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

QStringList TestBook::listChapters()
{
    QStringList files;
    const std::pair<QString, QByteArray> texts[] = {
        {QStringLiteral("001.txt"),
         "简介\n山里的故事。\n第一卷 山居\n第1章 初到\n山里很静。\n\n\n夜里下雨。\n"},
        {QStringLiteral("002.txt"), "第2章 雨夜\n　　下雨了。\n第二卷 离山\n第3章 远行\n走了。\n"},
    };
    for (const auto& [name, text] : texts) {
        writeBytes(m_fixture->filePath(name), text);
        files << m_fixture->filePath(name);
    }
    dropFiles(*m_window, files);
    return files;
}

bool TestBook::commandLineBook(const QStringList& options, const QStringList& files,
                               QString& book)
{
    QDir(m_fixture->filePath(QString())).mkdir(QStringLiteral("cli"));
    book = m_fixture->filePath(QStringLiteral("cli/") +
                               control<QLineEdit>(*m_window, "edtOutputName")->text() +
                               QStringLiteral(".epub"));
    QProcess cli;
    cli.start(QStringLiteral(TXTMERGE_BIN_DIR "/txtmerge-cli"),
              QStringList{"-q", "-e", "UTF-8", "-o", book} + options + files);
    return cli.waitForFinished(60000) && cli.exitStatus() == QProcess::NormalExit &&
           cli.exitCode() == 0;
}

// Every option of the dialog as a user sets it, against the command line's options: the same
// book, entry for entry, the made cover's pixels too.
void TestBook::bookOptionsMakeTheCommandLinesBook()
{
    const QStringList files = listChapters();
    writeBytes(m_fixture->filePath(QStringLiteral("mine.css")), "p { color: #222; }\n");
    control<QLineEdit>(*m_window, "edtOutputName")->setText(QStringLiteral("《山居》作者：某某"));
    chooseEpub();
    m_window->miBookOptionsClick();
    QTRY_VERIFY(m_window->bookOptionsDialog() && m_window->bookOptionsDialog()->isVisible());
    BookOptionsDialog& dialog = *m_window->bookOptionsDialog();
    QCOMPARE(control<QLineEdit>(dialog, "edtTitle")->text(), QStringLiteral("山居"));
    QCOMPARE(control<QLineEdit>(dialog, "edtAuthor")->text(), QStringLiteral("某某"));
    clickBox(control<QRadioButton>(dialog, "rbCoverMade"));
    clickBox(control<QCheckBox>(dialog, "chkVertical"));
    clickBox(control<QCheckBox>(dialog, "chkSceneBreaks"));
    auto* lineHeight = control<QDoubleSpinBox>(dialog, "spnLineHeight");
    lineHeight->setFocus();
    lineHeight->selectAll();
    QTest::keyClicks(lineHeight, "2");
    QTest::keyClick(lineHeight, Qt::Key_Tab);
    QCOMPARE(lineHeight->value(), 2.0);
    auto* indent = control<QDoubleSpinBox>(dialog, "spnIndent");
    QCOMPARE(indent->text(), QStringLiteral("按语言"));
    for (int step = 0; step < 3; ++step) // from the language's to 0, 0.5, 1
        QTest::keyClick(indent, Qt::Key_Up);
    QCOMPARE(indent->value(), 1.0);
    auto* align = control<QComboBox>(dialog, "cbbTextAlign");
    align->setCurrentIndex(align->findData(int(TextAlign::Left)));
    auto* heading = control<QComboBox>(dialog, "cbbHeadingAlign");
    heading->setCurrentIndex(heading->findData(int(TextAlign::Right)));
    dialog.setStylesheetFile(QFile::encodeName(m_fixture->filePath(QStringLiteral("mine.css"))));
    clickBox(control<QRadioButton>(dialog, "rbSplitVolumes"));
    clickBox(control<QRadioButton>(dialog, "rbSplitNone"));
    QTRY_VERIFY(dialog.idle());
    auto* ok = control<QDialogButtonBox>(dialog, "bbxBook")->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    const QString mainBefore = m_fixture->config();
    ok->click();
    QTRY_VERIFY(!m_window->bookOptionsDialog());

    // Remembered under [Book], each key that changed; [Main] as it was.
    const QString config = m_fixture->config();
    QVERIFY2(config.startsWith(mainBefore), qPrintable(config));
    QCOMPARE(config.mid(mainBefore.size()).split(u'\n', Qt::SkipEmptyParts),
             QStringList({"[Book]", "Cover=made", "Vertical=1", "Indent=1", "LineHeight=2",
                          "TextAlign=left", "HeadingAlign=right", "SceneBreaks=1",
                          "Css=" + m_fixture->filePath(QStringLiteral("mine.css"))}));

    QVERIFY(mergeAndWait(*m_window));
    const QString book = m_fixture->filePath(QStringLiteral("《山居》作者：某某.epub"));
    QString cliBook;
    QVERIFY(commandLineBook({"--made-cover", "--vertical", "--indent", "1", "--line-height", "2",
                             "--text-align", "left", "--heading-align", "right",
                             "--scene-breaks", "--css",
                             m_fixture->filePath(QStringLiteral("mine.css"))},
                            files, cliBook));
    const auto made = madeAlike(book);
    QVERIFY(made.size() >= 6);
    QVERIFY(made == madeAlike(cliBook));
    QByteArray opf, css;
    for (const auto& [name, content] : made) {
        if (name == "EPUB/content.opf")
            opf = content;
        if (name.endsWith(".css"))
            css += content;
    }
    QVERIFY2(opf.contains("<dc:title>山居</dc:title>") && opf.contains(">某某</dc:creator>"),
             opf.constData());
    QVERIFY2(css.contains("color: #222"), css.constData());
}

// A rule switched off in the rules dialog is stored beside the settings, in the file
// --heading-rules takes: the window's book and the command line's with that file are the same,
// and differ from the book of the shipped rules.
void TestBook::headingRulesMakeTheCommandLinesBook()
{
    const QStringList files = listChapters();
    chooseEpub();
    m_window->miRulesClick();
    QTRY_VERIFY(m_window->rulesDialog() && m_window->rulesDialog()->isVisible());
    RulesDialog& dialog = *m_window->rulesDialog();
    auto* table = control<QTableView>(dialog, "tblHeadingRules");
    const QModelIndex first = table->model()->index(0, HeadingRulesModel::NameColumn);
    QCOMPARE(first.data().toString(), QStringLiteral("第N章 卷N 序章"));
    table->setFocus();
    table->setCurrentIndex(first);
    QTest::keyClick(table->viewport(), Qt::Key_Space);
    QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    control<QDialogButtonBox>(dialog, "bbxRules")->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY(!m_window->rulesDialog());
    const QString stored =
        m_fixture->programFolder() + QStringLiteral("/Data/HeadingRules.json");
    QVERIFY(QFileInfo::exists(stored));

    QVERIFY(mergeAndWait(*m_window));
    QString cliBook, shippedBook;
    QVERIFY(commandLineBook({"--heading-rules", stored}, files, cliBook));
    const auto made = madeAlike(m_fixture->filePath(QStringLiteral("新文件名.epub")));
    QVERIFY(made == madeAlike(cliBook));
    QVERIFY(QFile::rename(cliBook, cliBook + QStringLiteral(".rules")));
    QVERIFY(commandLineBook({}, files, shippedBook));
    QVERIFY(made != madeAlike(shippedBook));
    QByteArray nav;
    for (const auto& [name, content] : made)
        if (name == "EPUB/nav.xhtml")
            nav = content;
    // No rule finds 第N章 now: each file is a chapter, titled by its name.
    QVERIFY2(!nav.contains("第1章 初到") && nav.contains(">002<"), nav.constData());
}

// A rule typed in on the cleanup page and the repeated title dropped, as a user does it: the
// preview lists the line the rule changes; the window's book is the command line's with the
// exported rules file and --drop-repeated-title, and it is not the book without them.
void TestBook::cleanupRulesMakeTheCommandLinesBook()
{
    QStringList files;
    const std::pair<QString, QByteArray> texts[] = {
        {QStringLiteral("001.txt"), "第1章 初到\n第1章 初到\n山里很静。ＵＵ看書 ｗｗw.ｕukanshu.ｃom\n"
                                    "夜里下雨。\n"},
        {QStringLiteral("002.txt"), "第2章 雨夜\n下雨了。ＵＵ看書ｗｗｗ．ｕｕｋａｎｓｈｕ．ｃｏｍ\n"},
    };
    for (const auto& [name, text] : texts) {
        writeBytes(m_fixture->filePath(name), text);
        files << m_fixture->filePath(name);
    }
    dropFiles(*m_window, files);
    chooseEpub();
    m_window->miRulesClick();
    QTRY_VERIFY(m_window->rulesDialog() && m_window->rulesDialog()->isVisible());
    RulesDialog& dialog = *m_window->rulesDialog();
    QTabBar* pages = control<QTabWidget>(dialog, "tabRules")->tabBar();
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(1).center());
    QTRY_VERIFY(control<QPushButton>(dialog, "btnCleanupAdd")->isVisible());
    control<QPushButton>(dialog, "btnCleanupAdd")->click();
    QTRY_VERIFY(dialog.cleanupRuleDialog() && dialog.cleanupRuleDialog()->isVisible());
    CleanupRuleDialog& rule = *dialog.cleanupRuleDialog();
    auto* pattern = control<QLineEdit>(rule, "edtRulePattern");
    pattern->setFocus();
    QInputMethodEvent typed; // as an input method hands over what is typed
    typed.setCommitString(QStringLiteral("ＵＵ看書 ｗｗw.ｕukanshu.ｃom"));
    QApplication::sendEvent(pattern, &typed);
    QVERIFY(!control<QCheckBox>(rule, "chkRuleRegex")->isChecked()); // plain text, as typed
    control<QDialogButtonBox>(rule, "bbxRule")->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY(!dialog.cleanupRuleDialog());
    clickBox(control<QCheckBox>(dialog, "chkDropRepeatedTitle"));
    QVERIFY(control<QCheckBox>(dialog, "chkDropRepeatedTitle")->isChecked());

    // The preview shows each changed line, before and after, where it is.
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(2).center());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.preview()->running() &&
                                 control<QTableWidget>(dialog, "tblPreviewChanges")->isVisible(),
                             20000);
    const auto* changes = control<QTableWidget>(dialog, "tblPreviewChanges");
    QStringList rows;
    for (int row = 0; row < changes->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < changes->columnCount(); ++column)
            cells << changes->item(row, column)->text();
        rows << cells.join(u'|');
    }
    const QString joined = rows.join(u'\n');
    QVERIFY2(joined.contains(QStringLiteral(
                 "001.txt|3|CleanupRules.json #1|山里很静。ＵＵ看書 ｗｗw.ｕukanshu.ｃom|山里很静。")),
             qPrintable(joined));
    QVERIFY2(joined.contains(QStringLiteral("002.txt|2|CleanupRules.json #1|下雨了。ＵＵ看書ｗｗｗ．ｕｕｋａｎｓｈｕ．ｃｏｍ|下雨了。")),
             qPrintable(joined));

    // Exported through the export button's file dialog, then kept with OK.
    const QString exported = m_fixture->filePath(QStringLiteral("mine.json"));
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(1).center());
    control<QPushButton>(dialog, "btnCleanupExport")->click();
    QTRY_VERIFY(dialog.findChild<QFileDialog*>(QStringLiteral("dlgExportCleanup")));
    auto* save = dialog.findChild<QFileDialog*>(QStringLiteral("dlgExportCleanup"));
    QVERIFY(save->testOption(QFileDialog::DontUseNativeDialog) ||
            save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")));
    auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(exported);
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_VERIFY(QFileInfo::exists(exported));
    control<QDialogButtonBox>(dialog, "bbxRules")->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY(!m_window->rulesDialog());
    QCOMPARE(readBytes(m_fixture->programFolder() + QStringLiteral("/Data/CleanupRules.json")),
             readBytes(exported));

    QVERIFY(mergeAndWait(*m_window));
    QString cliBook, plainBook;
    QVERIFY(commandLineBook({"--cleanup-rules", exported, "--drop-repeated-title"}, files,
                            cliBook));
    const auto made = madeAlike(m_fixture->filePath(QStringLiteral("新文件名.epub")));
    QVERIFY(!made.empty());
    QVERIFY(made == madeAlike(cliBook));
    QVERIFY(QFile::rename(cliBook, cliBook + QStringLiteral(".rules")));
    QVERIFY(commandLineBook({}, files, plainBook));
    QVERIFY(made != madeAlike(plainBook));
    QByteArray chapters;
    for (const auto& [name, content] : made)
        if (name.startsWith("EPUB/text/"))
            chapters += content;
    QVERIFY2(!chapters.contains("看書") && chapters.contains("<p>山里很静。</p>") &&
                 !chapters.contains("<p>第1章 初到</p>"),
             chapters.constData());
}

QTEST_MAIN(TestBook)
#include "tst_book_x11.moc"
