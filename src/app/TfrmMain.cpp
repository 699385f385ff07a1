/*
 * Builds the main window and ties its controls to the file list, the dialogs, the settings and the
 * merge. The constructor makes the controls from the rows of controlTable() and connects them; the
 * first show prepares the list, starts taking drops and loads the settings. An output folder whose
 * name is not UTF-8 is kept both as bytes and as text, and the bytes count only while the text is
 * unchanged. Closing or destroying the window waits for a cancelled merge to end.
 */
#include "TfrmMain.h"

#include "AppStyle.h"
#include "base/NativePath.h"
#include "ChapterMarks.h"
#include "base/Version.h"
#include "dialogs/BookOptionsDialog.h"
#include "dialogs/RulesDialog.h"
#include "base/Errors.h"
#include "merge/MergeJob.h"
#include "filelist/FileGridModel.h"
#include "filelist/FileListPanel.h"
#include "merge/FileNameLine.h"
#include "MergeWorker.h"
#include "settings/IniHelper.h"
#include "shell/FileManagerItem.h"
#include "shell/ShellHelper.h"
#include "shell/WindowZOrder.h"
#include "text/FileNameText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>

namespace txtmerge {

namespace {

// The client area as designed, below the strip.
constexpr int designWidth = 862;
constexpr int designHeight = 655;

// The caption without the version; the product name "Tessane txt" stays in every language.
const char* const designCaption = QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "Tessane txt 文本文件合并工具");

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // The scale comes first, as the fonts, sizes and places are worked out with it. The handlers
    // are connected last, so nothing set while the controls are made reaches them through these
    // connections.
    m_scale = DesignScale();
    createControls();
    FormCreate();
    connectHandlers();
}

TfrmMain::~TfrmMain() { FormDestroy(); }

int TfrmMain::px(double designPixels) const { return DesignPixels(designPixels, m_scale); }

void TfrmMain::createControls()
{
    setWindowTitle(tr(designCaption));
    setWindowIcon(QIcon(QStringLiteral(":/images/app-icon.png")));
    setFont(DesignFont(16, false, m_scale));
    setStyleSheet(AppStyleSheet());
    setAttribute(Qt::WA_StyledBackground);
    setAcceptDrops(false);  // drops are taken once the window is shown

    // The strip lies above y 0, so the places of the controls below it count from 0. A control
    // designed at y 10 goes px(10) + px(stripHeight) below the window's top.
    const QRect design(0, -stripHeight, designWidth, designHeight + stripHeight);
    m_controls.make(this, design, m_scale, controlTable());
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(100);
    m_worker = new MergeWorker(this);
    // The list panel exists only once m_controls.make has run its row, so the marks and the rules
    // action, which need it, come after.
    m_chapterMarks = new ChapterMarks(m_fileList->grid(), this);
    miListRules = new QAction(tr("章节与清理规则…"), this);
    miListRules->setObjectName(QStringLiteral("miListRules"));
    miListRules->setEnabled(false);
    m_fileList->addMenuAction(miListRules);

    resize(px(design.width()), px(design.height()));
    // A hidden window gets its resizeEvent only when it is shown, so the controls are placed here
    // as well.
    m_controls.place();
}

void TfrmMain::cbbFileTypeChange()
{
    const bool book = cbbFileType->currentText() == QLatin1String(".epub");
    const QString why =
        book ? tr("电子书不用此选项：每章有自己的标题，各自另起一页") : QString();
    // The boxes are only disabled: their check marks stay, and going back to another type finds
    // them as they were left.
    for (QCheckBox* option : {chkAddFileName, chkAddBlankLine}) {
        option->setEnabled(!book);
        option->setToolTip(why);
    }
    // A book's own options and rules are there only for a book.
    btnBookOptions->setEnabled(book);
    btnBookOptions->setToolTip(book ? tr("书籍选项与章节规则") : QString());
    miListRules->setEnabled(book);
}

namespace {

// A dialog of the window's: over it and modal to it, in its type, gone once closed.
void prepareDialog(QDialog* dialog, double scale)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFont(DesignFont(17, false, scale));
}

} // namespace

BookOptionsDialog* TfrmMain::bookOptionsDialog() const { return m_bookOptionsDialog; }
RulesDialog* TfrmMain::rulesDialog() const { return m_rulesDialog; }

void TfrmMain::miBookOptionsClick()
{
    // The button's state stands for the file type, as cbbFileTypeChange enables it only for .epub.
    // While either dialog is open, neither can be opened again.
    if (!btnBookOptions->isEnabled() || m_bookOptionsDialog || m_rulesDialog)
        return;
    const FileGridModel& rows = *grid();
    QByteArray first;
    if (rows.fileCount() > 0) {
        first = rows.fileNativePath(0);
        // A row without native bytes gives an empty array; its text path is then turned into
        // bytes. With no files listed, first stays empty.
        if (first.isEmpty())
            first = NativePath(rows.filePath(0));
    }
    m_bookOptionsDialog = new BookOptionsDialog(m_bookOptions, edtOutputName->text(), first, this);
    prepareDialog(m_bookOptionsDialog, m_scale);
    connect(m_bookOptionsDialog, &QDialog::accepted, this, &TfrmMain::bookOptionsAccepted);
    m_bookOptionsDialog->open();
}

void TfrmMain::bookOptionsAccepted()
{
    const BookOptions before = m_bookOptions;
    m_bookOptions = m_bookOptionsDialog->options();
    WriteBookOptions(m_bookOptions, before, settingsFileName());
}

void TfrmMain::miRulesClick()
{
    if (!btnBookOptions->isEnabled() || m_bookOptionsDialog || m_rulesDialog)
        return;
    // The preview reads the files the merge would read now, as it would read them.
    const auto takeJob = [this] {
        // TakeJob can throw. The dialog then gets a default job to preview, instead of an
        // exception passing through its code.
        try {
            return TakeJob();
        } catch (const Exception&) {
            return MergeJob();
        }
    };
    m_rulesDialog = new RulesDialog(m_rules, takeJob, this);
    prepareDialog(m_rulesDialog, m_scale);
    connect(m_rulesDialog, &QDialog::accepted, this, &TfrmMain::rulesAccepted);
    m_rulesDialog->open();
}

void TfrmMain::rulesAccepted()
{
    if (const QString error = m_rulesDialog->storeError(); !error.isEmpty())
        //: %1 is why the rules could not be stored.
        ShowMessage(tr("提示: 规则未能保存（%1），只用于这次运行").arg(error));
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
    // ShowMessage sets this flag and a change of the list clears it, so it tells whether a message
    // has been shown since.
    connect(m_chapterMarks, &ChapterMarks::stale, this, [this] { m_messageSinceListChange = false; });
    connect(m_chapterMarks, &ChapterMarks::checked, this, &TfrmMain::ShowChapterSummary);
    connect(edtOutputFolder, &QLineEdit::textChanged, this, &TfrmMain::edtOutputFolderChange);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmMain::btnBrowseClick);
    connect(cbbFileType, &QComboBox::currentTextChanged, this, &TfrmMain::cbbFileTypeChange);
    connect(btnMerge, &QPushButton::clicked, this, &TfrmMain::btnMergeClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMain::cancelMerge);
    // Esc stops a running merge wherever the focus is.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TfrmMain::cancelMerge);
    connect(m_progressTimer, &QTimer::timeout, this, &TfrmMain::updateProgress);
    connect(m_worker, &MergeWorker::finished, this, &TfrmMain::mergeFinished);
    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmMain::btnOpenFolderClick);
    connect(miBookOptions, &QAction::triggered, this, &TfrmMain::miBookOptionsClick);
    connect(miRules, &QAction::triggered, this, &TfrmMain::miRulesClick);
    connect(miListRules, &QAction::triggered, this, &TfrmMain::miRulesClick);
    connect(tlbrTitleBarItem0, &QToolButton::clicked, this, [this] { tlbr1Items0Click(0); });
    connect(m_fileList, &FileListPanel::messageShown, this, &TfrmMain::ShowMessage);
    // Given as a function, so the list gets the folder as it stands when asked, not as it was
    // here.
    m_fileList->setStartFolderSource([this] { return edtOutputFolder->text(); });
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_controls.place();
}

void TfrmMain::FormCreate() { edtOutputFolder->setEnabled(false); }

void TfrmMain::showEvent(QShowEvent* event)
{
    // Only the first show centres the window and loads the settings; one hidden and shown again
    // keeps its place. In a free area of 1920 by 1080 at the origin, a window of 1000 by 800 goes
    // to (460, 140): the centre (959, 539) less (499, 399).
    if (!m_shown) {
        m_shown = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        FormShow();
    }
    QWidget::showEvent(event);
}

void TfrmMain::FormShow()
{
    ShowTitle();
    // The grid is set up before drops are taken, so that no drop reaches a list not yet prepared.
    m_fileList->InitGrid([this](double designPixels) { return px(designPixels); });
    setAcceptDrops(true);
    LoadSettings();
}

// A merge still running is cancelled; it removes its files before the window goes. So is a
// chapter check, before the list it marks goes.
void TfrmMain::FormDestroy()
{
    m_worker->cancelAndWait();
    // Left to its parent it would go only after this destructor, and children are deleted in the
    // order they were added, the list before it.
    delete m_chapterMarks;
    m_chapterMarks = nullptr;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (m_merging) {
        // cancelAndWait sends no finished(), so mergeFinished is not called for this run; the
        // progress display and m_merging are reset here.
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

void TfrmMain::ShowMessage(const QString& text)
{
    m_messageSinceListChange = true;
    setStatusText(text);
}

void TfrmMain::setStatusText(const QString& text)
{
    lblMsg->setText(text);
    // Any new text, a drop's included, is about something other than the last merge.
    btnOpenFolder->hide();
    m_controls.place();  // the label widens to its text, and the link follows it
}

// Call it after the status text is set, as setStatusText hides the link again. The link is placed
// before it is shown, so it does not appear at an old position first.
void TfrmMain::ShowMergedFile(const QByteArray& path)
{
    m_mergedFile = path;
    m_controls.place();
    btnOpenFolder->show();
}

void TfrmMain::btnOpenFolderClick()
{
    if (!m_mergedFile.isEmpty())
        ShowInFileManager(m_mergedFile);
}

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
    // The line edit holds text, and a folder name that is not UTF-8 cannot be got back from its
    // text. Such a folder is handed over as bytes; for others the text is enough.
    const QByteArray native = ExistingNativePath(chosen);
    if (IsUtf8Name(native))
        edtOutputFolder->setText(QDir::toNativeSeparators(chosen));
    else
        setOutputFolder(native);
}

void TfrmMain::setOutputFolder(const QByteArray& folder)
{
    // Both members are set before setText, which runs edtOutputFolderChange at once through
    // textChanged.
    m_outputFolderNative = folder;
    m_outputFolderText = FileNameText(folder);
    edtOutputFolder->setText(m_outputFolderText);
}

QByteArray TfrmMain::outputNativePath() const
{
    // The bytes count only while the line edit still shows the text made from them; once another
    // folder is typed or picked, the result is empty. A folder kept as bytes, with the name out
    // and the type .txt, gives those bytes followed by /out.txt.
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
    // A drag whose enter event is not accepted brings no drop, so what the list cannot take is
    // turned away here.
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
    // While the button is disabled, the key goes on to QWidget instead of being swallowed.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        btnMerge->isEnabled()) {
        btnMerge->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace txtmerge
