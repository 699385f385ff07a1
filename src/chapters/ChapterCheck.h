#pragma once

#include "ChapterProblem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace txtmerge {

class TextEncoding;

// One file of the list: read at path (the system's bytes); its name (the last part of the path,
// as shown) gives its number when its text does not.
struct ChapterFile
{
    QByteArray path;
    QString name;
};

struct ChapterCheckOptions
{
    const TextEncoding* encoding = nullptr; // null: each file in the encoding detected in it
    int ansiCodePage = 0;                   // wins close calls of the detection; 0: the locale's
    // Asked before each file, from the threads that read them; true gives no problems.
    std::function<bool()> cancelled = {};
};

// The chapter check of a list of files, in the order they would be merged. Each file's number
// comes from its text (see ChapterFileFacts) or else its name (MarksOfName); a file whose text
// or name states no volume takes the one its folder's name states (第二卷/001.txt), else belongs
// to the volume last stated before it, by a name or by a volume heading anywhere in an earlier
// file's text. Then, in that volume:
// - Order: a file numbered lower than the numbered file just before it in the list;
// - Repeated: a number that an earlier file has already (each later file is one problem);
// - Missing: each run of numbers between the volume's smallest and largest that no file has,
//   told at the first file with the number just below the run.
// Files with no number are left out of those, but not of
// - Same: a file whose text, as lines, equals an earlier file's (a hash finds the candidates,
//   a reading side by side confirms them); a file with a line too long to read (a binary file,
//   see DecodedText) is left out of it.
// A file that cannot be read is an Unreadable problem and takes part in nothing else. A file
// listed again (the same device and inode, by the same name or another) is the list's choice,
// not a lost chapter: only its first place takes part.
// A list of fewer than two files has no problem, and is not read.
// Problems come in the list's order of their files: at one file Order, Repeated, Same,
// Unreadable, then Missing (the numbers that should follow it).
class ChapterCheck
{
public:
    static QList<ChapterProblem> run(const QList<ChapterFile>& files,
                                     const ChapterCheckOptions& options = {});
    // Files by their paths as the window lists them, each read in its detected encoding.
    static QList<ChapterProblem> run(const QStringList& paths);
};

} // namespace txtmerge
