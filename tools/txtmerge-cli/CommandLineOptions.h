#pragma once

#include "book/BookStylesheet.h"
#include "encoding/EncodingList.h"
#include "merge/MergeJob.h"
#include "rules/ReplaceRule.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace txtmerge {

// What the command line asks for, each field set by its option (see CommandLineOptionTable).
// Paths are kept as the system gave them in argv, byte for byte: two names that read alike (every
// byte that is no UTF-8 reads as U+FFFD) stay two files.
struct CommandLineOptions
{
    // CheckChapters: --check-chapters, the chapter check of the FILEs instead of a merge;
    // RulesReport: --rules-report, what the rules find, the output written not.
    enum class Request
    {
        Merge,
        CheckChapters,
        RulesReport,
        Help,
        Version
    };
    Request request = Request::Merge;
    QList<QByteArray> files;  // in the order given; "-" is standard input
    QByteArray output;        // "-" is standard output
    // The name -e gave (see CommandLineEncodingName); by default each file read in the encoding
    // detected in it.
    QString encoding = EncodingListTexts()[autoDetectIndex];
    bool addFileName = false;
    bool addBlankLine = false;
    bool deleteRepeat = false;
    bool recursive = false;
    bool skipMissing = false;
    bool quiet = false;  // no warnings
    bool verbose = false;
    std::uint64_t memoryLimit = 0;  // from --memory-limit; 0 for none
    QString conversion;             // --convert, one of ConversionNames(); empty for none
    // A book (EPUB): the output's name ends in .epub (any case), or --epub.
    bool book = false;
    QString title;           // --title; empty: the output's name without .epub
    QString author;          // --author
    QString chapterPattern;  // --chapter-pattern, checked; empty: the default headings
    QByteArray headingRules; // --heading-rules, a file checked, as the system's bytes
    QStringList headingRulesSkipped; // the rules it holds that ICU cannot compile, named
    QStringList headingExclusions;   // --heading-exclude, each checked, in the order given
    QByteArray cover;        // --cover, an image checked, as the system's bytes
    bool madeCover = false;  // --made-cover
    bool vertical = false;   // --vertical
    // --indent, --paragraph-spacing, --line-height, --text-align, --heading-align,
    // --scene-breaks; unset: the book's language's.
    BookLayout layout;
    QByteArray stylesheet;   // --css, a stylesheet checked, as the system's bytes
    QByteArray font;         // --font, as the system's bytes; checked with its face
    unsigned fontFace = 0;   // --font-index
    QString description;     // --description; empty: the blurb of the text's front matter
    QStringList subjects;    // --subject, each time it is given
    // --split volumes, --split-every N: a series of books.
    bool splitVolumes = false;
    unsigned splitEvery = 0;
    // Whether the files that options name (a cover, a font) are read and checked as they are
    // taken: not when the arguments are only looked at to start the program.
    bool checkFiles = true;
    MergeJob::RepeatScope repeatScope = MergeJob::RepeatScope::Book;  // --repeat-scope
    // --cleanup-rules, each file's (or preset's) rules as read, in the order given, and what
    // compiling them all warned of (rules left out).
    std::vector<std::vector<ReplaceRule>> cleanupRules;
    QStringList cleanupWarnings;
    bool dropRepeatedTitle = false;  // --drop-repeated-title

    bool operator==(const CommandLineOptions&) const = default;
};

// Parses the arguments as the system gave them (argv, the program's name first), in the way of
// getopt_long: options and FILEs in any order, "--" ends the options, -oPATH and --output=PATH
// as well as -o PATH, and a long option may be shortened while it stays unambiguous. On a usage
// error, usageError says what is wrong (for "txtmerge-cli: REASON") and the options are not to
// be used.
CommandLineOptions ParseCommandLine(const QList<QByteArray>& arguments, QString& usageError,
                                    bool checkFiles = true);

} // namespace txtmerge
