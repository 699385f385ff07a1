#pragma once

#include <QString>

#include <optional>

namespace txtmerge {

class TextEncoding;

// What a merge reads from whoever runs it: the window reads its grid and controls, the command
// line its arguments. Each value is asked for at the moment the merge needs it, so a change the
// user makes while the merge yields applies to the rows still to come and to the save.
class MergeSource
{
public:
    virtual ~MergeSource() = default;

    // Number of listed files; read once, when the merge starts.
    virtual qsizetype FileCount() = 0;
    // The folder (ending in a separator) and the file name of the file at index (from 0).
    // A row that has gone since the merge started gives empty texts.
    virtual QString FileFolder(qsizetype index) = 0;
    virtual QString FileName(qsizetype index) = 0;

    virtual bool AddFileName() = 0;
    virtual bool AddBlankLine() = 0;
    virtual bool DeleteRepeat() = 0;
    // The encoding chosen now; asked for every file read and once more for the save.
    virtual const TextEncoding& GetSelectedEncoding() = 0;
    virtual QString OutputPath() = 0;

    // Lets the caller handle pending events: once before each file, and every few milliseconds
    // during the removal of repeated lines.
    virtual void Yield() {}
    // A listed path that is not a regular file is skipped; the caller may say so.
    virtual void FileSkipped(const QString& /*path*/) {}
    // The path a listed file is read from, asked just before it is read: the command line reads
    // standard input from a copy it made.
    virtual QString PathToRead(const QString& listedPath) { return listedPath; }

    // The output as the caller would choose it now, asked once when the merge starts, so that the
    // output can be written while the files are still being read. The merge still asks for the
    // three choices at its end and keeps what it wrote early only when they are the same; a
    // caller that gives nothing here has its output written at the end.
    struct OutputPlan
    {
        QString path;
        const TextEncoding* encoding = nullptr;
        bool deleteRepeat = false;
        // An open descriptor (standard output, say) to write to as the lines come, instead of the
        // file at path; the caller keeps it open. Nothing written there can be taken back, so a
        // caller that plans one keeps its plan to the end of the run.
        int descriptor = -1;
    };
    virtual std::optional<OutputPlan> PlannedOutput() { return std::nullopt; }
    // Whether the caller looks at the merged list after the run. A caller that does not, and
    // whose answers never change during a run, lets the merge drop lines from the list once they
    // are written.
    virtual bool MergedLinesWanted() { return true; }

protected:
    // The plan made of the current answers to OutputPath, GetSelectedEncoding and DeleteRepeat;
    // nothing when one of them fails.
    std::optional<OutputPlan> PlanFromCurrentChoices();
};

} // namespace txtmerge
