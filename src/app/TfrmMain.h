#pragma once

#include "ControlRows.h"
#include "dialogs/BookOptions.h"
#include "dialogs/StoredRules.h"

#include <QPointer>
#include <QWidget>


class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace txtmerge {

class BookOptionsDialog;
class ChapterMarks;
class FileGridModel;
class FileListPanel;
class MergeControl;
class MergeWorker;
struct MergeJob;
class RulesDialog;
class TextEncoding;

// The program's one window: step 1, the drop area with the file list; step 2, the output
// options; step 3, the output folder, name and extension; the merge button and the status line
// along the bottom. Each control is a row of TfrmMainControls.cpp. The handlers are grouped by
// subsystem: TfrmMain.cpp (the window itself, and the book's dialogs it opens),
// TfrmMainSettings.cpp (remembered settings), TfrmMainMerge.cpp (the merge) and
// TfrmMainChapters.cpp (the chapter check); the list and its commands are a FileListPanel of
// their own, the dialogs are src/dialogs'.
class TfrmMain final : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Step 1's list, with its grid, pop-up menu and row commands.
    FileListPanel* fileList() const { return m_fileList; }
    FileGridModel* grid() const;
    // From the press of the merge button until its run has ended and been reported.
    bool isMerging() const { return m_merging; }
    // The running (or last) merge's progress and cancel; null before the first.
    const MergeControl* mergeControl() const;
    // The window's controls and the rows they are made and placed from.
    const ControlRows& controls() const { return m_controls; }

    // The choices of steps 2 and 3 as the controls show them now.
    bool addFileName() const;
    bool addBlankLine() const;
    bool deleteRepeat() const;
    // The OpenCC configuration chosen under "简繁转换:"; empty for none.
    QString conversion() const;
    // The chapter check of the list, which marks its rows and fills the status line.
    ChapterMarks* chapterMarks() const { return m_chapterMarks; }
    // Folder, name and extension joined, untrimmed.
    QString outputPath() const;
    // What the book options (书籍选项) choose for the next book, and the rules a book's
    // structure comes from; both apply while .epub is chosen.
    const BookOptions& bookOptions() const { return m_bookOptions; }
    StoredRules& rules() { return m_rules; }
    // The dialog open now, if any.
    BookOptionsDialog* bookOptionsDialog() const;
    RulesDialog* rulesDialog() const;
    // The output folder as the system's bytes, for a folder whose name is not UTF-8: the edit
    // shows its text, and the bytes serve the merge as long as the edit shows that text.
    void setOutputFolder(const QByteArray& folder);
    // The output path as the system's bytes when it differs from outputPath's; else empty.
    QByteArray outputNativePath() const;

    // Window.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void ShowTitle();
    void chkKeepOnTopClick();
    void tlbr1Items0Click(int itemIndex);
    void btnBrowseClick();
    // A book has no file-name or separator lines: with .epub chosen, their options are disabled
    // and say why; their values stay as they are, in the window and in the settings.
    void cbbFileTypeChange();
    // Status line: the label widens to its text. A new text hides the link to the last output.
    void ShowMessage(const QString& text);
    // Shows "打开所在文件夹" after the status line, for the file a merge has just written.
    void ShowMergedFile(const QByteArray& path);
    void btnOpenFolderClick();

    // Settings.
    void LoadSettings();
    void chkAddFileNameClick();
    void chkAddBlankLineClick();
    void chkDeleteRepeatClick();
    void chkEncodeChange();
    void cbbConversionChange();
    void edtOutputFolderChange();

    // Merge.
    void btnMergeClick();
    // Starts the merge of the job taken now; it runs beside the window, which shows its progress
    // and can cancel it (the cancel button or Esc).
    void MergeFiles();
    void cancelMerge();
    const TextEncoding& GetSelectedEncoding() const;
    void ShowReadEncodings();

    // The book's dialogs, from the menu of the button beside the extension list and from the
    // list's menu; each opens over the window and returns at once.
    void miBookOptionsClick();
    void miRulesClick();
    // What an accepted dialog chose, remembered and for the next merge.
    void bookOptionsAccepted();
    void rulesAccepted();

    // Chapter check.
    // Shows a check's summary in the status line unless another message came since the list
    // changed; takes it away, bringing back the text before it, once the list has no problem.
    void ShowChapterSummary(const QString& summary);
    // The merge's encoding, for the check to read the files as the merge would.
    void chkEncodeSelected();

signals:
    // A merge has ended and its outcome has been shown.
    void mergeEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The strip of the web-site item, above the design's client area.
    static constexpr int stripHeight = 36;

    void createControls();
    std::vector<ControlRow> controlTable();
    void connectHandlers();
    int px(double designPixels) const;
    MergeJob TakeJob() const;
    void mergeFinished();
    void showProgress(bool running);
    void updateProgress();
    void setStatusText(const QString& text);

    // The controls, each made, named and placed by its row.
    ControlRows m_controls;
    // Step 1.
    QGroupBox* grp1;
    QLabel* lbl4;
    QCheckBox* chkKeepOnTop;
    FileListPanel* m_fileList;
    // Step 2.
    QGroupBox* grp2;
    QCheckBox* chkAddFileName;
    QCheckBox* chkAddBlankLine;
    // Step 3.
    QGroupBox* grp3;
    QLabel* lbl1;
    QLabel* lbl5;
    QLineEdit* edtOutputFolder;
    QLineEdit* edtOutputName;
    QPushButton* btnBrowse;
    QComboBox* cbbFileType;
    // Beside the extension list: a menu of the book's dialogs, miBookOptions and miRules.
    QToolButton* btnBookOptions;
    QMenu* pmBook;
    QAction* miBookOptions;
    QAction* miRules;
    // The rules from the list's menu.
    QAction* miListRules;
    // Bottom edge.
    QLabel* lblMsg;
    QPushButton* btnMerge;
    QPushButton* btnOpenFolder;
    // More of step 2.
    QCheckBox* chkDeleteRepeat;
    QLabel* lbl2;
    QComboBox* chkEncode;
    // Beside the encoding, in a column of its own: the label above, the list below it.
    QLabel* lblConversion;
    QComboBox* cbbConversion;
    // The strip with the web-site item along the top of the window.
    QWidget* tlbrTitleBar;
    QToolButton* tlbrTitleBarItem0;

    // The merge's progress, shown beside the merge button while it runs.
    QProgressBar* pbMerge;
    QPushButton* btnCancel;
    QTimer* m_progressTimer;
    MergeWorker* m_worker;
    ChapterMarks* m_chapterMarks;
    // The summary the status line shows, and the text it replaced; empty while it shows none.
    QString m_chapterSummary;
    QString m_textBeforeSummary;
    bool m_messageSinceListChange = false;
    QByteArray m_mergedFile; // the output of the last successful merge, absolute, as bytes
    // The output folder's bytes and the text the edit shows for them; see setOutputFolder.
    QByteArray m_outputFolderNative;
    QString m_outputFolderText;
    BookOptions m_bookOptions;
    StoredRules m_rules;
    QPointer<BookOptionsDialog> m_bookOptionsDialog;
    QPointer<RulesDialog> m_rulesDialog;
    double m_scale = 1.0;
    bool m_shown = false;
    bool m_merging = false;
};

} // namespace txtmerge
