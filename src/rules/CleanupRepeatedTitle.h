#pragma once

#include "LineCleanup.h"

#include <QString>

#include <vector>

namespace txtmerge {

class LineList;

// --drop-repeated-title: a chapter's first line is left out when it repeats the chapter's title,
// as downloaders write a chapter: its title, then its text from the title again. The chapter
// begins at a heading (CleanupTitles), or in a book at a file whose first line is none, titled by
// the file's name; its first line is the first that is not blank after that. The two are
// compared as plain rules match (see FoldedLine): width, letter case and spaces do not count.
// In the merge's order, across pieces and files; one thread's.
class CleanupRepeatedTitle
{
public:
    explicit CleanupRepeatedTitle(CleanupTitles& titles) : m_titles(titles) {}

    // A file begins. titleFromName: the title a book gives its chapter when the file's first
    // line is no heading; empty for a text, whose chapters begin at headings only.
    void fileBegins(const QString& titleFromName);
    // The file's next lines: those that repeat their chapter's title are removed from lines, and
    // their places among the lines as given are added to dropped. The first line may go on from
    // the piece before (firstContinues) and the last in the next (lastOpen): a part of a long
    // line is never a title nor its repeat.
    void take(LineList& lines, bool firstContinues, bool lastOpen, std::vector<qsizetype>& dropped);

private:
    CleanupTitles& m_titles;
    bool m_fileStart = false; // no line of the file that is not blank yet
    QString m_titleFromName;  // folded
    QString m_awaited;        // folded: the title whose repeat the next line may be
};

} // namespace txtmerge
