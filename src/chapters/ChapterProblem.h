#pragma once

#include "ChapterNumber.h"

#include <QString>

namespace txtmerge {

// One thing wrong with a list of chapter files. Files are told by their place in the list.
struct ChapterProblem
{
    enum class Kind
    {
        Order,      // file's number is lower than that of the numbered file before it, other
        Repeated,   // file has the number of the earlier file other, in the same volume
        Same,       // file holds the same text as the earlier file other
        Unreadable, // file could not be read: reason
        Missing,    // no file has the numbers number to last; file has the one just below
    };
    Kind kind = Kind::Order;
    int file = -1;             // the file the problem is told at, in the list's order
    int other = -1;            // Order, Repeated, Same: the other file; -1 otherwise
    ChapterNumber number = {}; // Order, Repeated: file's number; Missing: the first one missing
    ChapterNumber last = {};   // Order: other's number; Missing: the last one missing
    QString reason = {};       // Unreadable: the error's message
};

} // namespace txtmerge
