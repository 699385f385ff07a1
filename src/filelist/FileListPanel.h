#pragma once

#include <QWidget>

#include <QPointer>

#include <functional>

class QAction;
class QFileDialog;
class QDropEvent;
class QMenu;
class QMimeData;

namespace txtmerge {

class FileGridModel;
class FileGridView;

// Step 1's list of files: the grid (number, name, size, folder), its pop-up menu pm1 with
// miDelete and miClean, then miAddFiles, miAddFolder and miSortByName; the intake of dropped
// files and the commands on rows (delete, clear, open; rows move by drag or Ctrl+Up/Down in the
// grid view itself). The window takes drops anywhere on itself and hands them here; what the
// list has to say goes out through messageShown. Files and folders chosen in a dialog join the
// list through the same intake as a drop.
class FileListPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit FileListPanel(QWidget* parent = nullptr);

    FileGridModel* grid() const { return m_grid; }
    FileGridView* view() const { return sg; }

    // Headers and column widths; px turns design pixels into the screen's.
    void InitGrid(const std::function<int(double)>& px);

    // Whether a drag carries names the list may take.
    static bool canTake(const QMimeData* data);
    // Accepts the drop at once, releasing its source, and takes the names in afterwards.
    void takeDrop(QDropEvent* event);
    // Lists the paths (the system's bytes) in order, stopping at the first that is not a .txt
    // or .rtf file. An empty path stands for an item that is not a local file.
    void WMDropFiles(const QList<QByteArray>& paths);
    // The same for paths given as text.
    void WMDropFiles(const QStringList& paths);
    // The local paths of a drag's file addresses as the system's bytes, in the drag's order;
    // an empty one for an address that is not a local file.
    static QList<QByteArray> DroppedPaths(const QMimeData* data);

    void sgGetAlignment(QObject* sender, int ARow, int ACol, Qt::Alignment& HAlign,
                        Qt::Alignment& VAlign);
    void miDeleteClick();
    void miCleanClick();
    void sgDblClick();
    // A command of the window's in the pop-up menu, after the list's own (and a separator).
    void addMenuAction(QAction* action);

    // The dialogs of the two add commands open here until a file has been listed, and in the
    // folder of the last listed file after that. The source is asked each time a dialog opens.
    void setStartFolderSource(std::function<QString()> source) { m_startFolder = std::move(source); }
    QString dialogStartFolder() const;
    // Qt's own file dialogs rather than the desktop's; tests drive those.
    void setUseNativeDialogs(bool use) { m_nativeDialogs = use; }

    // Each opens its dialog and returns at once; the choice is listed when the dialog is accepted.
    void miAddFilesClick();
    void miAddFolderClick();
    // Sorts every row by file name in natural order, equal names keeping their order, and
    // numbers the rows from 1 again.
    void miSortByNameClick();
    // Lists the paths in natural order by file name, as a drop of them in that order would.
    void AddFiles(const QStringList& paths);
    void AddFiles(const QList<QByteArray>& paths);
    // Lists the .txt and .rtf files directly inside folder (regular files or links to them, not
    // hidden) in natural order by name.
    void AddFolder(const QString& folder);
    void AddFolder(const QByteArray& folder);

signals:
    // A text for the window's status line; an empty one clears it.
    void messageShown(const QString& text);

private:
    FileGridModel* m_grid;
    FileGridView* sg;
    QMenu* pm1;
    QAction* miDelete;
    QAction* miClean;
    QAction* miAddFiles;
    QAction* miAddFolder;
    QAction* miSortByName;

    QFileDialog* openDialog(const QString& objectName, const QString& title);

    std::function<QString()> m_startFolder;
    QString m_lastListedFolder;
    bool m_nativeDialogs = true;
    QPointer<QFileDialog> m_dialog;
};

} // namespace txtmerge
