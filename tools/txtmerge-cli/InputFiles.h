#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace txtmerge {

// The FILEs of a command line turned into the files to merge, each checked before anything is
// written: it must exist, be a regular file and open for reading. "-" stands for standard input
// and is passed on unchecked. Paths are the system's bytes throughout, as given in argv or as
// found in a folder: a name that is not UTF-8 is read like any other.
struct InputFiles
{
    struct Problem
    {
        QByteArray name; // as given, or as found in a folder
        QString reason;  // the system's words
    };
    QList<QByteArray> files;  // the readable ones, in merge order
    QList<Problem> problems;  // the rest, in the same order
};

// A folder is a problem unless recursive; then its .txt and .rtf files that are neither hidden
// nor special come in natural order of their names, followed by its subfolders, each walked the
// same way in natural order (links to folders are not followed inside a walk).
InputFiles CollectInputFiles(const QList<QByteArray>& arguments, bool recursive);

} // namespace txtmerge
