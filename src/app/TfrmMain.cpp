/*
 * Builds and drives the merge window: a file list, output options and an output target stacked as
 * three steps, with a status line and the merge controls below. The constructor creates the
 * controls and connects their signals last, so filling them at creation reaches no handler.
 * Settings and drops wait for the first show. Sizes are design pixels put through px(), and
 * placeControls() lays everything out anew at each resize. The status line and the folder button
 * belong together: a new text hides the button, and ShowMergedFile() brings it back.
 */
#include "TfrmMain.h"

#include "AppStyle.h"
#include "base/NativePath.h"
#include "ChapterMarks.h"
#include "ConversionChoices.h"
#include "base/Version.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileGridView.h"
#include "filelist/FileListPanel.h"
#include "merge/FileNameLine.h"
#include "MergeWorker.h"
#include "settings/IniHelper.h"
#include "shell/FileManagerItem.h"
#include "shell/ShellHelper.h"
#include "shell/WindowZOrder.h"
#include "encoding/EncodingList.h"
#include "text/FileNameText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace txtmerge {

namespace {

// Both are in design pixels and leave out the strip: at scale 1 the window opens 862 wide and 655
// + 36 = 691 high.
constexpr int designWidth = 862;
constexpr int designHeight = 655;
// The strip of the web-site item sits above the three steps.
constexpr int stripHeight = 36;

// The caption without the version; the product name "Tessane txt" stays in every language.
const char* const designCaption = QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "Tessane txt 文本文件合并工具");

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // Set before any control is made, since px() and the fonts in createControls() multiply by it.
    m_scale = DesignScale();
    createControls();
    FormCreate();
    connectHandlers();
}

// The child widgets still exist here; QWidget's destructor deletes them after this body, so
// FormDestroy() can use the worker and the marks.
TfrmMain::~TfrmMain() { FormDestroy(); }

// Rounds to the nearest whole pixel, halves away from zero: at scale 1.25, px(27) is 33.75 and
// gives 34. Each call rounds by itself, so px(1) + px(1) is 2 there while px(2) is 3; add design
// values inside one call where edges must meet.
int TfrmMain::px(double designPixels) const { return int(std::lround(designPixels * m_scale)); }

// Makes the controls from top to bottom, then names them, chains their tab order and places them.
// The later steps use the pointers set by the earlier ones, so a new control has to be created
// before the name table and the tab chain.
void TfrmMain::createControls()
{
    setWindowTitle(tr(designCaption));
    setWindowIcon(QIcon(QStringLiteral(":/images/app-icon.png")));
    setFont(DesignFont(16, false, m_scale));
    setStyleSheet(AppStyleSheet());
    // A subclass of QWidget paints a style sheet's background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setAcceptDrops(false);  // drops are taken once the window is shown

    const QFont controlFont = DesignFont(17, false, m_scale);
    const QFont boldFont = DesignFont(17, true, m_scale);
    // Qt hands a parent's font down to children that set none, so the labels and check boxes made
    // in a group are given their own instead of its bold one.
    auto group = [&](const QString& title) {
        auto* box = new QGroupBox(title, this);
        box->setFont(boldFont);
        return box;
    };
    auto label = [&](QWidget* parent, const QString& text, const QFont& font) {
        auto* l = new QLabel(text, parent);
        l->setFont(font);
        return l;
    };
    auto checkBox = [&](QWidget* parent, const QString& text, const QFont& font) {
        auto* box = new QCheckBox(text, parent);
        box->setFont(font);
        return box;
    };

    grp1 = group(tr("步骤1: 拖放框"));
    lbl4 = label(grp1, tr("请把.txt 或.rtf 文件拖放到下面 （双击打开，拖动第一列排序，右键清空和删除）"),
                 controlFont);
    chkKeepOnTop = checkBox(grp1, tr("前端显示"), boldFont);
    m_fileList = new FileListPanel(grp1);
    FileGridView* sg = m_fileList->view();
    m_fileList->grid()->setCellFont(controlFont);
    m_fileList->grid()->setFixedCellLook(FixedCellColour(), DesignFont(11, true, m_scale));
    sg->horizontalHeader()->setFont(DesignFont(11, true, m_scale));
    sg->fixedColumnsView()->horizontalHeader()->setFont(DesignFont(11, true, m_scale));
    sg->setRowHeights(px(25), px(25));

    grp2 = group(tr("步骤2: 输出选项"));
    chkAddFileName = checkBox(grp2, tr("在文件内容前加注文件名"), controlFont);
    chkAddBlankLine = checkBox(grp2, tr("在每个文件内容后加空行"), controlFont);

    grp3 = group(tr("步骤3: 文件输出"));
    lbl1 = label(grp3, tr("保存目录:"), controlFont);
    lbl5 = label(grp3, tr("新文件名:"), controlFont);
    edtOutputFolder = new QLineEdit(QDir::homePath() + QLatin1Char('/'), grp3);
    //: The output's name the field holds at first.
    edtOutputName = new QLineEdit(tr("新文件名"), grp3);
    btnBrowse = new QPushButton(tr("选择目录", "button"), grp3);
    cbbFileType = new QComboBox(grp3);
    // ".epub" makes a book of the files, a chapter each (see BookOutput).
    cbbFileType->addItems({QStringLiteral(".txt"), QStringLiteral(".rtf"), QStringLiteral(".epub")});
    // The casts give the list a single element type; the loop could not deduce one from differing
    // pointer types.
    for (QWidget* w : {static_cast<QWidget*>(edtOutputFolder), static_cast<QWidget*>(edtOutputName),
                       static_cast<QWidget*>(btnBrowse), static_cast<QWidget*>(cbbFileType)})
        w->setFont(controlFont);

    lblMsg = label(this, tr("提示:"), DesignFont(16, true, m_scale));
    btnMerge = new QPushButton(tr("最后一步: 合并"), this);
    btnMerge->setDefault(true);
    pbMerge = new QProgressBar(this);
    // A thousand steps let the bar move by a tenth of a per cent.
    pbMerge->setRange(0, 1000);
    pbMerge->setFont(DesignFont(11, false, m_scale));
    pbMerge->hide();
    btnCancel = new QPushButton(tr("取消"), this);
    btnCancel->setFont(controlFont);
    btnCancel->hide();
    m_progressTimer = new QTimer(this);
    // While the timer runs, updateProgress() is called ten times a second; the worker itself
    // signals just the end of a run.
    m_progressTimer->setInterval(100);
    m_worker = new MergeWorker(this);
    // A link-like button after the status line, shown while it reports a finished merge.
    btnOpenFolder = new QPushButton(tr("打开所在文件夹"), this);
    QFont linkFont = controlFont;
    linkFont.setUnderline(true);
    btnOpenFolder->setFont(linkFont);
    btnOpenFolder->setFlat(true);
    btnOpenFolder->setCursor(Qt::PointingHandCursor);
    btnOpenFolder->setAutoDefault(false);
    btnOpenFolder->hide();

    chkDeleteRepeat = checkBox(grp2, tr("清除重复内容/清除重复行"), controlFont);
    lbl2 = label(grp2, tr("编码："), controlFont);
    chkEncode = new QComboBox(grp2);
    chkEncode->setFont(controlFont);
    // The encodings keep their names in every language; only 自动检测 is put in the user's words.
    QStringList encodings = EncodingListTexts();
    // Only the shown text changes. The entry keeps its place, so an index means the same encoding
    // in every language.
    encodings[autoDetectIndex] = tr("自动检测");
    chkEncode->addItems(encodings);
    chkEncode->setToolTip(tr("如何合并后变成乱码或无内容请尝试修改此编码选项重试"));
    lblConversion = label(grp2, tr("简繁转换:"), controlFont);
    cbbConversion = new QComboBox(grp2);
    cbbConversion->setFont(controlFont);
    // The translated words are for show. OpenCC's name for the configuration goes along as the
    // item's data, and conversion() reads it from there, so neither the language nor the order of
    // the entries matters to it.
    for (const ConversionChoice& choice : ConversionChoices())
        cbbConversion->addItem(tr(choice.text), QString::fromLatin1(choice.name));
    // Needs the list's grid, so it comes after the panel. The window is its parent, yet
    // FormDestroy() deletes it earlier than the other children.
    m_chapterMarks = new ChapterMarks(m_fileList->grid(), this);

    tlbrTitleBar = new QWidget(this);
    tlbrTitleBar->setAttribute(Qt::WA_StyledBackground);
    tlbrTitleBarItem0 = new QToolButton(tlbrTitleBar);
    tlbrTitleBarItem0->setText(tr("官方网站"));
    tlbrTitleBarItem0->setToolTip(tr("官方网站"));
    tlbrTitleBarItem0->setIcon(QIcon(QStringLiteral(":/images/home.png")));
    tlbrTitleBarItem0->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbrTitleBarItem0->setFont(DesignFont(11, false, m_scale));
    tlbrTitleBarItem0->setAutoRaise(true);
    tlbrTitleBarItem0->setCursor(Qt::PointingHandCursor);

    // Each name repeats its member's. Object names are what style sheet selectors and findChild()
    // go by, so a control renamed here is no longer found under its old name.
    const std::pair<QObject*, const char*> names[] = {
        {grp1, "grp1"}, {lbl4, "lbl4"}, {chkKeepOnTop, "chkKeepOnTop"}, {grp2, "grp2"},
        {chkAddFileName, "chkAddFileName"}, {chkAddBlankLine, "chkAddBlankLine"}, {grp3, "grp3"},
        {lbl1, "lbl1"}, {lbl5, "lbl5"}, {edtOutputFolder, "edtOutputFolder"},
        {edtOutputName, "edtOutputName"}, {btnBrowse, "btnBrowse"}, {cbbFileType, "cbbFileType"},
        {lblMsg, "lblMsg"}, {btnOpenFolder, "btnOpenFolder"}, {btnMerge, "btnMerge"}, {chkDeleteRepeat, "chkDeleteRepeat"},
        {lbl2, "lbl2"}, {chkEncode, "chkEncode"}, {lblConversion, "lblConversion"},
        {cbbConversion, "cbbConversion"}, {tlbrTitleBar, "tlbrTitleBar"},
        {tlbrTitleBarItem0, "tlbrTitleBarItem0"}, {pbMerge, "pbMerge"}, {btnCancel, "btnCancel"}};
    for (const auto& [control, name] : names)
        control->setObjectName(QLatin1String(name));

    // Only the program moves the focus to these.
    for (QWidget* w : {static_cast<QWidget*>(lbl4), static_cast<QWidget*>(lbl1),
                       static_cast<QWidget*>(lbl5), static_cast<QWidget*>(lbl2),
                       static_cast<QWidget*>(lblConversion),
                       static_cast<QWidget*>(lblMsg), static_cast<QWidget*>(tlbrTitleBarItem0)})
        w->setFocusPolicy(Qt::NoFocus);
    // Each call puts its second control right after its first, so the chain is built from the
    // front. It runs down the three steps, with the folder button between the folder and the name
    // field.
    setTabOrder(chkKeepOnTop, sg);
    setTabOrder(sg, chkAddFileName);
    setTabOrder(chkAddFileName, chkAddBlankLine);
    setTabOrder(chkAddBlankLine, chkDeleteRepeat);
    setTabOrder(chkDeleteRepeat, chkEncode);
    setTabOrder(chkEncode, cbbConversion);
    setTabOrder(cbbConversion, edtOutputFolder);
    setTabOrder(edtOutputFolder, btnBrowse);
    setTabOrder(btnBrowse, edtOutputName);
    setTabOrder(edtOutputName, cbbFileType);
    setTabOrder(cbbFileType, btnMerge);
    setTabOrder(btnMerge, btnOpenFolder);

    // A hidden window gets its resize event only when it is shown, so the controls are placed by
    // hand here, after the size they are measured from is set.
    resize(px(designWidth), px(designHeight + stripHeight));
    placeControls();
}

// A book turns off the file name and blank line options and gives the reason in their tool tips;
// the other types turn them on again and clear the tips. The check marks stay as they were, so
// addFileName() and addBlankLine() can still answer true for a book.
void TfrmMain::cbbFileTypeChange()
{
    const bool book = cbbFileType->currentText() == QLatin1String(".epub");
    const QString why =
        book ? tr("电子书不用此选项：每章有自己的标题，各自另起一页") : QString();
    for (QCheckBox* option : {chkAddFileName, chkAddBlankLine}) {
        option->setEnabled(!book);
        option->setToolTip(why);
    }
}

void TfrmMain::connectHandlers()
{
    connect(chkKeepOnTop, &QCheckBox::toggled, this, &TfrmMain::chkKeepOnTopClick);
    connect(chkAddFileName, &QCheckBox::toggled, this, &TfrmMain::chkAddFileNameClick);
    connect(chkAddBlankLine, &QCheckBox::toggled, this, &TfrmMain::chkAddBlankLineClick);
    connect(chkDeleteRepeat, &QCheckBox::toggled, this, &TfrmMain::chkDeleteRepeatClick);
    // Only a pick by the user stores the encoding; the settings load sets it silently.
    connect(chkEncode, &QComboBox::activated, this, &TfrmMain::chkEncodeChange);
    // Any change, the settings load's too, is what the next merge reads the files in.
    connect(chkEncode, &QComboBox::currentIndexChanged, this, &TfrmMain::chkEncodeSelected);
    connect(cbbConversion, &QComboBox::activated, this, &TfrmMain::cbbConversionChange);
    // ShowMessage() sets this flag and a changed list clears it, so it tells whether a message has
    // been shown since the list last changed.
    connect(m_chapterMarks, &ChapterMarks::stale, this, [this] { m_messageSinceListChange = false; });
    connect(m_chapterMarks, &ChapterMarks::checked, this, &TfrmMain::ShowChapterSummary);
    connect(edtOutputFolder, &QLineEdit::textChanged, this, &TfrmMain::edtOutputFolderChange);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmMain::btnBrowseClick);
    // Comes only on a change. The first entry, ".txt", needs no call, as both options start
    // enabled.
    connect(cbbFileType, &QComboBox::currentTextChanged, this, &TfrmMain::cbbFileTypeChange);
    connect(btnMerge, &QPushButton::clicked, this, &TfrmMain::btnMergeClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMain::cancelMerge);
    // Esc stops a running merge wherever the focus is.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TfrmMain::cancelMerge);
    connect(m_progressTimer, &QTimer::timeout, this, &TfrmMain::updateProgress);
    connect(m_worker, &MergeWorker::finished, this, &TfrmMain::mergeFinished);
    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmMain::btnOpenFolderClick);
    connect(tlbrTitleBarItem0, &QToolButton::clicked, this, [this] { tlbr1Items0Click(0); });
    connect(m_fileList, &FileListPanel::messageShown, this, &TfrmMain::ShowMessage);
    // Handed over as a function, so the folder is read when it is asked for and not as it stands
    // now.
    m_fileList->setStartFolderSource([this] { return edtOutputFolder->text(); });
}

// Sizes and places follow the window's design at 120 DPI: the three group boxes stack from the
// top at full width; controls anchored right or bottom keep their distance to that edge.
void TfrmMain::placeControls()
{
    const int top = px(stripHeight);
    const int width = this->width();
    const int height = this->height();
    // A translation may need more room than the design's Chinese: such a control grows into the
    // free space beside it, up to room, and whatever sits after it moves along.
    const auto wide = [](const QWidget* control, int designWidth, int room) {
        // With a design width of 90 and room for 200, a control that wants 60 gets 90, one that
        // wants 150 gets 150 and one that wants 260 gets 200. Should room fall below the design
        // width, the design width wins.
        return std::max(designWidth, std::min(control->sizeHint().width(), room));
    };

    tlbrTitleBar->setGeometry(0, 0, width, top);
    const QSize item(wide(tlbrTitleBarItem0, px(90), px(200)), px(30));
    tlbrTitleBarItem0->setGeometry(width - px(5) - item.width(), (top - item.height()) / 2,
                                   item.width(), item.height());

    const int groupWidth = width - px(12);
    grp1->setGeometry(px(6), top + px(12), groupWidth, px(298));
    const int keepOnTopWidth = wide(chkKeepOnTop, px(101), px(200));
    chkKeepOnTop->setGeometry(groupWidth - px(18) - keepOnTopWidth, px(27), keepOnTopWidth, px(27));
    // The hint line ends where the check box begins.
    lbl4->setGeometry(px(12), px(33), chkKeepOnTop->x() - px(12 + 6), px(21));
    m_fileList->setGeometry(px(6), px(68), groupWidth - px(12), px(224));

    grp2->setGeometry(px(6), top + px(322), groupWidth, px(113));
    // The left column's check boxes may reach the right column.
    const int leftColumn = std::max(wide(chkAddFileName, px(216), px(344 - 12 - 6)),
                                    wide(chkAddBlankLine, px(216), px(344 - 12 - 6)));
    chkAddFileName->setGeometry(px(12), px(33), leftColumn, px(27));
    chkAddBlankLine->setGeometry(px(12), px(70), leftColumn, px(27));
    chkDeleteRepeat->setGeometry(px(344), px(33), wide(chkDeleteRepeat, px(223), groupWidth - px(344 + 12)),
                                 px(27));
    const int encodingLabel = wide(lbl2, px(51), px(150));
    lbl2->setGeometry(px(344), px(74), encodingLabel, px(21));
    // The box moves right by what the label has grown: at scale 1 a label of 80 instead of 51 puts
    // it at 423 instead of 394. Its own width stays.
    chkEncode->setGeometry(px(394) + encodingLabel - px(51), px(69), px(182), px(29));
    // The conversion's column starts past both controls before it and ends at the group's edge.
    const int conversionLeft =
        std::max(chkEncode->geometry().right(), chkDeleteRepeat->geometry().right()) + px(18);
    // The conversion takes what is left over. At scale 1 and the opening size the group is 850
    // wide, the encoding box ends at 575, the column starts at 593 and 245 remain. Wider controls
    // before it shrink this column.
    const int conversionWidth = groupWidth - px(12) - conversionLeft;
    lblConversion->setGeometry(conversionLeft, px(37), conversionWidth, px(21));
    cbbConversion->setGeometry(conversionLeft, px(69), conversionWidth, px(29));

    grp3->setGeometry(px(6), top + px(447), groupWidth, px(133));
    const int fieldLabel = std::max(wide(lbl1, px(88), px(200)), wide(lbl5, px(88), px(200)));
    const int fieldShift = fieldLabel - px(88);
    lbl1->setGeometry(px(12), px(41), fieldLabel, px(21));
    lbl5->setGeometry(px(12), px(90), fieldLabel, px(21));
    // The folder button and the type box share a column on the right; the edits end before it.
    const int rightColumn = wide(btnBrowse, px(95), px(200));
    const int rightShift = rightColumn - px(95);
    // What the labels and the right column gain is taken from the width, so the gap to the button
    // stays. At scale 1 and the opening size the field ends at 102 + 636 = 738 and the button
    // starts at 850 - 11 - 95 = 744.
    edtOutputFolder->setGeometry(px(102) + fieldShift, px(34),
                                 groupWidth - px(214) - fieldShift - rightShift, px(29));
    edtOutputName->setGeometry(px(102) + fieldShift, px(81),
                               groupWidth - px(214) - fieldShift - rightShift, px(29));
    btnBrowse->setGeometry(groupWidth - px(11) - rightColumn, px(33), rightColumn, px(30));
    cbbFileType->setGeometry(groupWidth - px(11) - rightColumn, px(81), rightColumn, px(29));

    // Design heights turn into distances from the bottom edge: 655 - 611 = 44, which in a window
    // 691 high gives 647, the design's 611 plus the strip.
    lblMsg->move(px(18), height - px(designHeight - 611));
    lblMsg->adjustSize();
    // Anchored to the right and bottom: the left edge stays 184 design pixels from the window's
    // right edge, and a width of 178 leaves a margin of 6.
    btnMerge->setGeometry(width - px(designWidth - 678), height - px(designHeight - 597), px(178),
                          px(47));
    // While a merge runs: its progress and the cancel button, between the status line and the
    // merge button.
    const int mergeLeft = btnMerge->x();
    btnCancel->setGeometry(mergeLeft - px(101), height - px(designHeight - 605), px(95), px(31));
    // The bar takes the room up to the cancel button, less a gap of 6. At scale 1 and the opening
    // size it runs from 330 to 571 and the button starts at 577.
    pbMerge->setGeometry(px(330), height - px(designHeight - 605), mergeLeft - px(101 + 6 + 330),
                         px(31));
    // Comes last, because it measures from the status line and the merge button as just placed.
    placeOpenFolder();
}

// Right after the status line's text, centred on it, short of the merge button.
void TfrmMain::placeOpenFolder()
{
    const QSize size = btnOpenFolder->sizeHint();
    const QRect message = lblMsg->geometry();
    const int left = message.right() + px(12);
    const int room = btnMerge->geometry().left() - px(6) - left;
    // A long status text can reach the merge button and make room negative; the width then becomes
    // 0. With less room than the button wants, it is cut to what there is.
    btnOpenFolder->setGeometry(left, message.center().y() - size.height() / 2,
                               std::min(size.width(), std::max(room, 0)), size.height());
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

// Takes no typing while disabled; btnBrowseClick() sets its text all the same.
void TfrmMain::FormCreate() { edtOutputFolder->setEnabled(false); }

void TfrmMain::showEvent(QShowEvent* event)
{
    // Qt sends a show event again whenever the window is shown after being hidden, so centring and
    // FormShow() are tied to the first one. The flag is set before the work, so a show event
    // raised by it would not start it over.
    if (!m_shown) {
        m_shown = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        FormShow();
    }
    QWidget::showEvent(event);
}

// The grid is set up before drops are taken, so no row can arrive in a list without its columns
// and sizes. The settings come last, into controls that are ready and connected.
void TfrmMain::FormShow()
{
    ShowTitle();
    m_fileList->InitGrid([this](double designPixels) { return px(designPixels); });
    setAcceptDrops(true);
    LoadSettings();
}

// A merge still running is cancelled; it removes its files before the window goes. So is a
// chapter check, before the list it marks goes.
void TfrmMain::FormDestroy()
{
    m_worker->cancelAndWait();
    // Qt would delete the children in the order they were added, the group holding the list ahead
    // of the marks. Deleting the marks also takes them off the window's list of children, so they
    // are not deleted twice.
    delete m_chapterMarks;
    m_chapterMarks = nullptr;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // cancelAndWait() joins the thread itself and no finished() follows, so mergeFinished() does
    // not run; the progress display and the flag are reset here instead.
    if (m_merging) {
        m_worker->cancelAndWait();
        showProgress(false);
        m_merging = false;
    }
    QWidget::closeEvent(event);
}

void TfrmMain::ShowTitle()
{
    setWindowTitle(tr(designCaption) + QLatin1Char(' ') + VersionMark());
}

// Text that counts as a message since the list's last change goes through here; setStatusText()
// alone leaves the flag as it is.
void TfrmMain::ShowMessage(const QString& text)
{
    m_messageSinceListChange = true;
    setStatusText(text);
}

void TfrmMain::setStatusText(const QString& text)
{
    lblMsg->setText(text);
    lblMsg->adjustSize();
    // Any new text, a drop's included, is about something other than the last merge.
    btnOpenFolder->hide();
    // The label has its new size by now, and the button's place is measured from it.
    placeOpenFolder();
}

// Call this after the status text is set, since setStatusText() hides the button again. The path
// is kept as bytes, so a file name that is not UTF-8 still leads to its file.
void TfrmMain::ShowMergedFile(const QByteArray& path)
{
    m_mergedFile = path;
    placeOpenFolder();
    btnOpenFolder->show();
}

void TfrmMain::btnOpenFolderClick()
{
    if (!m_mergedFile.isEmpty())
        ShowInFileManager(m_mergedFile);
}

// The box's toggled signal comes for a change made in code as well as for a click, so either one
// sets the window's place and writes the setting.
void TfrmMain::chkKeepOnTopClick()
{
    SetStaysOnTop(this, chkKeepOnTop->isChecked());
    WriteIniBool(QStringLiteral("Main"), QStringLiteral("KeepOnTop"), chkKeepOnTop->isChecked(),
                 settingsFileName());
}

void TfrmMain::tlbr1Items0Click(int itemIndex)
{
    if (itemIndex == 0)
        OpenAddressWithShell(QUrl(QStringLiteral(TXTMERGE_HOMEPAGE)));
}

void TfrmMain::btnBrowseClick()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, tr("选择目录", "dialog title"), edtOutputFolder->text());
    if (chosen.isEmpty())
        return;
    const QByteArray native = ExistingNativePath(chosen);
    // A UTF-8 name fits in the field's text as it is; any other keeps its bytes through
    // setOutputFolder(). The bytes of a folder chosen earlier may stay behind in the first case,
    // and outputNativePath() passes over them once the text differs.
    if (IsUtf8Name(native))
        edtOutputFolder->setText(QDir::toNativeSeparators(chosen));
    else
        setOutputFolder(native);
}

// Both members are set before the field, because its textChanged signal runs
// edtOutputFolderChange() at once, and that handler must not meet the old folder's bytes beside
// the new text.
void TfrmMain::setOutputFolder(const QByteArray& folder)
{
    m_outputFolderNative = folder;
    m_outputFolderText = FileNameText(folder);
    edtOutputFolder->setText(m_outputFolderText);
}

QByteArray TfrmMain::outputNativePath() const
{
    // An empty answer means that the path in text form, outputPath(), is the one to use: no bytes
    // are kept, they are UTF-8 anyway, or the field no longer shows the folder they belong to.
    if (m_outputFolderNative.isEmpty() || IsUtf8Name(m_outputFolderNative) ||
        edtOutputFolder->text() != m_outputFolderText)
        return {};
    // Joined as OutputFilePath joins the texts.
    return m_outputFolderNative + '/' +
           NativePath(edtOutputName->text() + cbbFileType->currentText());
}

FileGridModel* TfrmMain::grid() const { return m_fileList->grid(); }

bool TfrmMain::addFileName() const { return chkAddFileName->isChecked(); }
bool TfrmMain::addBlankLine() const { return chkAddBlankLine->isChecked(); }
bool TfrmMain::deleteRepeat() const { return chkDeleteRepeat->isChecked(); }
QString TfrmMain::conversion() const { return cbbConversion->currentData().toString(); }

QString TfrmMain::outputPath() const
{
    return OutputFilePath(edtOutputFolder->text(), edtOutputName->text(),
                          cbbFileType->currentText());
}

// Drops are taken anywhere on the window, for the list.
void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends move and drop events only to a widget that accepted the drag when it entered, so a
    // refusal here ends the matter for that drag.
    if (FileListPanel::canTake(event->mimeData()))
        event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event)
{
    if (FileListPanel::canTake(event->mimeData()))
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) { m_fileList->takeDrop(event); }

// Enter on a control that does not use it itself presses the merge button.
void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget has no default button as a QDialog does, so the click is made here. With the
    // merge button disabled the key goes on to the base class and starts nothing.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        btnMerge->isEnabled()) {
        btnMerge->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace txtmerge
