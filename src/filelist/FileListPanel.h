#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QDropEvent;
class QMenu;
class QMimeData;

namespace txtmerge {

class FileGridModel;
class FileGridView;

// Step 1's list of files: the grid (number, name, size, folder), its pop-up menu pm1 with
// miDelete and miClean, the intake of dropped files and the commands on rows (delete, clear,
// open; rows move by drag in the grid view itself). The window takes drops anywhere on itself
// and hands them here; what the list has to say goes out through messageShown.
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
    // Lists the paths in order, stopping at the first that is not a .txt or .rtf file. An empty
    // path stands for an item that is not a local file.
    void WMDropFiles(const QStringList& paths);

    void sgGetAlignment(QObject* sender, int ARow, int ACol, Qt::Alignment& HAlign,
                        Qt::Alignment& VAlign);
    void miDeleteClick();
    void miCleanClick();
    void sgDblClick();

signals:
    // A text for the window's status line; an empty one clears it.
    void messageShown(const QString& text);

private:
    FileGridModel* m_grid;
    FileGridView* sg;
    QMenu* pm1;
    QAction* miDelete;
    QAction* miClean;
};

} // namespace txtmerge
