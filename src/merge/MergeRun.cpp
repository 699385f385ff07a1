#include "MergeRun.h"
#include "io/LineFile.h"

#include "EarlyOutput.h"
#include "base/Errors.h"
#include "FileNameLine.h"
#include "io/FileReadAhead.h"
#include "text/LineList.h"
#include "MergeSource.h"
#include "base/RegularFile.h"
#include "RepeatedLineRemoval.h"
#include "base/YieldTimer.h"

#include <new>

namespace txtmerge {

namespace {
const QString separatorLine = QStringLiteral("  ");
} // namespace

void MergeFiles(MergeSource& source, LineList& mergedLines, LineList& fileLines)
{
    mergedLines.Clear();
    try {
        const std::function<void()> yield = [&source] { source.Yield(); };
        YieldTimer timer(yield);
        const qsizetype count = source.FileCount();
        const bool listWanted = source.MergedLinesWanted();
        std::optional<EarlyOutput> early;
        bool toStream = false;
        if (const std::optional<MergeSource::OutputPlan> plan = source.PlannedOutput()) {
            early.emplace(*plan, mergedLines, !listWanted);
            toStream = plan->descriptor >= 0;
        }
        auto appendFile = [&](const QString& name, const LineList& lines) {
            if (source.AddFileName())
                mergedLines.Add(FileNameLine(name));
            mergedLines.AddStrings(lines);
            if (source.AddBlankLine())
                mergedLines.Add(separatorLine);
            if (early)
                early->writeNewLines(timer);
        };
        if (listWanted) {
            for (qsizetype index = 0; index < count; ++index) {
                source.Yield();
                const QString name = source.FileName(index);
                const QString path = source.FileFolder(index) + name;
                const QString readPath = source.PathToRead(path);
                if (!IsRegularFile(readPath)) {
                    source.FileSkipped(path);
                    continue;
                }
                fileLines.Clear();
                LoadFromFile(fileLines, readPath, source.GetSelectedEncoding());
                appendFile(name, fileLines);
            }
        } else {
            // The answers do not change during the run: the next file is read while this one
            // is merged, into the other of two lists.
            LineList lists[2];
            FileReadAhead reader;
            struct Entry
            {
                QString name, path, readPath;
                bool regular = false;
            };
            auto startReading = [&](qsizetype index) {
                source.Yield();
                Entry entry;
                entry.name = source.FileName(index);
                entry.path = source.FileFolder(index) + entry.name;
                entry.readPath = source.PathToRead(entry.path);
                entry.regular = IsRegularFile(entry.readPath);
                if (entry.regular)
                    reader.start(entry.readPath, source.GetSelectedEncoding(), lists[index % 2]);
                return entry;
            };
            Entry current = count > 0 ? startReading(0) : Entry();
            for (qsizetype index = 0; index < count; ++index) {
                if (current.regular)
                    reader.collect();
                const Entry next = index + 1 < count ? startReading(index + 1) : Entry();
                if (current.regular)
                    appendFile(current.name, lists[index % 2]);
                else
                    source.FileSkipped(current.path);
                current = next;
            }
        }

        const bool deleteRepeat = source.DeleteRepeat();
        // Lines judged while they were written early need no second look.
        const bool thinned = deleteRepeat && early && early->listThinned();
        const PodBuffer<std::uint8_t>* judged =
            deleteRepeat && early ? early->firstOccurrences() : nullptr;
        if (deleteRepeat && !judged && !thinned) {
            early.reset();  // written without the removal: it cannot be the output
            DeleteRepeatLines(mergedLines, yield);
        }
        const QString output = source.OutputPath();
        const TextEncoding& encoding = source.GetSelectedEncoding();
        const bool fits = early && early->fits(output, encoding, deleteRepeat);
        if (judged && (listWanted || !fits))
            mergedLines.KeepOnly(*judged, &timer);
        if (fits && early->commit(timer))
            return;
        early.reset();
        if (toStream)  // what went out cannot be replaced by a save at the end
            throw StreamWriteError();
        SaveToFile(mergedLines, output, encoding, yield);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

} // namespace txtmerge
