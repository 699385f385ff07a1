// The window in its user's language, on a real X server. CTest runs this under several locales
// (LANG, LANGUAGE) and names the language the window should then speak in TXTMERGE_TEST_LANGUAGE:
// en, zh_TW or zh_CN. The program's start is copied (the translations chosen from the locale
// and installed), then the window is taken through every state that shows a text: its controls
// and tooltips, the list's header and menu, the status lines of each check and of a merge that
// succeeds and one that is cancelled, the rows' notes, the chapter check's summary and notes, the
// file dialogs and the error box, the book options and the rules dialog with each of its pages
// and the dialog of a cleanup rule.
// Every text read must be in the language, and each that has a place of its own must fit there.

#include "app/ChapterMarks.h"
#include "app/TfrmMain.h"
#include "app/Translations.h"
#include "dialogs/BookOptionsDialog.h"
#include "dialogs/CleanupRuleDialog.h"
#include "dialogs/HeadingRulesModel.h"
#include "dialogs/RulesDialog.h"
#include "dialogs/RulesPreview.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "merge/MergeControl.h"
#include "SampleTexts.h"
#include "TestSupport.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingList.h"
#include "encoding/TextEncoding.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <unicode/translit.h>

#include <memory>

using namespace txtmerge;

namespace {

// A text the window showed and where: a control's name, or what showed it.
using ShownText = QPair<QString, QString>;

// A text with a place of its own: the width it needs and the width it has there.
struct Fit
{
    QString where;
    QString text;
    // Both numbers are pixels, and a text passes when needed is at most room. They are either two
    // widths or two x positions in one parent, such as where a text ends and where its neighbour
    // begins.
    int needed;
    int room;
};

// Script_Han covers the ideographs, not the punctuation around them: a full-width colon or a
// corner bracket alone does not make a text Chinese here. Empty text gives false.
bool hasHan(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate is joined with the unit after it, so ideographs beyond U+FFFF are
        // recognised too. The low half is then looked at once more by itself, which does no harm
        // because a lone surrogate has no script of its own.
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        if (QChar::script(c) == QChar::Script_Han)
            return true;
    }
    return false;
}

// The characters of text that exist only in Simplified Chinese: those ICU's Simplified to
// Traditional transliteration turns into another character.
QString simplifiedOnly(const QString& text)
{
    // Built at the first call and kept for the rest of the run, since creating a transliterator is
    // costly. If ICU lacks the transform, qFatal ends the process: no Traditional Chinese text
    // could be judged without it.
    static const std::unique_ptr<icu::Transliterator> toTraditional = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            qFatal("no Hans-Hant transliterator: %s", u_errorName(status));
        return made;
    }();
    QString found;
    for (const QChar c : text) {
        // Letters, digits and punctuation are passed over, so a change the transform might make to
        // them does not count. Surrogate halves are passed over as well, which limits the test to
        // characters that fit one UTF-16 unit.
        if (c.script() != QChar::Script_Han)
            continue;
        // Each character is converted alone, so the words around it cannot change the outcome. For
        // "选择文" the first two become 選 and 擇 and are reported, while 文 stays as it is, and the
        // result is "选择".
        icu::UnicodeString one(char16_t(c.unicode()));
        toTraditional->transliterate(one);
        if (one != icu::UnicodeString(char16_t(c.unicode())))
            found += c;
    }
    return found;
}

// The window's texts as they read before it was translated: the source texts, which a
// Simplified Chinese locale must still show character for character. Varying parts (a time, a
// count, the version) are written %1.
const QList<ShownText>& todaysTexts()
{
    // The order is part of the data: everyTextIsInTheLanguage() compares entry i with the i-th
    // text the tour read. A text added to the window needs its entry at the place where the tour
    // meets it. A control without text has no entry, because add() drops empty texts.
    static const QList<ShownText> texts = {
        {"window title", "Tessane txt 文本文件合并工具 %1"},
        {"grp1", "步骤1: 拖放框"},
        {"lbl4", "请把.txt 或.rtf 文件拖放到下面 （双击打开，拖动第一列排序，右键清空和删除）"},
        {"chkKeepOnTop", "前端显示"},
        {"grp2", "步骤2: 输出选项"},
        {"chkAddFileName", "在文件内容前加注文件名"},
        {"chkAddBlankLine", "在每个文件内容后加空行"},
        {"chkDeleteRepeat", "清除重复内容/清除重复行"},
        {"lbl2", "编码："},
        {"chkEncode item", "自动检测"},
        {"chkEncode tooltip", "如何合并后变成乱码或无内容请尝试修改此编码选项重试"},
        {"lblConversion", "简繁转换:"},
        {"cbbConversion item", "不转换"},
        {"cbbConversion item", "简体→繁体"},
        {"cbbConversion item", "繁体→简体"},
        {"cbbConversion item", "简体→繁体（台湾用词）"},
        {"cbbConversion item", "繁体（台湾）→简体"},
        {"cbbConversion item", "简体→繁体（香港）"},
        {"cbbConversion item", "繁体（香港）→简体"},
        {"cbbConversion item", "简体→繁体（台湾）"},
        {"cbbConversion item", "繁体（台湾用词）→简体"},
        {"cbbConversion item", "繁体→繁体（台湾）"},
        {"cbbConversion item", "繁体（台湾）→繁体"},
        {"cbbConversion item", "繁体→繁体（香港）"},
        {"cbbConversion item", "繁体（香港）→繁体"},
        {"cbbConversion item", "繁体→日文新字体"},
        {"cbbConversion item", "日文新字体→繁体"},
        {"grp3", "步骤3: 文件输出"},
        {"lbl1", "保存目录:"},
        {"lbl5", "新文件名:"},
        {"edtOutputName", "新文件名"},
        {"btnBrowse", "选择目录"},
        {"lblMsg", "提示:"},
        {"btnMerge", "最后一步: 合并"},
        {"btnCancel", "取消"},
        {"tlbrTitleBarItem0", "官方网站"},
        {"tlbrTitleBarItem0 tooltip", "官方网站"},
        {"book option tooltip", "电子书不用此选项：每章有自己的标题，各自另起一页"},
        {"header", "序号"},
        {"header", "文件名"},
        {"header", "文件大小"},
        {"header", "所在路径"},
        {"menu", "删除所选记录"},
        {"menu", "清空全部记录"},
        {"menu", "添加文件…"},
        {"menu", "添加文件夹…"},
        {"menu", "按文件名排序"},
        {"menu", "章节与清理规则…"},
        {"status: no folder", "提示: 请选择保存目录！"},
        {"status: no name", "提示: 请输入新文件名 ！"},
        {"status: too few files", "提示: 只有两个以上的文件才能合并呀！"},
        {"status: other type", "提示: 只能合并.txt或.rtf文件！"},
        {"status: unreadable folder", "提示: 无法读取所选文件夹！"},
        {"status: folder without files", "提示: 所选文件夹中没有.txt或.rtf文件！"},
        {"status: merged", "提示: 合并成功（%1）！"},
        {"btnOpenFolder", "打开所在文件夹"},
        {"row note", "编码: US-ASCII"},
        {"row note", "%1 个字节无法以此编码解码，已替换为 \uFFFD"},
        {"row note", "检测到的编码: windows-1250"},
        {"status: cancelled", "提示: 合并已取消！"},
        {"status: chapters", "提示: 缺少 1 章、重复 1 章、顺序错 1 处、内容相同 1 对"},
        {"chapter note", "此后缺少第4章"},
        {"chapter note", "顺序错：第2章排在第3章之后"},
        {"chapter note", "重复：第5章，与「5.txt」相同"},
        {"chapter note", "内容与「3.txt」相同"},
        {"error box title", "错误"},
        {"dlgAddFiles title", "添加文件"},
        {"dlgAddFiles filter", "文本文件 (*.txt *.rtf)"},
        {"dlgAddFiles filter", "所有文件 (*)"},
        {"dlgAddFolder title", "添加文件夹"},
        {"browse dialog title", "选择目录"},
        {"btnBookOptions tooltip", "书籍选项与章节规则"},
        {"dlgBookOptions lblTitle", "书名："},
        {"dlgBookOptions lblAuthor", "作者："},
        {"dlgBookOptions lblNamesNote", "取自新文件名（如「《书名》作者：某某」），改动只用于这个文件名"},
        {"dlgBookOptions grpCover", "封面"},
        {"dlgBookOptions rbCoverFound", "首个文件旁的 cover.jpg 或 cover.png，没有则生成"},
        {"dlgBookOptions rbCoverMade", "用书名和作者生成"},
        {"dlgBookOptions rbCoverImage", "图片："},
        {"dlgBookOptions btnCoverImage", "选择…"},
        {"dlgBookOptions grpLayout", "版式"},
        {"dlgBookOptions chkVertical", "竖排（从上到下，从右到左）"},
        {"dlgBookOptions spnIndent", "按语言"},
        {"dlgBookOptions spnIndent", " 字"},
        {"dlgBookOptions spnParagraphSpacing", "按语言"},
        {"dlgBookOptions spnParagraphSpacing", " 字"},
        {"dlgBookOptions spnLineHeight", "默认（1.6）"},
        {"dlgBookOptions spnLineHeight", " 倍"},
        {"dlgBookOptions cbbTextAlign", "按语言（中日文两端对齐）"},
        {"dlgBookOptions cbbTextAlign", "两端对齐"},
        {"dlgBookOptions cbbTextAlign", "左对齐"},
        {"dlgBookOptions cbbTextAlign", "居中"},
        {"dlgBookOptions cbbTextAlign", "右对齐"},
        {"dlgBookOptions cbbHeadingAlign", "两端对齐"},
        {"dlgBookOptions cbbHeadingAlign", "左对齐"},
        {"dlgBookOptions cbbHeadingAlign", "居中"},
        {"dlgBookOptions cbbHeadingAlign", "右对齐"},
        {"dlgBookOptions chkSceneBreaks", "段落间的空行作为场景分隔（否则删去）"},
        {"dlgBookOptions btnCss", "选择…"},
        {"dlgBookOptions btnCssClear", "清除"},
        {"dlgBookOptions btnFont", "选择…"},
        {"dlgBookOptions btnFontClear", "清除"},
        {"dlgBookOptions lblFontIndexNote", "（字体集中的第几款，从 0 起）"},
        {"dlgBookOptions lblIndent", "首行缩进："},
        {"dlgBookOptions lblParagraphSpacing", "段落间距："},
        {"dlgBookOptions lblLineHeight", "行高："},
        {"dlgBookOptions lblTextAlign", "正文对齐："},
        {"dlgBookOptions lblHeadingAlign", "标题对齐："},
        {"dlgBookOptions lblCss", "样式表："},
        {"dlgBookOptions lblFont", "字体："},
        {"dlgBookOptions lblFontIndex", "字体序号："},
        {"dlgBookOptions grpSplit", "分册"},
        {"dlgBookOptions rbSplitNone", "全书一册"},
        {"dlgBookOptions rbSplitVolumes", "每卷一册"},
        {"dlgBookOptions rbSplitChapters", "每"},
        {"dlgBookOptions lblSplitChapters", "章一册"},
        {"dlgBookOptions title", "书籍选项"},
        {"dlgRules title", "章节与清理规则"},
        {"dlgRules kind", "卷"},
        {"dlgRules kind", "章"},
        {"dlgRules kind", "节"},
        {"dlgRules lblHeadingIntro", "合并成电子书时，启用的规则中在书的前 512,000 字里找到标题最多的一条用于全书；类型是标题在目录中的层级：卷下有章，章下有节。"},
        {"dlgRules tblHeadingRules header", "启用 / 名称"},
        {"dlgRules tblHeadingRules header", "类型"},
        {"dlgRules tblHeadingRules header", "示例"},
        {"dlgRules btnHeadingDefaults", "恢复内置规则"},
        {"dlgRules qt_tabwidget_tabbar", "章节标题"},
        {"dlgRules qt_tabwidget_tabbar", "清理"},
        {"dlgRules qt_tabwidget_tabbar", "预览"},
        {"dlgRules lblCleanupIntro", "合并成电子书时，启用的规则依次删去或改写每一行中找到的文字，在转换、去重和找标题之前；查找时不分全角半角，文本规则也不计空格。删空的行不留空行。规则文件与阅读 App 的净化规则（JSON）相同。"},
        {"dlgRules tblCleanupRules header", "启用 / 名称"},
        {"dlgRules tblCleanupRules header", "查找"},
        {"dlgRules tblCleanupRules header", "替换为"},
        {"dlgRules tblCleanupRules header", "范围"},
        {"dlgRules btnCleanupAdd", "添加…"},
        {"dlgRules btnCleanupEdit", "修改…"},
        {"dlgRules btnCleanupDelete", "删除"},
        {"dlgRules btnCleanupImport", "导入…"},
        {"dlgRules btnCleanupExport", "导出…"},
        {"dlgRules chkDropRepeatedTitle", "章节正文的第一行重复标题时删去这一行"},
        {"dlgRules lblPreviewIntro", "列表中的文件按这些规则会分出的章节、清理会改的行，合并之前先看：不合并，也不写文件。"},
        {"dlgRules btnPreview", "重新预览"},
        {"dlgRules tblPreviewHeadings header", "层级"},
        {"dlgRules tblPreviewHeadings header", "标题"},
        {"dlgRules tblPreviewHeadings header", "文件"},
        {"dlgRules tblPreviewHeadings header", "行"},
        {"dlgCleanupRule title", "清理规则"},
        {"dlgCleanupRule edtRuleReplacement", "留空则删除找到的文字"},
        {"dlgCleanupRule chkRuleRegex", "正则表达式"},
        {"dlgCleanupRule chkRuleTitle", "用于标题"},
        {"dlgCleanupRule chkRuleContent", "用于正文"},
        {"dlgCleanupRule chkRuleEnabled", "启用"},
        {"dlgCleanupRule label", "名称："},
        {"dlgCleanupRule label", "分组："},
        {"dlgCleanupRule label", "查找："},
        {"dlgCleanupRule label", "替换为："},
    };
    return texts;
}

} // namespace

// The window is toured once, in initTestCase(), and the readers fill m_shown, m_fits and
// m_qtTexts. The test slots after it do not touch the window; they judge these lists, so one tour
// serves all of them and a failure in one slot does not disturb the next.
class TestWindowLanguage final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowSpeaksTheLanguage();
    void everyTextIsInTheLanguage();
    void everyTextFitsItsPlace();
    void qtsOwnDialogsSpeakTheLanguage();

private:
    // Takes the window through its states and reads what it shows.
    void tour();
    void readControls();
    void readStatus(const QString& where);
    void readDialogs();
    void readBookDialogs();
    // The texts of a dialog's widgets that are in sight, each fitting its place; what Qt's own
    // buttons say goes with Qt's texts. Texts that show the user's data are left out.
    void readWidgets(const QString& where, QWidget& top);
    void fitButton(const QString& where, const QAbstractButton& button);
    void readMerges();
    void add(const QString& where, const QString& text);
    void fit(const QString& where, const QString& text, int needed, int room);
    void addLabel(const char* name);
    void addButton(const char* name);

    // The expected language as CTest names it, kept apart from what the program derives from the
    // locale so that the two can be compared.
    QString m_language;
    // Declared before the window, so that the window is destroyed first even without
    // cleanupTestCase().
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<TfrmMain> m_window;
    // In the order of reading, which the Simplified Chinese comparison depends on.
    QList<ShownText> m_shown;
    QList<Fit> m_fits;
    // The texts of Qt's own dialogs and buttons, which come from Qt's translations.
    QStringList m_qtTexts;
};

void TestWindowLanguage::initTestCase()
{
    // Skipping in initTestCase() skips the whole test case, so a run on another platform reports a
    // skip and not a failure. The font and style measurements are meant for a real X server.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    m_language = qEnvironmentVariable("TXTMERGE_TEST_LANGUAGE");
    QVERIFY2(!m_language.isEmpty(), "TXTMERGE_TEST_LANGUAGE names the expected language");
    // As the program starts.
    QVERIFY(InstallTranslations(*qApp, WindowLanguageFor(QLocale().uiLanguages())));
    // The translators are already installed here, so texts that the window looks up while it is
    // being built come out in the chosen language. The fixture is made before the window and
    // outlives it.
    m_fixture = std::make_unique<WindowFixture>();
    m_window = std::make_unique<TfrmMain>();
    QVERIFY(showWindow(*m_window));
    tour();
}

void TestWindowLanguage::cleanupTestCase()
{
    // The window goes while its fixture still stands, the reverse of the order in which they were
    // made. After a skip both pointers are empty and the resets do nothing.
    m_window.reset();
    m_fixture.reset();
}

void TestWindowLanguage::windowSpeaksTheLanguage()
{
    // Checks the choice of language by itself, apart from the texts: a wrong mapping from the
    // locale fails here even where the texts happen to pass. A name other than zh_CN or zh_TW
    // expects English.
    const WindowLanguage expected = m_language == u"zh_CN"   ? WindowLanguage::SimplifiedChinese
                                    : m_language == u"zh_TW" ? WindowLanguage::TraditionalChinese
                                                             : WindowLanguage::English;
    QCOMPARE(WindowLanguageFor(QLocale().uiLanguages()), expected);
}

void TestWindowLanguage::everyTextIsInTheLanguage()
{
    // Simplified Chinese is the source language, so here the texts have to match exactly. The
    // other languages are tested by their characters alone, further down.
    if (m_language == u"zh_CN") {
        const QList<ShownText>& today = todaysTexts();
        // Running to the shorter length makes a missing or extra text show up as the first pair
        // that differs, with both readings in the message. The size is compared afterwards, for
        // the case where one list is just the beginning of the other.
        for (qsizetype i = 0; i < std::min(m_shown.size(), today.size()); ++i)
            QVERIFY2(m_shown.at(i) == today.at(i),
                     qPrintable(QStringLiteral("%1: \"%2\", was \"%3\"")
                                    .arg(m_shown.at(i).first, m_shown.at(i).second,
                                         today.at(i).second)));
        QCOMPARE(m_shown.size(), today.size());
        return;
    }
    for (const auto& [where, text] : std::as_const(m_shown)) {
        const QString what = where + QStringLiteral(": ") + text;
        // English may hold no ideograph at all. For Traditional Chinese a text without ideographs,
        // such as an encoding's name, passes as it is, and one with them fails at the first
        // character that the transform would change. The message lists those characters.
        if (m_language == u"en")
            QVERIFY2(!hasHan(text), qPrintable(what));
        else
            QVERIFY2(hasHan(text) ? simplifiedOnly(text).isEmpty() : true,
                     qPrintable(what + QStringLiteral(" has ") + simplifiedOnly(text)));
    }
}

void TestWindowLanguage::everyTextFitsItsPlace()
{
    // An empty list would let the loop pass without having measured anything.
    QVERIFY(!m_fits.isEmpty());
    for (const Fit& text : std::as_const(m_fits)) {
        // Equality passes: a text of 80 pixels fits a place of 80, and one of 81 does not.
        QVERIFY2(text.needed <= text.room,
                 qPrintable(QStringLiteral("%1 \"%2\" needs %3 pixels, has %4")
                                .arg(text.where, text.text)
                                .arg(text.needed)
                                .arg(text.room)));
    }
}

void TestWindowLanguage::qtsOwnDialogsSpeakTheLanguage()
{
    QVERIFY(!m_qtTexts.isEmpty());
    for (const QString& text : std::as_const(m_qtTexts)) {
        // A zh_CN run has no test in this loop, since Simplified characters are what it expects;
        // the check of the first text below covers it.
        if (m_language == u"en")
            QVERIFY2(!hasHan(text), qPrintable(text));
        else if (m_language == u"zh_TW")
            QVERIFY2(simplifiedOnly(text).isEmpty(), qPrintable(text));
    }
    // The error box's button is Qt's: in Chinese when the window is.
    const bool chinese = m_language != u"en";
    // first() is the OK button's text because readDialogs() opens the error box before the file
    // dialogs and readBookDialogs() comes later. Another Qt text read earlier would take its place
    // here.
    QCOMPARE(hasHan(m_qtTexts.first()), chinese);
}

void TestWindowLanguage::add(const QString& where, const QString& text)
{
    // Dropping empty texts lets the readers pass on whatever a widget returns, such as the suffix
    // of a spin box that has none, without shifting the positions in m_shown.
    if (!text.isEmpty())
        m_shown.append({where, text});
}

// Unlike add(), this keeps entries with an empty text: readControls() uses them to compare the
// edges of two controls where no text is involved.
void TestWindowLanguage::fit(const QString& where, const QString& text, int needed, int room)
{
    m_fits.append({where, text, needed, room});
}

void TestWindowLanguage::addLabel(const char* name)
{
    const auto* label = control<QLabel>(*m_window, name);
    add(QLatin1String(name), label->text());
    // The text is measured as one line in the label's own font, against the rectangle inside the
    // label's frame and margins rather than its whole width.
    fit(QLatin1String(name), label->text(), label->fontMetrics().horizontalAdvance(label->text()),
        label->contentsRect().width());
}

// A button's text is drawn in the style's contents rectangle, beside its indicator; a
// tool button's size hint is the room its style needs for its icon and text.
void TestWindowLanguage::addButton(const char* name)
{
    const auto* button = control<QAbstractButton>(*m_window, name);
    add(QLatin1String(name), button->text());
    fitButton(QLatin1String(name), *button);
}

// Check boxes and push buttons are measured by text against the style's contents rectangle. Other
// buttons have no such rectangle asked for here, so their whole size hint is set against their
// whole width.
void TestWindowLanguage::fitButton(const QString& where, const QAbstractButton& control)
{
    const QAbstractButton* button = &control;
    const QString text = button->text();
    int needed = button->fontMetrics().horizontalAdvance(text);
    int room = 0;
    QStyleOptionButton option;
    // initFrom() copies the widget's rectangle, font metrics and state, from which the style works
    // out the contents rectangle. Without it the rectangle would be empty and the room
    // meaningless.
    option.initFrom(button);
    option.text = text;
    if (qobject_cast<const QCheckBox*>(button)) {
        room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
    } else if (qobject_cast<const QPushButton*>(button)) {
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    } else {
        // The hint already includes the icon and the margins, so it has to be compared with the
        // full width. Mixing it with a contents width would count the margins twice.
        needed = button->sizeHint().width();
        room = button->width();
    }
    fit(where, text, needed, room);
}

void TestWindowLanguage::tour()
{
    // The order matters. The controls are read first, while the status line and the output name
    // still hold their starting texts, and readMerges() then changes both. It also leaves a name
    // and files in the list, which the failing merge in readDialogs() starts from. The order is
    // that of todaysTexts() too.
    readControls();
    readMerges();
    readDialogs();
    readBookDialogs();
}

void TestWindowLanguage::readControls()
{
    TfrmMain& window = *m_window;
    // A title that ends in " V12" is stored ending in " %1", so a new version number does not
    // break the comparison. windowTitle() returns a copy, and the window keeps its real title.
    add(QStringLiteral("window title"),
        window.windowTitle().replace(QRegularExpression(QStringLiteral(" V\\d+$")),
                                     QStringLiteral(" %1")));

    // A group box is measured against its whole width, as its title is drawn along the frame and
    // not inside the contents rectangle.
    const auto group = [&](const char* name) {
        const auto* box = control<QGroupBox>(window, name);
        add(QLatin1String(name), box->title());
        fit(QLatin1String(name), box->title(), box->fontMetrics().horizontalAdvance(box->title()),
            box->width());
    };
    group("grp1");
    addLabel("lbl4");
    // The hint line must end before the check box beside it begins.
    const auto* hint = control<QLabel>(window, "lbl4");
    // Two x positions are compared: a hint that starts at 10 and is 300 pixels long needs 310, so
    // the check box has to begin at 310 or further right. The label's own width does not enter
    // into it.
    fit(QStringLiteral("lbl4 before chkKeepOnTop"), hint->text(),
        hint->x() + hint->fontMetrics().horizontalAdvance(hint->text()),
        control<QCheckBox>(window, "chkKeepOnTop")->x());
    addButton("chkKeepOnTop");
    group("grp2");
    addButton("chkAddFileName");
    addButton("chkAddBlankLine");
    addButton("chkDeleteRepeat");
    addLabel("lbl2");
    auto* encodings = control<QComboBox>(window, "chkEncode");
    QStyleOptionComboBox option;
    option.initFrom(encodings);
    // The edit field is what remains of the combo box beside its arrow and frame. An item wider
    // than this is cut off when it is chosen, even if the widget as a whole is wider. The width is
    // the same for all items, so it is taken once.
    const int field = encodings->style()
                          ->subControlRect(QStyle::CC_ComboBox, &option,
                                           QStyle::SC_ComboBoxEditField, encodings)
                          .width();
    for (int i = 0; i < encodings->count(); ++i) {
        const QString item = encodings->itemText(i);
        // The encodings' names stay in every language; only the automatic entry is translated.
        if (i == autoDetectIndex) {
            add(QStringLiteral("chkEncode item"), item);
            fit(QStringLiteral("chkEncode item"), item,
                encodings->fontMetrics().horizontalAdvance(item), field);
        } else {
            QVERIFY(!hasHan(item));
        }
    }
    add(QStringLiteral("chkEncode tooltip"), encodings->toolTip());
    // The conversion's column, beside the encoding: past the controls before it, inside the
    // group, every entry whole in its field.
    addLabel("lblConversion");
    auto* conversions = control<QComboBox>(window, "cbbConversion");
    const auto* repeat = control<QCheckBox>(window, "chkDeleteRepeat");
    // The size hint covers the indicator and the text, so this finds where the check box's visible
    // part ends, even when the widget itself is made wider or narrower than that.
    fit(QStringLiteral("chkDeleteRepeat before lblConversion"), repeat->text(),
        repeat->x() + repeat->sizeHint().width(), control<QLabel>(window, "lblConversion")->x());
    // QRect::right() is x + width - 1: a box at 10 that is 100 wide gives 109, and the next may
    // start at 109 or beyond. The empty text marks a comparison of edges.
    fit(QStringLiteral("chkEncode before cbbConversion"), QString(),
        encodings->geometry().right(), conversions->x());
    // The combo box's geometry is in its parent's coordinates and contentsRect() in the group's
    // own, so the comparison holds as long as the combo box is a direct child of grp2.
    fit(QStringLiteral("cbbConversion inside grp2"), QString(), conversions->geometry().right(),
        control<QGroupBox>(window, "grp2")->contentsRect().right());
    // The option is used a second time. initFrom() replaces the first combo box's rectangle with
    // this one's, so the field width below is that of cbbConversion.
    option.initFrom(conversions);
    const int conversionField = conversions->style()
                                    ->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, conversions)
                                    .width();
    for (int i = 0; i < conversions->count(); ++i) {
        const QString item = conversions->itemText(i);
        add(QStringLiteral("cbbConversion item"), item);
        fit(QStringLiteral("cbbConversion item"), item,
            conversions->fontMetrics().horizontalAdvance(item), conversionField);
    }
    group("grp3");
    addLabel("lbl1");
    addLabel("lbl5");
    const auto* name = control<QLineEdit>(window, "edtOutputName");
    // The suggested name is itself a translated text, so it is read here, before readMerges()
    // clears the field and puts it back.
    add(QStringLiteral("edtOutputName"), name->text());
    fit(QStringLiteral("edtOutputName"), name->text(),
        name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width());
    addButton("btnBrowse");
    addLabel("lblMsg");
    addButton("btnMerge");
    addButton("btnCancel");
    addButton("tlbrTitleBarItem0");
    add(QStringLiteral("tlbrTitleBarItem0 tooltip"),
        control<QToolButton>(window, "tlbrTitleBarItem0")->toolTip());
    // With .epub chosen, the options a book does not use say why they are off.
    auto* type = control<QComboBox>(window, "cbbFileType");
    type->setCurrentText(QStringLiteral(".epub"));
    add(QStringLiteral("book option tooltip"),
        control<QCheckBox>(window, "chkAddFileName")->toolTip());
    // readMerges() sets no type of its own, so it relies on .txt being chosen again here.
    type->setCurrentText(QStringLiteral(".txt"));

    // The list's header: the fixed columns show in the overlay view, the rest in the grid.
    auto* grid = control<FileGridView>(window, "sg");
    for (int col = 0; col < FileGridModel::ColCount; ++col) {
        QHeaderView* header = col < FileGridModel::FixedCols
                                  ? grid->fixedColumnsView()->horizontalHeader()
                                  : grid->horizontalHeader();
        // Row 0 of Cells() holds the column titles; the files' rows come after it.
        const QString text = window.grid()->Cells(col, 0);
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        add(QStringLiteral("header"), text);
        // The style keeps its margin on both sides of a title: 40 pixels of text with a margin of
        // 4 need a column of 48.
        fit(QStringLiteral("header"), text,
            header->fontMetrics().horizontalAdvance(text) + 2 * margin, header->sectionSize(col));
    }
    // An action without text, as a separator is, leaves no entry, because add() drops it.
    for (const QAction* action : control<QMenu>(window, "pm1")->actions())
        add(QStringLiteral("menu"), action->text());
}

// The status line widens to its text and must stay clear of the merge button.
void TestWindowLanguage::readStatus(const QString& where)
{
    // The text is read as it stands at the call, without waiting, so the caller has to have
    // reached the state it names. Room ends at the merge button's left edge, not at the label's
    // own width.
    const auto* status = control<QLabel>(*m_window, "lblMsg");
    const auto* merge = control<QPushButton>(*m_window, "btnMerge");
    add(where, status->text());
    fit(where, status->text(),
        status->x() + status->fontMetrics().horizontalAdvance(status->text()), merge->x());
}

void TestWindowLanguage::readMerges()
{
    TfrmMain& window = *m_window;
    auto* folder = control<QLineEdit>(window, "edtOutputFolder");
    auto* name = control<QLineEdit>(window, "edtOutputName");
    // An empty name gives the fixture's folder itself, the one that holds the files written below,
    // so the merged file lands beside its sources.
    const QString outputFolder = m_fixture->filePath(QString());

    // The checks before a merge, in their order.
    folder->setText(QString());
    // Each click is stopped by the first check that fails, so the three calls mend one thing at a
    // time: no folder, then a folder but no name, then both but an empty list. In another order an
    // earlier message would hide the one wanted.
    window.btnMergeClick();
    readStatus(QStringLiteral("status: no folder"));
    folder->setText(outputFolder);
    // Kept so that the later merges run under the name the window suggested.
    const QString givenName = name->text();
    name->setText(QString());
    window.btnMergeClick();
    readStatus(QStringLiteral("status: no name"));
    name->setText(givenName);
    window.btnMergeClick();
    readStatus(QStringLiteral("status: too few files"));

    // What the list refuses.
    const QString document = m_fixture->filePath(QStringLiteral("a.doc"));
    // The file is really written, so what the list turns down is its type and not a missing file.
    writeBytes(document, "x");
    dropFiles(window, {document});
    readStatus(QStringLiteral("status: other type"));
    window.fileList()->AddFolder(m_fixture->filePath(QStringLiteral("no such folder")).toUtf8());
    readStatus(QStringLiteral("status: unreadable folder"));
    // An existing folder with nothing in it sets this message apart from the unreadable one before
    // it, where the folder does not exist.
    QDir(outputFolder).mkdir(QStringLiteral("empty"));
    window.fileList()->AddFolder(m_fixture->filePath(QStringLiteral("empty")));
    readStatus(QStringLiteral("status: folder without files"));

    // A merge that succeeds, with a file that does not all decode in the chosen encoding.
    const QString plain = m_fixture->filePath(QStringLiteral("a.txt"));
    const QString polish = m_fixture->filePath(QStringLiteral("pl.txt"));
    writeBytes(plain, "plain\n");
    // The Polish sample is written in windows-1250 and then merged as ASCII. Its bytes above 127
    // cannot be decoded, which produces the notes on the row: the encoding used, the number of
    // replaced bytes and the encoding that was detected.
    const QByteArray polishBytes = CodePageEncoding(1250).GetBytes(samples::polish);
    writeBytes(polish, polishBytes);
    dropFiles(window, {plain, polish});
    control<QComboBox>(window, "chkEncode")->setCurrentText(QStringLiteral("ASCII"));
    QVERIFY(mergeAndWait(window));
    auto* status = control<QLabel>(window, "lblMsg");
    // What stands between the full-width parentheses differs from run to run, so "（…）" becomes
    // "（%1）" for the comparison. A text without such parentheses is stored unchanged. The fit
    // below uses the real text, with its real length.
    add(QStringLiteral("status: merged"),
        QString(status->text())
            .replace(QRegularExpression(QStringLiteral("（[^）]*）")), QStringLiteral("（%1）")));
    // The link to the output follows the status line.
    fit(QStringLiteral("status: merged"), status->text(),
        status->x() + status->fontMetrics().horizontalAdvance(status->text()),
        control<QPushButton>(window, "btnOpenFolder")->x());
    addButton("btnOpenFolder");
    const FileGridModel& rows = *window.grid();
    // The model's rows start with the first file, whereas Cells() counts the titles as row 0.
    // Index 1 is therefore pl.txt, the second of the two files dropped.
    const QString note = rows.data(rows.index(1, 1), Qt::ToolTipRole).toString();
    // The note has one line for each remark. The byte count comes from the sample, so it is worked
    // out again here and written as %1, which keeps the expected text valid if the sample changes.
    for (QString line : note.split(u'\n'))
        add(QStringLiteral("row note"),
            line.replace(QString::number(nonAsciiBytes(polishBytes)), QStringLiteral("%1")));

    // A merge cancelled while it waits at the disk.
    {
        // The hold keeps the merge waiting until the lambda returns true, that is, until the merge
        // is cancelled. There may be no control object at the time of asking, hence the null test.
        // The block limits the hold to this one merge.
        const SyncHold hold([&window] {
            const MergeControl* control = window.mergeControl();
            return control && control->cancelled();
        });
        window.btnMergeClick();
        // Cancel is clicked once the merge is known to be waiting. Clicked earlier or without the
        // hold, it could race with a merge this small, which might finish first and show the
        // message of success.
        QTRY_VERIFY(hold.held());
        control<QPushButton>(window, "btnCancel")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isMerging(), 30000);
    }
    readStatus(QStringLiteral("status: cancelled"));

    // The chapter check of a list, by the files' names: 4 missing after 3, 2 after 3, 5 twice,
    // and 6.txt with the text of 3.txt.
    window.fileList()->miCleanClick();
    QStringList chapters;
    // The contents are chosen to give one finding of each kind. "5 again.txt" repeats a number but
    // not a text, so it counts as a duplicate chapter alone; 6.txt repeats the text of 3.txt under
    // a number of its own, so it counts as equal content alone.
    for (const auto& [name, text] : {std::pair{"1.txt", "a\n"}, {"3.txt", "c\n"}, {"2.txt", "b\n"},
                                     {"5.txt", "e\n"}, {"5 again.txt", "f\n"}, {"6.txt", "c\n"}}) {
        chapters << m_fixture->filePath(QLatin1String(name));
        writeBytes(chapters.last(), text);
    }
    dropFiles(window, chapters);
    // The check goes on after the drop has returned, so the status and the notes are complete only
    // once it is idle.
    QTRY_VERIFY_WITH_TIMEOUT(window.chapterMarks()->idle(), 30000);
    readStatus(QStringLiteral("status: chapters"));
    // Going by rows fixes the order of the notes: 3.txt says that 4 is missing after it, 2.txt
    // that it is out of order, "5 again.txt" that it is a duplicate, and 6.txt that its text
    // equals another's. Rows without a note add nothing.
    for (int row = 0; row < rows.rowCount(); ++row)
        for (const QString& line :
             rows.data(rows.index(row, 1), Qt::ToolTipRole).toString().split(u'\n', Qt::SkipEmptyParts))
            add(QStringLiteral("chapter note"), line);
}

void TestWindowLanguage::readDialogs()
{
    TfrmMain& window = *m_window;
    // A native dialog has no Qt widgets to look into. With Qt's own, the title, labels and buttons
    // can be found as children and read.
    window.fileList()->setUseNativeDialogs(false);
    const auto readFileDialog = [this](const QString& where, QFileDialog* dialog) {
        add(where + QStringLiteral(" title"), dialog->windowTitle());
        const QStringList filters = dialog->nameFilters();
        // The name filters are the program's texts in the dialog that picks files. The one that
        // picks a folder has no filters to compare, so its list is left out.
        if (dialog->fileMode() == QFileDialog::ExistingFiles)
            for (const QString& filter : filters)
                add(where + QStringLiteral(" filter"), filter);
        // The rest of the dialog is Qt's.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible())
                m_qtTexts << label->text();
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisible())
                m_qtTexts << button->text() << button->toolTip();
        // Many of these buttons show just an icon and give an empty text beside their tooltip. The
        // empties would say nothing about the language. Removing them keeps the others in order,
        // so the OK button's text stays first.
        m_qtTexts.removeAll(QString());
        dialog->reject();
    };

    // The error box first: its OK button is the first text of Qt's.
    auto* folder = control<QLineEdit>(window, "edtOutputFolder");
    // A folder that does not exist passes the check for an empty field, so the merge gets started
    // and fails, which brings up the error box.
    folder->setText(m_fixture->filePath(QStringLiteral("no such folder")));
    QVERIFY(whileModal<QMessageBox>([&window] { mergeAndWait(window); },
                                    [this](QMessageBox* box) {
                                        add(QStringLiteral("error box title"), box->windowTitle());
                                        m_qtTexts << box->button(QMessageBox::Ok)->text();
                                        // The box is modal, so the merge call above it cannot
                                        // return until the box is closed.
                                        box->button(QMessageBox::Ok)->click();
                                    }));

    window.fileList()->miAddFilesClick();
    QTRY_VERIFY(window.findChild<QFileDialog*>(QStringLiteral("dlgAddFiles")));
    readFileDialog(QStringLiteral("dlgAddFiles"),
                   window.findChild<QFileDialog*>(QStringLiteral("dlgAddFiles")));
    // Rejecting does not remove the dialog at once. Waiting until it is gone makes sure that the
    // next step starts with no dialog open.
    QTRY_VERIFY(!window.findChild<QFileDialog*>(QStringLiteral("dlgAddFiles")));
    window.fileList()->miAddFolderClick();
    QTRY_VERIFY(window.findChild<QFileDialog*>(QStringLiteral("dlgAddFolder")));
    readFileDialog(QStringLiteral("dlgAddFolder"),
                   window.findChild<QFileDialog*>(QStringLiteral("dlgAddFolder")));
    QTRY_VERIFY(!window.findChild<QFileDialog*>(QStringLiteral("dlgAddFolder")));

    // The output folder's dialog is the desktop's where it has one; here it is Qt's.
    QVERIFY(whileModal<QFileDialog>(
        [&window] { control<QPushButton>(window, "btnBrowse")->click(); },
        [&](QFileDialog* dialog) {
            add(QStringLiteral("browse dialog title"), dialog->windowTitle());
            dialog->reject();
        }));
}

void TestWindowLanguage::readWidgets(const QString& where, QWidget& top)
{
    // What the user's files and rules fill in, in any language.
    static const QStringList data = {"lblPreviewRule", "lblCleanupNote", "lblCoverNote",
                                     "edtBookTitle", "edtBookAuthor"};
    // The top widget is included because it can carry texts itself: readBookDialogs() passes the
    // tab bar as top. The children follow in the order findChildren() returns them, and the
    // expected list is written in that order.
    QList<QWidget*> widgets{&top};
    widgets += top.findChildren<QWidget*>();
    for (QWidget* widget : std::as_const(widgets)) {
        // Hidden widgets are passed over, so a tab's page has to be the current one when it is
        // read.
        if (!widget->isVisible() || data.contains(widget->objectName()))
            continue;
        // A form's labels and a table's header have no names of their own.
        QString id = widget->objectName();
        // The header of tblHeadingRules is thus stored as "dlgRules tblHeadingRules header", which
        // tells the tables of one dialog apart.
        if (id.isEmpty() && qobject_cast<QHeaderView*>(widget))
            id = widget->parentWidget()->objectName() + QStringLiteral(" header");
        else if (id.isEmpty())
            id = QStringLiteral("label");
        const QString name = where + u' ' + id;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(name, label->text());
            // A label that wraps has no single line whose width could be compared, so its text is
            // recorded without a fit.
            if (!label->wordWrap() && !label->text().isEmpty())
                fit(name, label->text(), label->fontMetrics().horizontalAdvance(label->text()),
                    label->contentsRect().width());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // Standard buttons in a button box get their texts from Qt's translations, so they are
            // judged with Qt's texts and stay out of the comparison with todaysTexts().
            if (qobject_cast<QDialogButtonBox*>(button->parentWidget())) {
                m_qtTexts << button->text();
            } else if (!button->text().isEmpty()) {
                add(name, button->text());
                fitButton(name, *button);
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(name, group->title());
            fit(name, group->title(), group->fontMetrics().horizontalAdvance(group->title()),
                group->width());
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(name, tabs->tabText(i));
                fit(name, tabs->tabText(i), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)),
                    tabs->tabRect(i).width());
            }
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            const int margin =
                header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                const QString text =
                    header->model()->headerData(i, header->orientation()).toString();
                add(name, text);
                fit(name, text, header->fontMetrics().horizontalAdvance(text) + 2 * margin,
                    header->sectionSize(i));
            }
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            // The entries are recorded for their language alone; no field width is measured for
            // them here.
            for (int i = 0; i < list->count(); ++i)
                add(name, list->itemText(i));
        } else if (auto* number = qobject_cast<QAbstractSpinBox*>(widget)) {
            // The special value and the suffix go in under one name, in this order: spnIndent
            // gives "按语言" and then " 字". The suffix is declared in the two subclasses and not in
            // their base, hence the casts.
            add(name, number->specialValueText());
            if (auto* whole = qobject_cast<QSpinBox*>(number))
                add(name, whole->suffix());
            else if (auto* part = qobject_cast<QDoubleSpinBox*>(number))
                add(name, part->suffix());
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // The placeholder is the program's text, while the content belongs to the user. The
            // line edit inside a spin box comes by here too and adds nothing unless it has a
            // placeholder.
            add(name, edit->placeholderText());
        }
    }
}

void TestWindowLanguage::readBookDialogs()
{
    TfrmMain& window = *m_window;
    control<QComboBox>(window, "cbbFileType")->setCurrentText(QStringLiteral(".epub"));
    add(QStringLiteral("btnBookOptions tooltip"),
        control<QAbstractButton>(window, "btnBookOptions")->toolTip());

    window.miBookOptionsClick();
    // Opening does not block, so the test waits for the dialog to exist and be visible;
    // readWidgets() would find nothing in one that is still hidden.
    QTRY_VERIFY(window.bookOptionsDialog() && window.bookOptionsDialog()->isVisible());
    readWidgets(QStringLiteral("dlgBookOptions"), *window.bookOptionsDialog());
    add(QStringLiteral("dlgBookOptions title"), window.bookOptionsDialog()->windowTitle());
    window.bookOptionsDialog()->reject();
    // The pointer becomes null once the dialog is gone, and the next one is opened after that.
    QTRY_VERIFY(!window.bookOptionsDialog());

    window.miRulesClick();
    QTRY_VERIFY(window.rulesDialog() && window.rulesDialog()->isVisible());
    RulesDialog& rules = *window.rulesDialog();
    add(QStringLiteral("dlgRules title"), rules.windowTitle());
    auto* pages = rules.findChild<QTabWidget*>(QStringLiteral("tabRules"));
    for (int page = 0; page < pages->count(); ++page) {
        // readWidgets() reads what is in sight, so each page is brought to the front before its
        // turn.
        pages->setCurrentIndex(page);
        // The heading rules' kinds, as the list names them.
        if (page == 0)
            for (const HeadingKind kind :
                 {HeadingKind::Volume, HeadingKind::Chapter, HeadingKind::Section})
                add(QStringLiteral("dlgRules kind"), HeadingRulesModel::kindText(kind));
        // Texts on a page may still be changing while a preview runs, so reading waits until it
        // has come to rest.
        QTRY_VERIFY(!rules.preview()->running());
        readWidgets(QStringLiteral("dlgRules"), *pages->currentWidget());
        // The tab bar is the same for all the pages and is read once, with the first; otherwise
        // its titles would be recorded again for each page.
        if (page == 0)
            readWidgets(QStringLiteral("dlgRules"), *pages->tabBar());
    }
    // Back to the cleanup page, the second tab, where the Add button is.
    pages->setCurrentIndex(1);
    rules.findChild<QPushButton*>(QStringLiteral("btnCleanupAdd"))->click();
    QTRY_VERIFY(rules.cleanupRuleDialog() && rules.cleanupRuleDialog()->isVisible());
    add(QStringLiteral("dlgCleanupRule title"), rules.cleanupRuleDialog()->windowTitle());
    readWidgets(QStringLiteral("dlgCleanupRule"), *rules.cleanupRuleDialog());
    // Rejected, so the tour leaves no new rule behind. The inner dialog has to be gone before the
    // rules dialog that owns it is closed.
    rules.cleanupRuleDialog()->reject();
    QTRY_VERIFY(!rules.cleanupRuleDialog());
    rules.reject();
    QTRY_VERIFY(!window.rulesDialog());
    // Leaves the window with the file type it had before the book dialogs were read.
    control<QComboBox>(window, "cbbFileType")->setCurrentText(QStringLiteral(".txt"));
}

// QTEST_MAIN creates the application on the platform the environment selects, and initTestCase()
// then looks at which one that is. It also means qApp exists when the translations are installed.
QTEST_MAIN(TestWindowLanguage)
#include "tst_windowlanguage_x11.moc"
