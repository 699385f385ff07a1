// The merge: the checks of the output fields, then the run over the listed files.

#include "TfrmMain.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "BlankTrim.h"
#include "filelist/FileGridModel.h"
#include "FileReadingNote.h"
#include "LocaleTime.h"
#include "merge/MergeJob.h"
#include "MergeWorker.h"
#include "shell/ErrorBox.h"
#include "encoding/EncodingList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QTimer>

namespace txtmerge {

const MergeControl* TfrmMain::mergeControl() const { return m_worker->control(); }

namespace {

// The output's path as the system's bytes, absolute and clean ("a//b" as "a/b"). The bytes go
// through Latin-1, which keeps every one of them, so a name that is not UTF-8 is cleaned too.
QByteArray absoluteOutput(const QByteArray& path)
{
    const QByteArray absolute =
        path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
    return QDir::cleanPath(QString::fromLatin1(absolute)).toLatin1();
}
} // namespace

void TfrmMain::btnMergeClick()
{
    // The merge runs beside the window; a second press meanwhile is refused.
    if (m_merging)
        return;
    btnOpenFolder->hide(); // the status line stays; the link to the last output goes
    if (TrimBlanks(edtOutputFolder->text()).isEmpty()) {
        ShowMessage(tr("提示: 请选择保存目录！"));
        return;
    }
    if (TrimBlanks(edtOutputName->text()).isEmpty()) {
        ShowMessage(tr("提示: 请输入新文件名 ！"));
        edtOutputName->setFocus();
        return;
    }
    if (grid()->RowCount() <= 2) {
        ShowMessage(tr("提示: 只有两个以上的文件才能合并呀！"));
        return;
    }
    MergeFiles();
}

// The job is taken now, whole: the rows as listed, the options, the encoding and the output.
// Whatever the user changes while it runs applies to the next merge.
MergeJob TfrmMain::TakeJob() const
{
    MergeJob job;
    const FileGridModel& rows = *grid();
    for (int file = 0; file < rows.fileCount(); ++file) {
        MergeJob::Input input{.folder = rows.fileText(file, FileGridModel::FolderColumn),
                              .name = rows.fileText(file, FileGridModel::NameColumn)};
        // The row's own bytes, unless its texts already give them back.
        const QByteArray path = rows.fileNativePath(file);
        if (!path.isEmpty() && path != NativePath(input.path()))
            input.nativePath = path;
        job.files.append(input);
    }
    job.addFileName = chkAddFileName->isChecked();
    job.addBlankLine = chkAddBlankLine->isChecked();
    job.deleteRepeat = chkDeleteRepeat->isChecked();
    job.encoding = &GetSelectedEncoding();
    job.detectEncodings = chkEncode->currentIndex() == autoDetectIndex;
    job.conversion = conversion();
    job.outputPath = outputPath();
    job.outputNativePath = outputNativePath();
    // A book takes its title and author from the output's name, as the field shows it, unless
    // its options gave others for that name; its options, heading and cleanup rules are the
    // dialogs'.
    job.book = cbbFileType->currentText() == QLatin1String(".epub");
    if (job.book) {
        ApplyBookOptions(m_bookOptions, edtOutputName->text(), job);
        job.headingRulesText = m_rules.headingRulesText();
        job.cleanupRules = m_rules.compiledCleanupRules();
        job.dropRepeatedTitle = m_rules.dropRepeatedTitle();
    }
    return job;
}

void TfrmMain::MergeFiles()
{
    MergeJob job;
    try {
        job = TakeJob();
    } catch (const Exception& error) {
        ShowErrorBox(ErrorReportText(error));
        return;
    }
    m_merging = true;
    showProgress(true);
    m_worker->start(std::move(job));
}

void TfrmMain::mergeFinished()
{
    showProgress(false);
    ShowReadEncodings();
    switch (m_worker->outcome()) {
    case MergeWorker::Outcome::Succeeded:
        //: %1 is the time of day the merge ended.
        ShowMessage(tr("提示: 合并成功（%1）！").arg(TimeText(QTime::currentTime())));
        ShowMergedFile(absoluteOutput(m_worker->job().outputToWrite()));
        break;
    case MergeWorker::Outcome::Cancelled:
        ShowMessage(tr("提示: 合并已取消！"));
        break;
    case MergeWorker::Outcome::Failed:
        ShowErrorBox(m_worker->errorText());
        break;
    }
    m_merging = false;
    emit mergeEnded();
}

// Each row whose file the merge read tells, in its tooltip, the encoding it was read in; a row
// whose file did not all decode is marked. A cover found beside the first file that could not
// be used is told, and marked, on that file's row. The rows may have been changed during the
// run: they are matched by their path.
void TfrmMain::ShowReadEncodings()
{
    QHash<QString, const FileReading*> readings;
    const QList<MergeJob::Input>& files = m_worker->job().files;
    const std::vector<FileReading>& read = m_worker->fileReadings();
    for (qsizetype i = 0; i < files.size() && std::size_t(i) < read.size(); ++i)
        if (read[std::size_t(i)].encoding)
            readings.insert(files[i].path(), &read[std::size_t(i)]);
    QString refused;
    for (const MergeWorker::RefusedFile& file : m_worker->refusedFiles())
        //: %1 is a cover image's path, %2 why it was not used ("Not a regular file").
        refused += u'\n' + tr("未使用封面 %1：%2").arg(file.path, file.reason);
    const QString first = files.isEmpty() ? QString() : files.first().path();
    FileGridModel& rows = *grid();
    for (int file = 0; file < rows.fileCount(); ++file) {
        const QString path = rows.filePath(file);
        const FileReading* reading = readings.value(path);
        if (!reading)
            continue;
        const bool coverRefused = !refused.isEmpty() && path == first;
        rows.SetRowNote(file + 1, FileReadingNote(*reading) + (coverRefused ? refused : QString()),
                        reading->undecodableBytes != 0 || reading->unencodableCharacters != 0 ||
                            coverRefused);
    }
}

// The merge stops at its next step; the cancel button shows it has been asked.
void TfrmMain::cancelMerge()
{
    if (!m_merging)
        return;
    m_worker->cancel();
    btnCancel->setEnabled(false);
}

void TfrmMain::showProgress(bool running)
{
    if (running) {
        btnCancel->setEnabled(true);
        pbMerge->setValue(0);
        pbMerge->setFormat(QStringLiteral("%p%"));
        m_progressTimer->start();
    } else {
        m_progressTimer->stop();
    }
    pbMerge->setVisible(running);
    btnCancel->setVisible(running);
}

void TfrmMain::updateProgress()
{
    const MergeControl* control = m_worker->control();
    if (!control || !m_merging)
        return;
    pbMerge->setValue(control->progress(1000));
    const int file = control->currentFile();
    const QList<MergeJob::Input>& files = m_worker->job().files;
    QString name = file >= 0 && file < files.size() ? files[file].name : QString();
    pbMerge->setFormat(QStringLiteral("%p%  ") +
                       name.replace(QLatin1Char('%'), QStringLiteral("%%")));
}

const TextEncoding& TfrmMain::GetSelectedEncoding() const
{
    // By the place in the list: the auto entry shows in the user's words.
    const int index = chkEncode->currentIndex();
    return EncodingForListText(index >= 0 ? EncodingListTexts().value(index) : QString());
}

} // namespace txtmerge
