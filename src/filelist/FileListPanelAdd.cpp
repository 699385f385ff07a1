// The ways into the list besides a drop: files and folders chosen in a dialog, and the sort by
// file name that puts a folder of chapters in reading order.

#include "FileListPanel.h"

#include "base/NativePath.h"
#include "base/RegularFile.h"
#include "FileGridModel.h"
#include "io/FolderEntries.h"
#include "text/FileNameText.h"
#include "text/ListedType.h"
#include "text/NaturalOrder.h"

#include <QDir>
#include <QFileDialog>

#include <optional>

namespace txtmerge {

QString FileListPanel::dialogStartFolder() const
{
    if (!m_lastListedFolder.isEmpty())
        return m_lastListedFolder;
    return m_startFolder ? m_startFolder() : QString();
}

QFileDialog* FileListPanel::openDialog(const QString& objectName, const QString& title)
{
    // One dialog at a time: a second request shows the one already open.
    if (m_dialog && m_dialog->isVisible()) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return nullptr;
    }
    auto* dialog = new QFileDialog(window(), title, dialogStartFolder());
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog, !m_nativeDialogs);
    m_dialog = dialog;
    return dialog;
}

void FileListPanel::miAddFilesClick()
{
    QFileDialog* dialog = openDialog(QStringLiteral("dlgAddFiles"), tr("添加文件"));
    if (!dialog)
        return;
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilters(
        {tr("文本文件 (*.txt *.rtf)"), tr("所有文件 (*)")});
    connect(dialog, &QFileDialog::filesSelected, this,
            qOverload<const QStringList&>(&FileListPanel::AddFiles));
    dialog->open();
}

void FileListPanel::miAddFolderClick()
{
    QFileDialog* dialog =
        openDialog(QStringLiteral("dlgAddFolder"), tr("添加文件夹"));
    if (!dialog)
        return;
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    connect(dialog, &QFileDialog::fileSelected, this,
            qOverload<const QString&>(&FileListPanel::AddFolder));
    dialog->open();
}

void FileListPanel::AddFiles(const QStringList& paths)
{
    QList<QByteArray> native;
    native.reserve(paths.size());
    for (const QString& path : paths)
        native << ExistingNativePath(path);
    AddFiles(native);
}

void FileListPanel::AddFiles(const QList<QByteArray>& paths)
{
    QStringList names;
    names.reserve(paths.size());
    for (const QByteArray& path : paths)
        names << FileNameText(NativeFileName(path));
    QList<QByteArray> sorted;
    sorted.reserve(paths.size());
    for (const int place : NaturalOrderOf(names))
        sorted << paths[place];
    WMDropFiles(sorted);
}

void FileListPanel::AddFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        emit messageShown(tr("提示: 无法读取所选文件夹！"));
        return;
    }
    // A folder whose name is not UTF-8 reaches here as text that lost bytes: it is found again.
    AddFolder(ExistingNativePath(QDir(folder).absolutePath()));
}

void FileListPanel::AddFolder(const QByteArray& folder)
{
    QString reason;
    const std::optional<QList<QByteArray>> entries = FolderEntries(folder, reason);
    if (!entries) {
        emit messageShown(tr("提示: 无法读取所选文件夹！"));
        return;
    }
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    // The entries as the system's bytes: a name that is not UTF-8 is listed and read all the
    // same. Hidden names are left out; FIFOs, sockets, devices and broken links are not regular
    // files; a link is listed and checked by what it points to.
    QList<QByteArray> names;
    for (const QByteArray& name : *entries) {
        if (name.startsWith('.') || !IsListedType(name) || !IsRegularFile(prefix + name))
            continue;
        names << name;
    }
    if (names.isEmpty()) {
        emit messageShown(tr("提示: 所选文件夹中没有.txt或.rtf文件！"));
        return;
    }
    QList<QByteArray> paths;
    paths.reserve(names.size());
    for (const QByteArray& name : SortedNaturally(names))
        paths << prefix + name;
    WMDropFiles(paths);
}

void FileListPanel::miSortByNameClick()
{
    const int files = m_grid->fileCount();
    QStringList names;
    names.reserve(files);
    for (int file = 0; file < files; ++file)
        names << m_grid->fileText(file, FileGridModel::NameColumn);
    QList<int> order = NaturalOrderOf(names);
    for (int& place : order)
        ++place;  // files from 0 to grid rows from 1
    m_grid->ReorderRows(order);
    // Each row's number is its place, as a drop in this order would have numbered it.
    for (int file = 0; file < files; ++file)
        m_grid->setFileText(file, FileGridModel::NumberColumn, QString::number(file + 1));
}

} // namespace txtmerge
