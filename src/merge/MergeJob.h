#pragma once

#include "base/NativePath.h"
#include "book/BookStylesheet.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace txtmerge {

class CleanupRules;
class TextEncoding;

// Everything a merge needs, taken at once when it starts: the listed files, the options, the
// encoding and the output. Whatever the user changes afterwards applies to the next merge.
struct MergeJob
{
    struct Input
    {
        QString folder;  // ends in a separator
        QString name;    // as shown and written in the file-name line
        QString readPath = {};  // where the text is read, when not at folder and name ("-")
        // The file's path as the system's bytes, when the texts above do not turn back into
        // them (a name that is not UTF-8); empty when they do.
        QByteArray nativePath = {};
        QString path() const { return folder + name; }
        QByteArray pathToRead() const
        {
            if (!readPath.isEmpty())
                return NativePath(readPath);
            return nativePath.isEmpty() ? NativePath(path()) : nativePath;
        }
    };
    QList<Input> files;
    bool addFileName = false;
    bool addBlankLine = false;
    bool deleteRepeat = false;
    const TextEncoding* encoding = nullptr;  // of the inputs and the output
    // Each input is read in the encoding detected in it; encoding is then the output's only.
    bool detectEncodings = false;
    QString outputPath;
    // The output's path as the system's bytes when outputPath does not turn back into them (a
    // folder whose name is not UTF-8); empty when it does.
    QByteArray outputNativePath;
    QByteArray outputToWrite() const
    {
        return outputNativePath.isEmpty() ? NativePath(outputPath) : outputNativePath;
    }
    // An open descriptor (standard output) to write to as the lines come, instead of a file at
    // outputPath; -1 for none.
    int outputDescriptor = -1;
    // Bytes of memory the whole process may hold at its peak (see MemoryPlan); 0 for none.
    std::uint64_t memoryLimit = 0;
    // Bytes the removal of repeated lines may hold before it goes on on the disk, whatever the
    // plan would give it; 0 to leave it to the plan.
    std::uint64_t removalBudget = 0;
    // Shards the removal judges side by side, whatever the plan would give it (see MemoryPlan);
    // 0 to leave it to the plan.
    unsigned removalShards = 0;

    // A book (EPUB) instead of a text file: one chapter per file, the lines as paragraphs, the
    // headings in a table of contents (see BookOutput). The file-name and separator lines do not
    // apply; the removal of repeated lines works on the paragraphs.
    bool book = false;
    QString bookTitle;   // empty: the output's name without its extension
    QString bookAuthor;  // none when empty
    // The cover image (the system's bytes); empty: a cover.jpg or cover.png beside the first
    // file, else one made from the title and the author.
    QByteArray bookCover;
    // The cover made from the title and the author whatever lies beside the first file; for no
    // bookCover.
    bool bookCoverMade = false;
    bool bookVertical = false;  // lines top to bottom, pages turned to the left
    // The layout chosen for the book (indent, spacing, lines, alignment, scene breaks); what is
    // not chosen is its language's.
    BookLayout bookLayout;
    // A stylesheet of the user's (the system's bytes), added after the book's own; none when
    // empty.
    QByteArray bookStylesheet;
    // A font (the system's bytes) embedded in the book, cut to the characters it uses, and its
    // face in a collection; none when empty.
    QByteArray bookFont;
    unsigned bookFontFace = 0;
    // What the book's package says of it: a description (else the blurb of its front matter)
    // and subjects; none when empty.
    QString bookDescription;
    QStringList bookSubjects;
    // A series: one book a volume (the volume headings of the heading rules), or one every
    // bookSplitChapters chapters, each a complete book of the series (its title with its number,
    // its own contents and cover), written in turn as "NAME (1).epub", "NAME (2).epub" … beside
    // the output's name, which itself is not written. The removal of repeated paragraphs runs
    // over the whole series. Not for a stream (outputDescriptor).
    enum class Split { None, Volumes, Chapters };
    Split bookSplit = Split::None;
    unsigned bookSplitChapters = 0;
    // Where a book's removal of repeated paragraphs looks for an earlier one: the whole book, or
    // only the chapter (from a volume or chapter heading, or the start of a file, to the next; a
    // section is within its chapter). A text's removal always takes the whole merge.
    enum class RepeatScope { Book, Chapter };
    RepeatScope repeatScope = RepeatScope::Book;
    // An OpenCC conversion between Simplified and Traditional Chinese (one of ConversionNames(),
    // see ScriptConversion) of every line, file-name line and title; empty for none.
    QString conversion;
    // The book's heading rules (see HeadingRuleSet): one ICU regular expression, or a rules file
    // in legado's format (the system's bytes), or when both are empty the shipped rules.
    QString chapterPattern;
    QByteArray headingRules;
    // Or the text of such a file itself, for rules that are no file of the user's: the window's,
    // as its rules dialog keeps them. For no chapterPattern and no headingRules.
    QByteArray headingRulesText;
    // Lines that no heading rule makes headings, each an ICU regular expression.
    QStringList headingExclusions;
    // The cleanup rules (see CleanupRules and PieceCleanup): every line of the inputs cleaned
    // before anything else sees it, in a text and a book alike; null for none.
    std::shared_ptr<const CleanupRules> cleanupRules;
    // A chapter's first line left out when it repeats the chapter's title (CleanupRepeatedTitle).
    bool dropRepeatedTitle = false;
};

} // namespace txtmerge
