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
        if (source.DeleteRepeat())
            DeleteRepeatLines(mergedLines, [&source] { source.Yield(); });
        const QString output = source.OutputPath();
        mergedLines.SaveToFile(output, source.GetSelectedEncoding());
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}
