#pragma once

#include "merge/MergeSource.h"

#include <QStringList>

namespace txtmerge {

// The merge as the command line asks for it: the files in the order given, fixed options. The
// output "-" is standard output, written as the lines come; the FILE "-" is read from
// standardInputPath.
class CommandLineMergeSource final : public MergeSource
{
public:
    struct Options
    {
        QStringList files;
        QString output;
        QString encoding; // one of the encoding list's texts
        bool addFileName = false;
        bool addBlankLine = false;
        bool deleteRepeat = false;
        bool quiet = false;  // no warnings
        QString standardInputPath;
    };

    explicit CommandLineMergeSource(Options options) : m_options(std::move(options)) {}

    qsizetype FileCount() override { return m_options.files.size(); }
    QString FileFolder(qsizetype index) override;
    QString FileName(qsizetype index) override;
    bool AddFileName() override { return m_options.addFileName; }
    bool AddBlankLine() override { return m_options.addBlankLine; }
    bool DeleteRepeat() override { return m_options.deleteRepeat; }
    const TextEncoding& GetSelectedEncoding() override;
    QString OutputPath() override { return m_options.output; }
    void FileSkipped(const QString& path) override;
    QString PathToRead(const QString& listedPath) override;
    std::optional<OutputPlan> PlannedOutput() override;
    bool MergedLinesWanted() override { return false; }

private:
    Options m_options;
};

} // namespace txtmerge
