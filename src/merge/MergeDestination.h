#pragma once

#include <memory>

namespace txtmerge {

class ByteSink;
class MergeControl;
class PatchableSink;
struct MergeJob;

// Where a merge's bytes go; DestinationFor chooses one of three:
// - a file replaced at the end: a temporary file beside the target takes its place once it is
//   whole and on the disk (SafeFileWriter);
// - standard output: the bytes are handed on as they come, and there is nothing to replace;
// - a spool handed to standard output: a book, whose zip entries have their sizes written into
//   them afterwards, is made whole in a file of no name, then sent out.
class MergeDestination
{
public:
    virtual ~MergeDestination() = default;
    virtual ByteSink& sink() = 0;
    // Where bytes already written may be rewritten; null for a stream.
    virtual PatchableSink* patchable() = 0;
    // Puts the finished output in its place, after the Replacing checkpoint. Throws EWriteError;
    // the previous output then stays.
    virtual void commit(MergeControl& control) = 0;
};

// Throws EFCreateError when the output cannot be made.
std::unique_ptr<MergeDestination> DestinationFor(const MergeJob& job);

} // namespace txtmerge
