#include "FileListPanel.h"

#include "base/NativePath.h"
#include "base/RegularFile.h"
#include "FileGridModel.h"
#include "FileGridView.h"
#include "FileSize.h"
#include "text/ListedType.h"
#include "shell/ShellHelper.h"
#include "text/FileNameText.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace txtmerge {

FileListPanel::FileListPanel(QWidget* parent)
    : QWidget(parent), m_grid(new FileGridModel(this)), sg(new FileGridView(this))
{
    setObjectName(QStringLiteral("fileList"));
    sg->setObjectName(QStringLiteral("sg"));
    sg->setModel(m_grid);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sg);
    setFocusProxy(sg);

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    miDelete = pm1->addAction(tr("删除所选记录"));
    miDelete->setObjectName(QStringLiteral("miDelete"));
    miClean = pm1->addAction(tr("清空全部记录"));
    miClean->setObjectName(QStringLiteral("miClean"));
    pm1->addSeparator();
    miAddFiles = pm1->addAction(tr("添加文件…"));
    miAddFiles->setObjectName(QStringLiteral("miAddFiles"));
    miAddFiles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // The shortcut works anywhere in the window, not only while the menu is open.
    addAction(miAddFiles);
    miAddFolder = pm1->addAction(tr("添加文件夹…"));
    miAddFolder->setObjectName(QStringLiteral("miAddFolder"));
    miSortByName = pm1->addAction(tr("按文件名排序"));
    miSortByName->setObjectName(QStringLiteral("miSortByName"));

    connect(miDelete, &QAction::triggered, this, &FileListPanel::miDeleteClick);
    connect(miClean, &QAction::triggered, this, &FileListPanel::miCleanClick);
    connect(miAddFiles, &QAction::triggered, this, &FileListPanel::miAddFilesClick);
    connect(miAddFolder, &QAction::triggered, this, &FileListPanel::miAddFolderClick);
    connect(miSortByName, &QAction::triggered, this, &FileListPanel::miSortByNameClick);
    connect(sg, &FileGridView::deleteRequested, this, &FileListPanel::miDeleteClick);
    connect(sg, &FileGridView::gridDoubleClicked, this, &FileListPanel::sgDblClick);
    connect(sg, &FileGridView::popupRequested, pm1, [this](const QPoint& at) { pm1->popup(at); });
    connect(sg, &FileGridView::rowMoveRequested, m_grid, &FileGridModel::MoveRow);
    m_grid->setAlignmentHandler([this](int row, int col, Qt::Alignment& h, Qt::Alignment& v) {
        sgGetAlignment(sg, row, col, h, v);
    });
}

void FileListPanel::addMenuAction(QAction* action)
{
    if (pm1->actions().last() == miSortByName)
        pm1->addSeparator();
    pm1->addAction(action);
}

void FileListPanel::InitGrid(const std::function<int(double)>& px)
{
    struct ColumnDesign
    {
        FileGridModel::Column column;
        const char* header;
        int width;  // design pixels
    };
    static const ColumnDesign columns[] = {
        {FileGridModel::NumberColumn, QT_TR_NOOP("序号"), 50},
        {FileGridModel::NameColumn, QT_TR_NOOP("文件名"), 300},
        {FileGridModel::SizeColumn, QT_TR_NOOP("文件大小"), 120},
        {FileGridModel::FolderColumn, QT_TR_NOOP("所在路径"), 300}};
    for (const ColumnDesign& design : columns)
        m_grid->SetCells(design.column, 0, tr(design.header));
    for (const ColumnDesign& design : columns)
        sg->setColumnWidth(design.column, px(design.width));
}

bool FileListPanel::canTake(const QMimeData* data)
{
    return data->hasUrls();
}

// The addresses are read as sent rather than through QUrl::toLocalFile: that turns the path into
// text, and a name whose bytes are not UTF-8 would come back as other bytes that name no file.
QList<QByteArray> FileListPanel::DroppedPaths(const QMimeData* data)
{
    QList<QByteArray> paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            paths << QByteArray();
            continue;
        }
        // The encoded path keeps every byte that is not UTF-8 as its %XX.
        QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        // A host names a share, written as QUrl::toLocalFile writes it.
        if (const QString host = url.host(); !host.isEmpty())
            path =
                "//" + host.toUtf8() + (path.startsWith('/') || path.isEmpty() ? "" : "/") + path;
        paths << path;
    }
    return paths;
}

// The drop is accepted at once and the source released; the names are then taken in from a
// copy of the list. An item that is not a local file is kept as an empty name, which the intake
// refuses like a name of another type.
void FileListPanel::takeDrop(QDropEvent* event)
{
    const QList<QByteArray> paths = DroppedPaths(event->mimeData());
    event->acceptProposedAction();
    QTimer::singleShot(0, this, [this, paths] { WMDropFiles(paths); });
}

void FileListPanel::WMDropFiles(const QStringList& paths)
{
    QList<QByteArray> native;
    native.reserve(paths.size());
    for (const QString& path : paths)
        native << NativePath(path);
    WMDropFiles(native);
}

void FileListPanel::WMDropFiles(const QList<QByteArray>& paths)
{
    emit messageShown(QString());
    FileGridModel::AppendBatch batch(*m_grid);
    for (const QByteArray& path : paths) {
        QCoreApplication::processEvents();
        const QByteArray fileName = NativeFileName(path);
        if (!IsListedType(fileName)) {
            emit messageShown(tr("提示: 只能合并.txt或.rtf文件！"));
            return;
        }
        const QString sizeText = FileSizeText(QueryFileSize(path));
        const QString folder = FileNameText(NativeFolder(path));
        m_grid->SetRowCount(m_grid->RowCount() + 1);
        const int row = m_grid->RowCount() - 1;
        m_grid->SetCells(FileGridModel::NumberColumn, row, QString::number(row));
        m_grid->SetCells(FileGridModel::NameColumn, row, FileNameText(fileName));
        m_grid->SetCells(FileGridModel::SizeColumn, row, sizeText);
        m_grid->SetCells(FileGridModel::FolderColumn, row, folder);
        m_grid->SetNativePath(row, path);
        m_lastListedFolder = folder;
    }
}

void FileListPanel::sgGetAlignment(QObject*, int, int ACol, Qt::Alignment& HAlign,
                                   Qt::Alignment& VAlign)
{
    VAlign = Qt::AlignVCenter;
    if (ACol == FileGridModel::NumberColumn)
        HAlign = Qt::AlignHCenter;
}

void FileListPanel::miDeleteClick()
{
    const int row = sg->currentGridRow();
    if (row == 0)
        return;
    m_grid->RemoveRows(row, 1);
}

// Empties every data cell, then leaves only the header row. It yields every few milliseconds
// rather than per cell, so a long list clears at once and the window stays responsive.
void FileListPanel::miCleanClick()
{
    const int columns = FileGridModel::ColCount;
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (int col = 0; col < columns; ++col) {
        for (int row = 1; row < m_grid->RowCount(); ++row) {
            if (sinceYield.elapsed() >= 20) {
                QCoreApplication::processEvents();
                sinceYield.restart();
            }
            m_grid->SetCells(col, row, QString());
        }
    }
    m_grid->SetRowCount(1);
}

void FileListPanel::sgDblClick()
{
    const int row = sg->currentGridRow();
    if (row == 0)
        return;
    QByteArray path = m_grid->NativePath(row);
    if (path.isEmpty())
        path = NativePath(m_grid->filePath(row - 1));
    if (IsRegularFile(path))
        OpenWithShell(path);
}

} // namespace txtmerge
