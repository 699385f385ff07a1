#pragma once

#include <QWidget>

#include <memory>

class FileGridModel;
class FileGridView;
class LineList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;
class TextEncoding;

// The program's one window: step 1, the drop area with the file list; step 2, the output
// options; step 3, the output folder, name and extension; the merge button and the status line
// along the bottom. The handlers are grouped by subsystem: TfrmMain.cpp (the window itself),
// TfrmMainSettings.cpp (remembered settings), TfrmMainMerge.cpp (the merge) and
// filelist/TfrmMainFileList.cpp (the list and its commands).
class TfrmMain final : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The pop-up menu of the grid.
    QMenu* pm1;
    QAction* miDelete;
    QAction* miClean;
    // Step 1.
    QGroupBox* grp1;
    QLabel* lbl4;
    QCheckBox* chkKeepOnTop;
    FileGridView* sg;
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
    // Bottom edge.
    QLabel* lblMsg;
    QPushButton* btnMerge;
    // More of step 2.
    QCheckBox* chkDeleteRepeat;
    QLabel* lbl2;
    QComboBox* chkEncode;
    // The strip with the web-site item along the top of the window.
    QWidget* tlbrTitleBar;
    QToolButton* tlbrTitleBarItem0;

    FileGridModel* grid() const { return m_grid; }
    LineList* mergedLines() const { return MergedLines.get(); }
    LineList* fileLines() const { return FileLines.get(); }
    bool isMerging() const { return m_merging; }

    // Window.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void ShowTitle();
    void chkKeepOnTopClick();
    void tlbr1Items0Click(int itemIndex);
    void btnBrowseClick();
    // Status line: the label widens to its text.
    void ShowMessage(const QString& text);

    // File list.
    void InitGrid();
    void WMDropFiles(const QStringList& paths);
    void sgGetAlignment(QObject* sender, int ARow, int ACol, Qt::Alignment& HAlign,
                        Qt::Alignment& VAlign);
    void miDeleteClick();
    void miCleanClick();
    void sgDblClick();

    // Settings.
    void LoadSettings();
    void chkAddFileNameClick();
    void chkAddBlankLineClick();
    void chkDeleteRepeatClick();
    void chkEncodeChange();
    void edtOutputFolderChange();

    // Merge.
    void btnMergeClick();
    // Runs the merge; its repeated-line removal (DeleteRepeatLines) yields to the window.
    void MergeFiles();
    const TextEncoding& GetSelectedEncoding() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    void placeControls();
    int px(double designPixels) const;

    FileGridModel* m_grid;
    std::unique_ptr<LineList> MergedLines;
    std::unique_ptr<LineList> FileLines;
    double m_scale = 1.0;
    bool m_shown = false;
    bool m_merging = false;
};
