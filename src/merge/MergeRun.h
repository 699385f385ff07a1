#pragma once

#include <cstdint>

namespace txtmerge {

class MergeControl;
struct MergeJob;

// Runs the job on the calling thread. For each listed file that is a regular file, top first:
// its file-name line (when asked for), its lines read in the job's encoding, and the separator
// line (when asked for); each file's text is read in the job's encoding or, when the job
// detects encodings, in the one detected in it; repeated lines are removed (when asked for), the first occurrence of
// each staying; everything is written in the job's encoding. The files are read and decoded a
// few pieces ahead on a helper thread, and the output is written as the pieces come, into a
// temporary file beside the target that takes the target's place only once it is complete and
// on the disk. Memory stays bounded whatever the size of the inputs; the removal goes on on the
// disk when the distinct lines outgrow the job's memory limit.
// A listed path that is not a regular file is skipped (control.fileSkipped is told). Any
// failure ends the run with an Exception (EFOpenError, EFCreateError, EWriteError,
// EEncodingError, EOutOfMemory), a cancel with MergeCancelled; either way the output file and
// the folder are left as they were. When the output cannot be created the inputs are still
// opened first, so that an input that cannot be read is the failure reported.
void MergeFiles(const MergeJob& job, MergeControl& control);

} // namespace txtmerge
