#pragma once

#include <QByteArray>
#include <QList>

namespace txtmerge {

struct MergeJob;

// The chapter check of a merge's files, as the command line tells it. names are the FILEs as
// given (or as found in a folder), in the job's order; they name the files in what is printed.

// --check-chapters: each problem on a line of standard output, its fields separated by tabs:
//   missing FIRST LAST AFTER_FILE | repeated N FILE1 FILE2 | order N FILE PREVIOUS_N |
//   same FILE1 FILE2
// numbers in Arabic digits, "V.N" in volume V. Each file is read in the encoding detected in
// it. A file that cannot be read is told on standard error as when merging. Returns the exit
// status: 0 without a problem, 3 with one, 1 when a file could not be read.
int PrintChapterProblems(const MergeJob& job, const QList<QByteArray>& names);

// A merge: each problem as a warning on standard error, the files read as the merge reads them.
void WarnOfChapterProblems(const MergeJob& job, const QList<QByteArray>& names);

} // namespace txtmerge
