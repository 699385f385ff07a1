#include "WindowMergeSource.h"

#include "TfrmMain.h"
#include "filelist/FileGridModel.h"
#include "merge/FileNameLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace {
constexpr int nameColumn = 1;
constexpr int folderColumn = 3;
} // namespace

qsizetype WindowMergeSource::FileCount() { return m_window.grid()->RowCount() - 1; }

QString WindowMergeSource::FileFolder(qsizetype index)
{
    return m_window.grid()->Cells(folderColumn, int(index + 1));
}

QString WindowMergeSource::FileName(qsizetype index)
{
    return m_window.grid()->Cells(nameColumn, int(index + 1));
}

bool WindowMergeSource::AddFileName() { return m_window.chkAddFileName->isChecked(); }
bool WindowMergeSource::AddBlankLine() { return m_window.chkAddBlankLine->isChecked(); }
bool WindowMergeSource::DeleteRepeat() { return m_window.chkDeleteRepeat->isChecked(); }

const TextEncoding& WindowMergeSource::GetSelectedEncoding()
{
    return m_window.GetSelectedEncoding();
}

QString WindowMergeSource::OutputPath()
{
    return OutputFilePath(m_window.edtOutputFolder->text(), m_window.edtOutputName->text(),
                          m_window.cbbFileType->currentText());
}

void WindowMergeSource::Yield() { QCoreApplication::processEvents(); }
