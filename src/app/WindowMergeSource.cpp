/*
 * Answers a merge's questions from the live window and stores none of the answers, so two calls
 * can differ when events ran in between.
 */
#include "WindowMergeSource.h"

#include "TfrmMain.h"
#include "filelist/FileGridModel.h"

#include <QCoreApplication>

namespace txtmerge {

namespace {
constexpr int nameColumn = 1;
constexpr int folderColumn = 3;
} // namespace

// Row 0 holds no file: a RowCount of 1 gives zero files, and file index 0 is row 1.
qsizetype WindowMergeSource::FileCount() { return m_window.grid()->RowCount() - 1; }

QString WindowMergeSource::FileFolder(qsizetype index)
{
    return m_window.grid()->Cells(folderColumn, int(index + 1));
}

QString WindowMergeSource::FileName(qsizetype index)
{
    return m_window.grid()->Cells(nameColumn, int(index + 1));
}

bool WindowMergeSource::AddFileName() { return m_window.addFileName(); }
bool WindowMergeSource::AddBlankLine() { return m_window.addBlankLine(); }
bool WindowMergeSource::DeleteRepeat() { return m_window.deleteRepeat(); }

const TextEncoding& WindowMergeSource::GetSelectedEncoding()
{
    return m_window.GetSelectedEncoding();
}

QString WindowMergeSource::OutputPath()
{
    return m_window.outputPath();
}

// Handlers run inside this call and may change rows or options before it returns.
void WindowMergeSource::Yield() { QCoreApplication::processEvents(); }

} // namespace txtmerge
