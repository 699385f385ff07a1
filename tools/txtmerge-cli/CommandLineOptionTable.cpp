/*
 * Holds the table of the command line's options and the functions its entries point to. An option
 * works in two steps: its take checks the value and stores it in CommandLineOptions, or returns a
 * usage error, and its land later copies what was stored into the MergeJob. The lands belong after
 * the last take, since some carry what several options set together, such as the layout or the
 * font with its face. Options that exclude each other look at each other's field in both takers,
 * so the clash is found in either order. The word lists serve the completion, the help and often
 * the check of the value too.
 */
#include "CommandLineOption.h"

#include "CommandLineEncoding.h"
#include "CommandLineOptions.h"

#include "base/MemoryBudget.h"
#include "book/BookCover.h"
#include "conversion/ScriptConversion.h"
#include "encoding/CodePageEncodings.h"
#include "merge/MergeJob.h"
#include "rules/CleanupRules.h"
#include "rules/HeadingRuleSet.h"
#include "rules/HeadingRulesFile.h"
#include "rules/ReplaceRuleFile.h"
#include "text/FileNameText.h"

#include <cmath>

namespace txtmerge {

namespace {

using Completion = CommandLineOption::Completion;
using Request = CommandLineOptions::Request;

// The field is a template argument, so each use is a plain function without state whose address
// fits the take pointer. The value is ignored, and the empty text returned means no error.
template <auto field>
QString setFlag(CommandLineOptions& options, const char*)
{
    options.*field = true;
    return {};
}

// Stores the text unchecked. An option given twice keeps the later text, because the assignment
// replaces the earlier one.
template <auto field>
QString setText(CommandLineOptions& options, const char* value)
{
    options.*field = QString::fromUtf8(value);
    return {};
}

// The options hold one request, so each call overwrites the one before: after --check-chapters and
// then --rules-report, the report is what is stored.
template <Request request>
QString setRequest(CommandLineOptions& options, const char*)
{
    options.request = request;
    return {};
}

// A field of the options that the merge job holds as it is.
template <auto from, auto to>
void carry(const CommandLineOptions& options, MergeJob& job)
{
    // Copies rather than moves, as options is const; several entries may therefore carry the same
    // field, as those of the layout do.
    job.*to = options.*from;
}

// Keeps the name as CommandLineEncodingName spells it, not as it was typed, because SetJobEncoding
// looks the stored name up later. An empty result is the sign of an unknown name, and the options
// are then left as they were.
QString takeEncoding(CommandLineOptions& options, const char* value)
{
    const QString name = CommandLineEncodingName(QString::fromUtf8(value));
    if (name.isEmpty())
        return QStringLiteral("unknown encoding '%1'").arg(ShownValue(value));
    options.encoding = name;
    return {};
}

QString takeMemoryLimit(CommandLineOptions& options, const char* value)
{
    // An empty optional is a value that could not be read; the parsed number, not the text, is
    // what the job gets.
    const std::optional<std::uint64_t> limit = ParseMemorySize(QString::fromUtf8(value));
    if (!limit)
        return QStringLiteral("not a memory size: '%1'").arg(ShownValue(value));
    options.memoryLimit = *limit;
    return {};
}

QString takeConversion(CommandLineOptions& options, const char* value)
{
    // The comparison heeds letter case, unlike that of the encoding names, and the message lists
    // the names that would have been taken.
    if (!ConversionNames().contains(QString::fromUtf8(value)))
        return QStringLiteral("unknown conversion '%1'; one of: %2")
            .arg(ShownValue(value), ConversionNames().join(u' '));
    options.conversion = QString::fromUtf8(value);
    return {};
}

QString takeChapterPattern(CommandLineOptions& options, const char* value)
{
    QString error;
    // The rule set is built only to find out whether the pattern compiles and is then dropped.
    // What the options keep is the pattern's text, which the job carries.
    if (!HeadingRuleSet::ofPattern(QString::fromUtf8(value), error))
        return QStringLiteral("invalid chapter pattern '%1': %2").arg(ShownValue(value), error);
    // takeHeadingRules makes the same test the other way round, so the pair is refused whichever
    // option comes first.
    if (!options.headingRules.isEmpty())
        return QStringLiteral("--chapter-pattern and --heading-rules: give one of them");
    options.chapterPattern = QString::fromUtf8(value);
    return {};
}

// A rules file is read and checked here, so that a broken one is a usage error that names it;
// the merge reads it again.
QString takeHeadingRules(CommandLineOptions& options, const char* value)
{
    QString error;
    QStringList skipped;
    // The path goes on as the bytes of argv, not as decoded text, since a file name need not be
    // valid UTF-8. The same holds for the other options here that keep a path as a QByteArray.
    if (!ReadHeadingRulesFile(QByteArray(value), error, skipped))
        return QStringLiteral("--heading-rules: ") + error;
    if (!options.chapterPattern.isEmpty())
        return QStringLiteral("--chapter-pattern and --heading-rules: give one of them");
    options.headingRules = QByteArray(value);
    // Set only once the file is accepted, and replaced together with the path, so the list belongs
    // to the file that is stored.
    options.headingRulesSkipped = skipped;
    return {};
}

QString takeHeadingExclusion(CommandLineOptions& options, const char* value)
{
    QString error;
    // An empty regular expression compiles and is found in every line, so the compile check below
    // would let it through. It is refused here with a message of its own.
    if (!*value)
        return QStringLiteral("--heading-exclude: an empty pattern would leave no heading");
    if (!RulePattern::compile(QString::fromUtf8(value), error))
        return QStringLiteral("invalid heading exclusion '%1': %2").arg(ShownValue(value), error);
    // Added to the earlier ones, so each --heading-exclude counts. Every pattern has been compiled
    // on its own before it gets here, and one that fails leaves the list unchanged.
    options.headingExclusions << QString::fromUtf8(value);
    return {};
}

QString takeCover(CommandLineOptions& options, const char* value)
{
    QString error;
    // The image is read only to check it, and its result is dropped; the options keep the path.
    // With checkFiles off, the short circuit skips the reading altogether, so the path is stored
    // whether or not the file can be read.
    if (options.checkFiles &&
        !ReadCoverImage(QByteArray(value), error, FileOrigin::Named, coverScalingBytes, false))
        return QStringLiteral("--cover takes a JPEG or PNG image: '%1': %2")
            .arg(ShownValue(value), error);
    // The other half of this test is in the entry of --made-cover, which looks at options.cover.
    if (options.madeCover)
        return QStringLiteral("--cover and --made-cover: give one of them");
    options.cover = QByteArray(value);
    return {};
}

// A number of the layout, as C writes it (a point, never a comma), within its bounds.
template <auto field, int least, int most>
QString takeMeasure(CommandLineOptions& options, const char* value)
{
    // The conversion follows the C locale whatever the user's is: "2.5" is read as a number, while
    // "2,5" and "2em" leave ok false.
    bool ok = false;
    const double number = QByteArray(value).toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < least || number > most)
        return QStringLiteral("not a number from %1 to %2: '%3'")
            .arg(least)
            .arg(most)
            .arg(ShownValue(value));
    // Sets one member of the shared layout and leaves the others, so --indent and --line-height
    // add up in any order.
    options.layout.*field = number;
    return {};
}

// The one list of alignment words: takeAlignment looks values up in it, and alignmentWords gives
// it to the completion, the help and the error message. A word added here reaches them all, in
// this order.
const std::pair<const char*, TextAlign> alignments[] = {
    {"justify", TextAlign::Justify},
    {"left", TextAlign::Left},
    {"center", TextAlign::Center},
    {"right", TextAlign::Right},
};

QStringList alignmentWords()
{
    QStringList words;
    for (const auto& [word, align] : alignments)
        words << QString::fromLatin1(word);
    return words;
}

// One function for --text-align and --heading-align, which differ only in the field they set;
// headings chooses the field.
template <bool headings>
QString takeAlignment(CommandLineOptions& options, const char* value)
{
    for (const auto& [word, align] : alignments) {
        // The whole word must match, letter case included, so "Left" goes on to the error below.
        if (qstrcmp(value, word) == 0) {
            if (headings)
                options.layout.headingAlign = align;
            else
                options.layout.textAlign = align;
            return {};
        }
    }
    return QStringLiteral("unknown alignment '%1'; one of: %2")
        .arg(ShownValue(value), alignmentWords().join(u' '));
}

QString takeStylesheet(CommandLineOptions& options, const char* value)
{
    QString error;
    // As with the cover, the file is read only to check it, and only when checkFiles is set; the
    // path is what is stored, and the job gets the path.
    if (options.checkFiles && !ReadStylesheet(QByteArray(value), error))
        return QStringLiteral("--css takes a stylesheet: '%1': %2").arg(ShownValue(value), error);
    options.stylesheet = QByteArray(value);
    return {};
}

// The values of --repeat-scope, in the order of MergeJob::RepeatScope.
QStringList repeatScopes()
{
    return {QStringLiteral("book"), QStringLiteral("chapter")};
}

QString takeRepeatScope(CommandLineOptions& options, const char* value)
{
    // The position in the list is the enum's value: "book" gives 0 and "chapter" 1, which the cast
    // below turns into a RepeatScope. A word put in at another place than its enumerator's would
    // choose the wrong scope. A word not in the list gives -1.
    const qsizetype scope = repeatScopes().indexOf(QString::fromUtf8(value));
    if (scope < 0)
        return QStringLiteral("unknown repeat scope '%1'; one of: %2")
            .arg(ShownValue(value), repeatScopes().join(u' '));
    options.repeatScope = MergeJob::RepeatScope(scope);
    return {};
}

// A rules file is read and its rules compiled with those before it when it is given, so that a
// malformed one is a usage error that names it and the place.
QString takeCleanupRules(CommandLineOptions& options, const char* value)
{
    QString error;
    std::optional<std::vector<ReplaceRule>> rules = ReadReplaceRules(QByteArray(value), error);
    if (!rules)
        return QStringLiteral("invalid cleanup rules: ") + error;
    // Works on a copy, so that a file that fails to compile leaves the rules and warnings stored
    // so far untouched.
    std::vector<std::vector<ReplaceRule>> sets = options.cleanupRules;
    sets.push_back(std::move(*rules));
    QStringList warnings;
    // All sets are compiled together, in the order given, not the new one alone. With a first file
    // A and now B, this compiles A and B; the result is dropped, as landCleanupRules compiles the
    // stored sets for the job.
    if (!CleanupRules::compile(sets, error, warnings))
        return QStringLiteral("invalid cleanup rules: ") + error;
    options.cleanupRules = std::move(sets);
    // Replaced, not appended to: the compilation covered the earlier sets too, so appending would
    // repeat their warnings.
    options.cleanupWarnings = warnings;
    return {};
}

void landCleanupRules(const CommandLineOptions& options, MergeJob& job)
{
    // Without the option the job's cleanupRules is left as it was, rather than set to the outcome
    // of compiling nothing.
    if (options.cleanupRules.empty())
        return;
    QString error;
    QStringList warnings;
    // The error and the warnings are not looked at here: takeCleanupRules has compiled these same
    // sets without an error and kept the warnings in the options.
    job.cleanupRules = CleanupRules::compile(options.cleanupRules, error, warnings);
}

// Has the form that words and listed point to: no parameters, and a QStringList returned by value.
QStringList conversionNames()
{
    return ConversionNames();
}

// Suggestions for the completion only. takeMemoryLimit does not consult this list, so other sizes
// can be given.
QStringList memorySizes()
{
    return {QStringLiteral("512M"), QStringLiteral("1G"), QStringLiteral("2G"),
            QStringLiteral("4G")};
}

using O = CommandLineOptions;
using J = MergeJob;

// Designated initializers must name the members in the order CommandLineOption declares them, and
// a member left out keeps its default: no letter, no value, not bookOnly, no land. The takes and
// lands written in place are lambdas without captures, as only those convert to function pointers.
// The order of the entries is the order of --help.
constexpr CommandLineOption table[] = {
    {.name = "output",
     .letter = 'o',
     .valueName = "PATH",
     .completion = Completion::Files,
     .help = "The output file; replaced if it exists.\u00A0- is standard output.",
     .take =
         [](O& options, const char* value) {
             options.output = value;
             return QString();
         }},
    {.name = "encoding",
     .letter = 'e',
     .valueName = "NAME",
     .completion = Completion::Words,
     .words = CommandLineEncodingWords,
     .help = "Encoding of the inputs and the output: auto (each input read in the encoding "
             "detected in it, the output in UTF-8; the default), ANSI, Unicode, "
             "Unicode\u00A0big\u00A0endian, ASCII, UTF-8, UTF-7, or a code page: %1; in any "
             "letter case. Bytes that do not decode are told for each file (not with -q).",
     .listed = CodePageNames,
     .take = takeEncoding,
     .land = [](const O& options, J& job) { SetJobEncoding(options.encoding, job); }},
    {.name = "add-file-name",
     .help = "Put a file-name line before each file.",
     .take = setFlag<&O::addFileName>,
     .land = carry<&O::addFileName, &J::addFileName>},
    {.name = "add-blank-line",
     .help = "Put a separator line after each file.",
     .take = setFlag<&O::addBlankLine>,
     .land = carry<&O::addBlankLine, &J::addBlankLine>},
    {.name = "delete-repeat",
     .help = "Remove repeated lines.",
     .take = setFlag<&O::deleteRepeat>,
     .land = carry<&O::deleteRepeat, &J::deleteRepeat>},
    {.name = "repeat-scope",
     .valueName = "SCOPE",
     .completion = Completion::Words,
     .words = repeatScopes,
     .bookOnly = true,
     .help = "Where --delete-repeat looks for an earlier equal paragraph in a book: book (the "
             "whole book; the default) or chapter (since the last volume or chapter heading, or "
             "the start of the file). A paragraph of at most 8 characters, blanks aside, is never "
             "removed from a book.",
     .take = takeRepeatScope,
     .land = carry<&O::repeatScope, &J::repeatScope>},
    {.name = "recursive",
     .letter = 'r',
     .help = "Take the .txt and .rtf files of a FILE that is a folder, in natural order of their "
             "names, then its subfolders in the same way.",
     .take = setFlag<&O::recursive>},
    {.name = "skip-missing",
     .help = "Warn about a FILE that cannot be read and merge the rest.",
     .take = setFlag<&O::skipMissing>},
    {.name = "quiet", .letter = 'q', .help = "Print no warnings.", .take = setFlag<&O::quiet>},
    {.name = "verbose",
     .help = "Tell, for each file as it is merged, the encoding it is read in and how many of "
             "its bytes did not decode.",
     .take = setFlag<&O::verbose>},
    {.name = "convert",
     .valueName = "NAME",
     .completion = Completion::Words,
     .words = conversionNames,
     .help = "Convert Simplified and Traditional Chinese into each other with OpenCC's "
             "conversion NAME, phrase by phrase: %1 (s Simplified, t Traditional, tw Taiwan, twp "
             "Taiwan with its words, hk Hong Kong, jp Japanese forms).",
     .listed = conversionNames,
     .take = takeConversion,
     .land = carry<&O::conversion, &J::conversion>},
    {.name = "cleanup-rules",
     .valueName = "FILE",
     .completion = Completion::Files,
     .help = "Clean every line with the replace rules of FILE (legado's JSON) before anything "
             "else sees it: a line a rule leaves blank goes, with its break. Matching ignores "
             "the width of letters and digits, and a plain rule also letter case and spaces. "
             "FILE may be a preset: %1; ./NAME is always a file. May be given more than once.",
     .listed = CleanupPresetNames,
     .take = takeCleanupRules,
     .land = landCleanupRules},
    {.name = "drop-repeated-title",
     .help = "Leave out a chapter's first line when it repeats the chapter's title (width, "
             "letter case and spaces aside).",
     .take = setFlag<&O::dropRepeatedTitle>,
     .land = carry<&O::dropRepeatedTitle, &J::dropRepeatedTitle>},
    {.name = "memory-limit",
     .valueName = "SIZE",
     .completion = Completion::Words,
     .words = memorySizes,
     .help = "Memory the whole run may use at its peak (32M or more keeps it within 8 MiB of "
             "SIZE, 48M or more for a book); with --delete-repeat, what does not fit goes on on "
             "the disk beside the output. Bytes, or with K, M or G (powers of 1024). Default: no "
             "limit; the removal takes three quarters of the memory available.",
     .take = takeMemoryLimit,
     .land = carry<&O::memoryLimit, &J::memoryLimit>},
    {.name = "epub",
     .help = "Write a book (EPUB 3) whatever the output's name; an output whose name ends in "
             ".epub is one anyway. With -o\u00A0- the book goes to standard output, made whole "
             "in a file of no name in $TMPDIR (else /var/tmp) first.",
     .take = setFlag<&O::book>,
     .land = carry<&O::book, &J::book>},
    {.name = "title",
     .valueName = "TEXT",
     .bookOnly = true,
     .help = "The book's title. Default: the output's name without .epub.",
     .take = setText<&O::title>,
     .land = carry<&O::title, &J::bookTitle>},
    {.name = "author",
     .valueName = "TEXT",
     .bookOnly = true,
     .help = "The book's author.",
     .take = setText<&O::author>,
     .land = carry<&O::author, &J::bookAuthor>},
    {.name = "description",
     .valueName = "TEXT",
     .bookOnly = true,
     .help = "What the book is about, for readers' libraries (dc:description). Default: the "
             "blurb before the first heading (简介, 内容简介, 文案, 作品简介), if any.",
     .take = setText<&O::description>,
     .land = carry<&O::description, &J::bookDescription>},
    {.name = "subject",
     .valueName = "TEXT",
     .bookOnly = true,
     .help = "A subject of the book (dc:subject), such as its genre; may be given again for "
             "more.",
     .take = [](O& options, const char* value) {
         // Refused because an empty subject would otherwise become an entry of the list. Each use
         // appends, so the subjects keep the order in which they were given.
         if (!*value)
             return QStringLiteral("--subject takes a text");
         options.subjects << QString::fromUtf8(value);
         return QString();
     },
     .land = carry<&O::subjects, &J::bookSubjects>},
    {.name = "cover",
     .valueName = "IMAGE",
     .completion = Completion::Files,
     .bookOnly = true,
     .help = "The book's cover, a JPEG or PNG image. Default: a cover.jpg or cover.png beside "
             "the first FILE, else one made from the title and the author.",
     .take = takeCover,
     .land = carry<&O::cover, &J::bookCover>},
    {.name = "made-cover",
     .bookOnly = true,
     .help = "Make the cover from the title and the author, even where a cover.jpg or cover.png "
             "lies beside the first FILE.",
     .take = [](O& options, const char*) {
         // The counterpart of the test in takeCover: --cover followed by --made-cover is caught
         // here, the reverse order there.
         if (!options.cover.isEmpty())
             return QStringLiteral("--cover and --made-cover: give one of them");
         options.madeCover = true;
         return QString();
     },
     .land = carry<&O::madeCover, &J::bookCoverMade>},
    {.name = "vertical",
     .bookOnly = true,
     .help = "Lay the book out vertically, right to left, as Traditional Chinese and Japanese "
             "books are.",
     .take = setFlag<&O::vertical>,
     .land = carry<&O::vertical, &J::bookVertical>},
    {.name = "indent",
     .valueName = "EM",
     .bookOnly = true,
     .help = "Indent the first line of each paragraph by EM (0 to 10, in the font's size). "
             "Default: 2 for Chinese and Japanese, else 0.",
     .take = takeMeasure<&BookLayout::firstLineIndent, 0, 10>,
     .land = carry<&O::layout, &J::bookLayout>},
    {.name = "paragraph-spacing",
     .valueName = "EM",
     .bookOnly = true,
     .help = "Leave EM (0 to 5) below each paragraph. Default: 0 for Chinese and Japanese, else "
             "0.6.",
     .take = takeMeasure<&BookLayout::paragraphSpacing, 0, 5>,
     .land = carry<&O::layout, &J::bookLayout>},
    {.name = "line-height",
     .valueName = "TIMES",
     .bookOnly = true,
     .help = "The height of a line, in times the font's size (1 to 4). Default: 1.6.",
     .take = takeMeasure<&BookLayout::lineHeight, 1, 4>,
     .land = carry<&O::layout, &J::bookLayout>},
    {.name = "text-align",
     .valueName = "WORD",
     .completion = Completion::Words,
     .words = alignmentWords,
     .bookOnly = true,
     .help = "How the lines of a paragraph line up: %1. Default: justify for Chinese and "
             "Japanese, else left (in a vertical book, left is the top).",
     .listed = alignmentWords,
     .take = takeAlignment<false>,
     .land = carry<&O::layout, &J::bookLayout>},
    {.name = "heading-align",
     .valueName = "WORD",
     .completion = Completion::Words,
     .words = alignmentWords,
     .bookOnly = true,
     .help = "How the headings line up: %1. Default: center.",
     .listed = alignmentWords,
     .take = takeAlignment<true>,
     .land = carry<&O::layout, &J::bookLayout>},
    {.name = "scene-breaks",
     .bookOnly = true,
     .help = "Keep blank lines between two paragraphs as a scene break, a blank line's room "
             "(several in a row are one). Default: blank lines are dropped.",
     .take = [](O& options, const char*) {
         // Written out because setFlag takes a pointer to a member of CommandLineOptions itself,
         // and this flag lies one level deeper, in the layout. The land then carries the whole
         // layout, as for the other layout options.
         options.layout.sceneBreaks = true;
         return QString();
     },
     .land = carry<&O::layout, &J::bookLayout>},
    {.name = "css",
     .valueName = "FILE",
     .completion = Completion::Files,
     .bookOnly = true,
     .help = "Add the stylesheet FILE (UTF-8 CSS, at most 1 MiB) after the book's own, so that "
             "its rules win. What it links to is not put in the book.",
     .take = takeStylesheet,
     .land = carry<&O::stylesheet, &J::bookStylesheet>},
    {.name = "split",
     .valueName = "WORD",
     .completion = Completion::Words,
     .words = [] { return QStringList{QStringLiteral("volumes")}; },
     .bookOnly = true,
     .help = "volumes: make a series, a book for each volume (第N卷 and the like), each complete "
             "and numbered, as \"NAME (1).epub\", \"NAME (2).epub\" … beside the output NAME.epub, "
             "which is not written. Repeated paragraphs (--delete-repeat) are removed across the "
             "whole series.",
     .take = [](O& options, const char* value) {
         // With a single word to choose from, the value is only checked; what is stored is a flag.
         if (qstrcmp(value, "volumes") != 0)
             return QStringLiteral("unknown split '%1'; one of: volumes").arg(ShownValue(value));
         options.splitVolumes = true;
         return QString();
     },
     .land = [](const O& options, J& job) {
         // --split and --split-every both write bookSplit, so each does it only when its own
         // option was given. An unconditional write by one could undo what the other had set.
         if (options.splitVolumes)
             job.bookSplit = MergeJob::Split::Volumes;
     }},
    {.name = "split-every",
     .valueName = "N",
     .bookOnly = true,
     .help = "Make a series of books of N chapters each (a volume heading at a book's end opens "
             "the next), named as --split names them.",
     .take = [](O& options, const char* value) {
         bool ok = false;
         const uint chapters = QByteArray(value).toUInt(&ok);
         // toUInt leaves ok false for "-1", "2.5" and a number too large for a uint. Zero converts
         // well but is refused, as a book of no chapters makes no sense and the land below reads 0
         // as the option not being given.
         if (!ok || chapters == 0 || chapters > 1'000'000)
             return QStringLiteral("not a number of chapters from 1 to 1000000: '%1'")
                 .arg(ShownValue(value));
         options.splitEvery = chapters;
         return QString();
     },
     .land = [](const O& options, J& job) {
         // Both fields go together: the kind of split says that chapters are counted, and
         // bookSplitChapters how many make a book.
         if (options.splitEvery) {
             job.bookSplit = MergeJob::Split::Chapters;
             job.bookSplitChapters = options.splitEvery;
         }
     }},
    {.name = "font",
     .valueName = "FILE",
     .completion = Completion::Files,
     .bookOnly = true,
     .help = "Set the text in the font FILE (TrueType or OpenType, or a collection of them: see "
             "--font-index), embedded in the book cut down to the characters it uses, as readers "
             "show a CJK book in their own font otherwise.",
     .take = [](O& options, const char* value) {
         // The path is stored as it is; unlike those of --cover and --css, the file is not opened
         // at this point.
         options.font = QByteArray(value);
         return QString();
     },
     .land = [](const O& options, J& job) {
         // Carries the face as well, which is why --font-index has no land of its own. The two
         // options can be given in either order, as both have been taken by the time this runs.
         job.bookFont = options.font;
         job.bookFontFace = options.fontFace;
     }},
    {.name = "font-index",
     .valueName = "N",
     .bookOnly = true,
     .help = "The face of a font collection (.ttc) that --font takes, from 0. Default: 0.",
     .take = [](O& options, const char* value) {
         bool ok = false;
         const uint face = QByteArray(value).toUInt(&ok);
         // ok has to be tested apart from the number: a failed conversion gives 0, which is also a
         // valid face, the first of the collection. The highest face taken is 9999.
         if (!ok || face > 9999)
             return QStringLiteral("not a face's number: '%1'").arg(ShownValue(value));
         options.fontFace = face;
         return QString();
     }},
    {.name = "chapter-pattern",
     .valueName = "REGEX",
     .bookOnly = true,
     .help = "One ICU regular expression for the book's headings (lines of at most 64 "
             "characters, their blanks trimmed), in place of the heading rules.",
     .take = takeChapterPattern,
     .land = carry<&O::chapterPattern, &J::chapterPattern>},
    {.name = "heading-rules",
     .valueName = "FILE",
     .completion = Completion::Files,
     .bookOnly = true,
     .help = "The book's heading rules: a TOC rule file as legado shares them (JSON). Of its "
             "enabled rules the one that finds the most headings in the book's first 512,000 "
             "characters is used. Default: the program's own rules (第N章 and 第N卷, Chapter N, "
             "1、 and 一、 titles, bracketed and starred titles, a number alone, 正文 titles).",
     .take = takeHeadingRules,
     .land = carry<&O::headingRules, &J::headingRules>},
    {.name = "heading-exclude",
     .valueName = "REGEX",
     .bookOnly = true,
     .help = "A line this ICU regular expression finds is no heading, whatever rule finds it. "
             "May be given more than once.",
     .take = takeHeadingExclusion,
     .land = carry<&O::headingExclusions, &J::headingExclusions>},
    {.name = "check-chapters",
     .help = "Merge nothing: check the FILEs' chapters, each read in the encoding detected in "
             "it, and print each problem on a line, tab-separated: missing FIRST LAST "
             "AFTER_FILE, repeated N FILE1 FILE2, order N FILE PREVIOUS_N, same FILE1 FILE2 (V.N "
             "in volume V). A merge warns of the same problems (not with -q).",
     .take = setRequest<Request::CheckChapters>},
    {.name = "rules-report",
     .help = "Write nothing: print what the rules find, a line each, tab-separated: rule BOOK "
             "RULE COUNT (the heading rule chosen, and its headings in the sample), heading FILE "
             "LINE LEVEL TEXT (each heading, level 1 at the top of the contents), cleanup FILE LINE "
             "RULE BEFORE AFTER (each line a cleanup rule changed). A tab or line break in a "
             "field is written \\t or \\n, a backslash \\\\.",
     .take = setRequest<Request::RulesReport>},
    {.name = "help", .letter = 'h', .help = "Show this help.", .take = setRequest<Request::Help>},
    {.name = "version",
     .letter = 'v',
     .help = "Show the version.",
     .take = setRequest<Request::Version>},
};

} // namespace

// The span refers to the static table and copies nothing, so it and the pointers in its entries
// stay valid as long as the program runs.
std::span<const CommandLineOption> CommandLineOptionTable()
{
    return table;
}

QString CommandLineOption::helpText() const
{
    const QString text = QString::fromUtf8(help);
    // The words are put in when the help is asked for, so the text follows the list: "line up:
    // %1." of --heading-align becomes "line up: justify left center right." They are joined by
    // ordinary blanks, at which --help may break the line. An entry without listed skips arg,
    // which would warn about a text that has no %1.
    return listed ? text.arg(listed().join(u' ')) : text;
}

QString ShownValue(const char* value)
{
    // For messages only: what the takers store is made from the value itself, not from this text.
    return FileNameText(QByteArrayView(value));
}

} // namespace txtmerge
