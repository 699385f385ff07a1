#pragma once

namespace txtmerge {

class LineList;
class MergeSource;

// Gathers the listed files into mergedLines, top first: for each file that is a regular file, its
// file-name line (when asked for), its lines read in the chosen encoding through fileLines, and
// the separator line (when asked for). Then removes repeated lines (when asked for) and saves
// mergedLines to the output path in the encoding chosen then. A listed path that is not a regular
// file is skipped. Any failure ends the run with an Exception: EFOpenError, EFCreateError,
// EWriteError, EEncodingError or EOutOfMemory, and then the output file is left as it was.
// When the source plans its output, the output is written while the files are read (see
// EarlyOutput) and takes the target's place at the end only if the plan still holds; a plan
// that names a descriptor is written to it as the files are read, and a change of plan then
// fails the run with EWriteError. A source
// that does not want the merged list afterwards has the next file read while the current one is
// merged (fileLines is not used then).
void MergeFiles(MergeSource& source, LineList& mergedLines, LineList& fileLines);

} // namespace txtmerge
