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
        QString path() const { return folder + name; }
    };
    QList<Input> files;
    bool addFileName = false;
    bool addBlankLine = false;
    bool deleteRepeat = false;
    const TextEncoding* encoding = nullptr;  // of the inputs and the output
    QString outputPath;
    // Bytes of memory the removal of repeated lines may hold before it goes on on the disk;
    // 0 for a share of the memory the system has available (see RemovalBudgetWithin).
    std::size_t removalBudget = 0;
};

} // namespace txtmerge
