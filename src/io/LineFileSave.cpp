/*
 * Passes the list's stored text through an encoding writer into a SafeFileWriter; the writer is
 * finished before the commit, after which the file takes no more bytes.
 */
#include "LineFile.h"

#include "text/LineList.h"

#include "base/YieldTimer.h"
#include "SafeFileWriter.h"
#include "StoredTextWriter.h"

namespace txtmerge {

void SaveToFile(const LineList& lines, const QString& fileName, const TextEncoding& encoding,
                const std::function<void()>& yield)
{
    YieldTimer timer(yield);
    SafeFileWriter file(fileName);
    StoredTextWriter writer(file, encoding, lines.mayHoldLoneSurrogates());
    writer.add(lines.storedText(0), lines.storedSize(), &timer);
    writer.finish();
    file.commit();
}

} // namespace txtmerge
