// The merge: the checks of the output fields, then the run over the listed files.

#include "TfrmMain.h"

#include "BlankTrim.h"
#include "LocaleTime.h"
#include "WindowMergeSource.h"
#include "filelist/FileGridModel.h"
#include "text/EncodingList.h"
#include "base/Errors.h"
#include "text/LineList.h"
#include "merge/MergeRun.h"
#include "shell/ErrorBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

namespace txtmerge {

void TfrmMain::btnMergeClick()
{
    // The merge yields to the event loop; a second press meanwhile is refused.
    if (m_merging)
        return;
    btnOpenFolder->hide(); // the status line stays; the link to the last output goes
    if (TrimBlanks(edtOutputFolder->text()).isEmpty()) {
        ShowMessage(QStringLiteral("提示: 请选择保存目录！"));
        return;
    }
    if (TrimBlanks(edtOutputName->text()).isEmpty()) {
        ShowMessage(QStringLiteral("提示: 请输入新文件名 ！"));
        edtOutputName->setFocus();
        return;
    }
    if (grid()->RowCount() <= 2) {
        ShowMessage(QStringLiteral("提示: 只有两个以上的文件才能合并呀！"));
        return;
    }
    MergeFiles();
}

void TfrmMain::MergeFiles()
{
    m_merging = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_merging};

    // The name as the merge starts; the fields may change while it yields.
    const QString output = QFileInfo(outputPath()).absoluteFilePath();
    WindowMergeSource source(*this);
    try {
        txtmerge::MergeFiles(source, *MergedLines, *FileLines);
        ShowMessage(QStringLiteral("提示: 合并成功（") + TimeText(QTime::currentTime()) +
                    QStringLiteral("）！"));
        ShowMergedFile(output);
    } catch (const Exception& error) {
        ShowErrorBox(ErrorReportText(error));
    } catch (const std::exception& error) {
        ShowErrorBox(QStringLiteral("ClassName: Exception\rMessage: ") +
                     QString::fromLocal8Bit(error.what()));
    }
}

const TextEncoding& TfrmMain::GetSelectedEncoding() const
{
    return EncodingForListText(chkEncode->currentText());
}

} // namespace txtmerge
