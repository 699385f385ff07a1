#pragma once

#include "MergeJob.h"

namespace txtmerge {

class LineList;

// What a merge makes of the lines it reads, file after file: a text file (TextOutput) or a book
// (BookOutput). The merge hands each file's lines over in pieces, in order, between
// fileBegins() and fileEnds(), and calls finish() once every file is through; each throws what
// the writing throws, and MergeCancelled where the merge may stop. An output that may take long
// lines in parts says so (takesLinesInParts); the merge then hands a line longer than a piece in
// parts, the last line of one piece going on with the first of the next.
class MergeOutput
{
public:
    virtual ~MergeOutput() = default;
    virtual void fileBegins(const MergeJob::Input& input) = 0;
    // lastLineOpen: the last line goes on in the next piece, whose first line continues it.
    virtual void take(const LineList& lines, bool lastLineOpen) = 0;
    virtual bool takesLinesInParts() const { return false; }
    virtual void fileEnds() = 0;
    virtual void finish() = 0;
    // The characters written so far that the output's encoding cannot hold (as its substitute).
    virtual std::uint64_t unencodableCharacters() const { return 0; }
    // Whether lines of the files begun so far may yet be written by finish(): a removal that
    // went on on the disk writes its first occurrences only then.
    virtual bool writesLater() const { return false; }
    // Of the file begun n-th (from 0), the characters that finish() wrote as the substitute.
    virtual std::uint64_t unencodableCharactersLater(std::size_t) const { return 0; }
};

} // namespace txtmerge
