#pragma once

#include <QList>
#include <QString>

#include <cstddef>

namespace txtmerge {

class TextEncoding;

// Everything a merge needs, taken at once when it starts: the listed files, the options, the
// encoding and the output. Whatever the user changes afterwards applies to the next merge.
struct MergeJob
{
    struct Input
    {
        QString folder;  // ends in a separator
        QString name;
        QString readPath;  // where the text is read, when not at folder and name ("-")
        QString path() const { return folder + name; }
        QString pathToRead() const { return readPath.isEmpty() ? path() : readPath; }
    };
    QList<Input> files;
    bool addFileName = false;
    bool addBlankLine = false;
    bool deleteRepeat = false;
    const TextEncoding* encoding = nullptr;  // of the inputs and the output
    // Each input is read in the encoding detected in it; encoding is then the output's only.
    bool detectEncodings = false;
    QString outputPath;
    // An open descriptor (standard output) to write to as the lines come, instead of a file at
    // outputPath; -1 for none.
    int outputDescriptor = -1;
    // Bytes of memory the removal of repeated lines may hold before it goes on on the disk;
    // 0 for a share of the memory the system has available (see RemovalBudgetWithin).
    std::size_t removalBudget = 0;
};

} // namespace txtmerge
