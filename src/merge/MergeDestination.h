#pragma once

#include <QByteArray>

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
    // The sink of a book of a series (number from 1, asked in turn): a file of its own; for
    // any other destination the first is the output itself, and there is no other.
    virtual PatchableSink* seriesBook(int number) { return number == 1 ? patchable() : nullptr; }
    // Puts the finished output in its place, after the Replacing checkpoint. Throws EWriteError;
    // the previous output then stays.
    virtual void commit(MergeControl& control) = 0;
};

// The files of a series: each book of it replaced at the end, all of them once the last is
// whole, none if the merge fails; made as it begins (EFCreateError when it cannot be).
// Throws EFCreateError when the output cannot be made.
std::unique_ptr<MergeDestination> DestinationFor(const MergeJob& job);

// Where the book number of a series goes: beside the output, its name with " (number)" before
// its extension ("书名.epub" gives "书名 (2).epub"), as the system's bytes.
QByteArray SeriesBookPath(const QByteArray& output, int number);

} // namespace txtmerge
