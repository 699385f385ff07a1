#include "MergeRun.h"

#include "Errors.h"
#include "FileNameLine.h"
#include "LineList.h"
#include "MergeSource.h"
#include "RegularFile.h"
#include "RepeatedLineRemoval.h"

#include <new>

namespace {
const QString separatorLine = QStringLiteral("  ");
} // namespace

void MergeFiles(MergeSource& source, LineList& mergedLines, LineList& fileLines)
{
    mergedLines.Clear();
    try {
        const qsizetype count = source.FileCount();
        for (qsizetype index = 0; index < count; ++index) {
            source.Yield();
            const QString name = source.FileName(index);
            const QString path = source.FileFolder(index) + name;
            if (!IsRegularFile(path)) {
                source.FileSkipped(path);
                continue;
            }
            fileLines.Clear();
            fileLines.LoadFromFile(path, source.GetSelectedEncoding());
            if (source.AddFileName())
                mergedLines.Add(FileNameLine(name));
            mergedLines.AddStrings(fileLines);
            if (source.AddBlankLine())
                mergedLines.Add(separatorLine);
        }
        const std::function<void()> yield = [&source] { source.Yield(); };
        if (source.DeleteRepeat())
            DeleteRepeatLines(mergedLines, yield);
        const QString output = source.OutputPath();
        mergedLines.SaveToFile(output, source.GetSelectedEncoding(), yield);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}
