/*
 * Turns the program's arguments into a CommandLineOptions or one usage message, and holds the help
 * text. getopt_long walks the arguments using the tables below, and a loop stores each option,
 * checking values as they come, so the first bad one ends the parse. When getopt refuses an
 * option, refusal() searches the same table again to say why. Checks that depend on several
 * options wait until all are read, since options and FILEs may come in any order. getopt keeps its
 * state in globals, so two parses must not run at the same time.
 */
#include "CommandLineOptions.h"

#include "base/MemoryBudget.h"
#include "book/BookCover.h"
#include "conversion/ScriptConversion.h"
#include "merge/MergeRun.h"
#include "text/ChapterHeading.h"
#include "encoding/EncodingList.h"
#include "text/FileNameText.h"

#include <getopt.h>

#include <optional>
#include <vector>

namespace txtmerge {

namespace {

// getopt_long's codes of the options that have no short form.
enum LongOnly : int {
    // Starts above 255, the highest value a character can have, so that no code here can equal a
    // short option's letter. The others count up from it.
    addFileNameOption = 256,
    addBlankLineOption,
    deleteRepeatOption,
    skipMissingOption,
    verboseOption,
    memoryLimitOption,
    epubOption,
    titleOption,
    authorOption,
    chapterPatternOption,
    coverOption,
    verticalOption,
    checkChaptersOption,
    convertOption,
};

// Null flag pointers make getopt_long return the code in the last field. The order here is the
// order of the possibilities in an "ambiguous" message, and the entry of nulls ends both getopt's
// search and the loop in refusal(). A new option also needs a case in ParseCommandLine(), or it is
// refused as unknown, and a line in the help.
const option longOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"encoding", required_argument, nullptr, 'e'},
    {"add-file-name", no_argument, nullptr, addFileNameOption},
    {"add-blank-line", no_argument, nullptr, addBlankLineOption},
    {"delete-repeat", no_argument, nullptr, deleteRepeatOption},
    {"recursive", no_argument, nullptr, 'r'},
    {"skip-missing", no_argument, nullptr, skipMissingOption},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, verboseOption},
    {"memory-limit", required_argument, nullptr, memoryLimitOption},
    {"epub", no_argument, nullptr, epubOption},
    {"title", required_argument, nullptr, titleOption},
    {"author", required_argument, nullptr, authorOption},
    {"chapter-pattern", required_argument, nullptr, chapterPatternOption},
    {"cover", required_argument, nullptr, coverOption},
    {"vertical", no_argument, nullptr, verticalOption},
    {"check-chapters", no_argument, nullptr, checkChaptersOption},
    {"convert", required_argument, nullptr, convertOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' has getopt tell a missing value (':') from an unknown option ('?').
const char shortOptions[] = ":o:e:rqhv";

// A value as a message shows it.
QString shown(const char* value) { return FileNameText(QByteArrayView(value)); }

// The message for an option getopt refused. For a long one getopt does not say whether its name
// is the start of none or of several, and for one given a value it takes none it leaves that
// option's code, no character, in optopt: the table tells them apart. given is the option's
// argument, or the one before a cluster of short options when one inside it was refused.
QString refusal(const char* given)
{
    const QByteArrayView argument(given);
    if (argument.startsWith("--")) {
        // A value may be joined on with "=", and only the part before it is the name. In
        // "--e=UTF-8" the sign is at 3, so the name is 3 - 2 = 1 character long: "e". Without a
        // sign, "--quiet" gives 7 - 2 = 5 characters.
        const qsizetype equals = argument.indexOf('=');
        const QByteArrayView name = argument.sliced(2, (equals < 0 ? argument.size() : equals) - 2);
        QStringList candidates;
        const option* match = nullptr;
        for (const option* candidate = longOptions; candidate->name; ++candidate) {
            const QByteArrayView candidateName(candidate->name);
            // Any start of a name counts as a shortening of it, as it does for getopt_long.
            if (!candidateName.startsWith(name))
                continue;
            const QString quoted = QStringLiteral("'--%1'").arg(QLatin1String(candidate->name));
            // Holds the latest match, which matters only when a single candidate is left.
            match = candidate;
            if (candidateName == name) { // a whole name is never ambiguous
                candidates = {quoted};
                break;
            }
            candidates << quoted;
        }
        // "--add" fits --add-file-name and --add-blank-line, so both are listed.
        if (candidates.size() > 1)
            return QStringLiteral("option '--%1' is ambiguous; possibilities: %2")
                .arg(shown(name.toByteArray().constData()), candidates.join(u' '));
        // The whole argument is shown here, with any "=value" it had.
        if (candidates.isEmpty())
            return QStringLiteral("unknown option '%1'").arg(shown(given));
        // One candidate is left, so match is set. "--add-f=yes" ends here and is reported under
        // the full name, --add-file-name.
        if (equals >= 0 && match->has_arg == no_argument)
            return QStringLiteral("option '--%1' takes no value").arg(QLatin1String(match->name));
    }
    // Reached for short options, and for a valid long option that merely stands before the refused
    // cluster. For "--quiet -xr" given is "--quiet", and optopt holds the "x" to name. Without a
    // letter in optopt the whole argument is shown.
    return optopt ? QStringLiteral("unknown option '-%1'").arg(QChar(optopt))
                  : QStringLiteral("unknown option '%1'").arg(shown(given));
}

// The checks that need every option: what a merge cannot do without.
QString missingPart(const CommandLineOptions& options)
{
    // The order of the checks decides which message is given when several things are wrong: the
    // output first, then the FILEs, then the options for a book.
    const bool check = options.request == CommandLineOptions::Request::CheckChapters;
    if (check && !options.output.isEmpty())
        return QStringLiteral("--check-chapters merges nothing: it takes no output (-o)");
    if (options.output.isEmpty() && !check)
        return QStringLiteral("an output file is required (-o PATH)");
    // Reached with an output for a merge, or without one for a check.
    if (options.files.isEmpty())
        return check ? QStringLiteral("no FILE to check") : QStringLiteral("no FILE to merge");
    // Standard input can be read to its end just once, so a second "-" would have nothing left to
    // give.
    if (options.files.count("-") > 1)
        return QStringLiteral("standard input (-) given more than once");
    // An empty value counts as not given. This holds for a chapter check as well, which has no
    // output name to make it a book and so needs --epub for these options.
    if (!options.book && !(options.title.isEmpty() && options.author.isEmpty() &&
                           options.chapterPattern.isEmpty() && options.cover.isEmpty() &&
                           !options.vertical))
        return QStringLiteral("--title, --author, --chapter-pattern, --cover and --vertical are "
                              "for a book (an output ending in .epub, or --epub)");
    return {};
}

} // namespace

// usageError is empty on success. On an error the options returned hold what was read up to it, so
// callers must look at usageError first.
CommandLineOptions ParseCommandLine(const QList<QByteArray>& arguments, QString& usageError)
{
    CommandLineOptions options;
    usageError.clear();
    // getopt_long permutes the pointers, never the bytes; it gets copies it may reorder.
    QList<QByteArray> copies = arguments;
    // getopt expects the program's name at index 0, even if the caller passed no arguments at all.
    if (copies.isEmpty())
        copies << QByteArrayLiteral("txtmerge-cli");
    std::vector<char*> argv;
    // data() gives each copy bytes of its own, apart from the caller's. The pointers are into
    // copies, so that list must stay as it is until parsing is done.
    for (QByteArray& argument : copies)
        argv.push_back(argument.data());
    // Ends the array as C does for main(); the count below leaves it out.
    argv.push_back(nullptr);
    const int argc = int(copies.size());

    optind = 0;  // glibc: start afresh, as for a new program
    opterr = 0;  // the messages are ours
    for (;;) {
        // Gives the next option's code, or -1 when only FILEs are left or "--" was met.
        const int code = getopt_long(argc, argv.data(), shortOptions, longOptions, nullptr);
        if (code == -1)
            break;
        // The argument that held the option in question: getopt has moved past it.
        const char* given = argv[std::size_t(std::max(optind - 1, 1))];
        switch (code) {
        // The bytes are copied as they are, without decoding. A later -o replaces an earlier one,
        // and an empty value is treated later as no output at all.
        case 'o':
            options.output = optarg;
            break;
        case 'e': {
            QString name = QString::fromUtf8(optarg);
            // "auto" spares the shell the list's own Chinese text, which is taken as well.
            if (name == QLatin1String("auto"))
                name = EncodingListTexts()[autoDetectIndex];
            // The name must match an entry exactly, in case and blanks: "utf-8" and "ANSI " are
            // refused. The message shows the argument as it was typed.
            if (!EncodingListTexts().contains(name)) {
                usageError = QStringLiteral("unknown encoding '%1'").arg(shown(optarg));
                return options;
            }
            options.encoding = name;
            break;
        }
        case addFileNameOption:
            options.addFileName = true;
            break;
        case addBlankLineOption:
            options.addBlankLine = true;
            break;
        case deleteRepeatOption:
            options.deleteRepeat = true;
            break;
        case 'r':
            options.recursive = true;
            break;
        case skipMissingOption:
            options.skipMissing = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case verboseOption:
            options.verbose = true;
            break;
        case memoryLimitOption: {
            const std::optional<std::uint64_t> limit = ParseMemorySize(QString::fromUtf8(optarg));
            // No value means the text is not a size, which is different from a size of zero.
            if (!limit) {
                usageError = QStringLiteral("not a memory size: '%1'").arg(shown(optarg));
                return options;
            }
            options.memoryLimit = *limit;
            break;
        }
        case epubOption:
            options.book = true;
            break;
        case titleOption:
            options.title = QString::fromUtf8(optarg);
            break;
        case authorOption:
            options.author = QString::fromUtf8(optarg);
            break;
        case chapterPatternOption: {
            QString error;
            // The pattern is built here just to see whether it is valid, so that a mistake is
            // reported before any file is opened; what is kept is its text.
            if (!ChapterHeading::fromPattern(QString::fromUtf8(optarg), error)) {
                usageError = QStringLiteral("invalid chapter pattern '%1': %2")
                                 .arg(shown(optarg), error);
                return options;
            }
            options.chapterPattern = QString::fromUtf8(optarg);
            break;
        }
        case coverOption: {
            QString error;
            // Reads the image at once, so that a missing or unsuitable one is a usage error and
            // not a failure in the middle of a merge. Only the path is kept, as bytes. A relative
            // one is taken from the current folder.
            if (!ReadCoverImage(QByteArray(optarg), error)) {
                usageError = QStringLiteral("--cover takes a JPEG or PNG image: '%1': %2")
                                 .arg(shown(optarg), error);
                return options;
            }
            options.cover = QByteArray(optarg);
            break;
        }
        case verticalOption:
            options.vertical = true;
            break;
        case checkChaptersOption:
            // Parsing goes on, because the check still needs its FILEs and may have other options.
            options.request = CommandLineOptions::Request::CheckChapters;
            break;
        case convertOption:
            // The message lists the accepted names, so the user need not look them up.
            if (!ConversionNames().contains(QString::fromUtf8(optarg))) {
                usageError = QStringLiteral("unknown conversion '%1'; one of: %2")
                                 .arg(shown(optarg), ConversionNames().join(u' '));
                return options;
            }
            options.conversion = QString::fromUtf8(optarg);
            break;
        case 'h':
            options.request = CommandLineOptions::Request::Help;
            // Returns at once, past the checks at the end, so help needs neither output nor FILE.
            // Mistakes after it are not seen, but one before it has already ended the parse: "-h
            // --bogus" shows help, "--bogus -h" is an error.
            return options;
        case 'v':
            options.request = CommandLineOptions::Request::Version;
            return options;
        case ':':
            // For the arguments "a -o" optind is 3 by now, so given is argv[2], the "-o" that
            // lacks its value.
            usageError = QStringLiteral("missing value for '%1'").arg(shown(given));
            return options;
        // Takes getopt's '?': an unknown or ambiguous option, or a value given to an option that
        // takes none.
        default:
            usageError = refusal(given);
            return options;
        }
    }
    // getopt has moved the FILEs behind the options and kept their order, so "a -o o b" leaves a
    // and b from optind on. After "--" names that look like options are among them too.
    for (int i = optind; i < argc; ++i)
        options.files << QByteArray(argv[std::size_t(i)]);
    // Worked out after the loop, so --epub and -o may come in either order. The lower-case copy
    // serves the comparison alone: "Novel.EPUB" is a book and keeps its name, while
    // "x.epub/out.txt" is none.
    options.book = options.book || options.output.toLower().endsWith(".epub");
    usageError = missingPart(options);
    return options;
}

// The program's name replaces both %1 marks in the usage lines. The text is written by hand,
// separately from the option table, so a changed option has to be changed here too.
QString CommandLineHelp(const QString& programName)
{
    return QStringLiteral(
               "Usage: %1 [options] FILE...\n"
               "       %1 --check-chapters FILE...\n"
               "Merges the FILEs, in the order given, into one output file.\n"
               "\n"
               "Options:\n"
               "  -o, --output <PATH>    The output file; replaced if it exists. - is standard\n"
               "                         output.\n"
               "  -e, --encoding <NAME>  Encoding of the inputs and the output: ANSI, Unicode,\n"
               "                         Unicode big endian, ASCII, UTF-8, UTF-7, or auto (each\n"
               "                         input read in the encoding detected in it, the output\n"
               "                         in UTF-8). Default: ANSI.\n"
               "  --add-file-name        Put a file-name line before each file.\n"
               "  --add-blank-line       Put a separator line after each file.\n"
               "  --delete-repeat        Remove repeated lines.\n"
               "  -r, --recursive        Take the .txt and .rtf files of a FILE that is a\n"
               "                         folder, in natural order of their names, then its\n"
               "                         subfolders in the same way.\n"
               "  --skip-missing         Warn about a FILE that cannot be read and merge the\n"
               "                         rest.\n"
               "  -q, --quiet            Print no warnings.\n"
               "  --verbose              Tell, for each file as it is merged, the encoding it\n"
               "                         is read in and how many of its bytes did not decode.\n"
               "  --convert <NAME>       Convert Simplified and Traditional Chinese into each\n"
               "                         other with OpenCC's conversion NAME, phrase by\n"
               "                         phrase: s2t t2s s2tw tw2s s2twp tw2sp s2hk hk2s t2tw\n"
               "                         tw2t t2hk hk2t t2jp jp2t (s Simplified, t\n"
               "                         Traditional, tw Taiwan, twp Taiwan with its words,\n"
               "                         hk Hong Kong, jp Japanese forms).\n"
               "  --memory-limit <SIZE>  Memory the whole run may use at its peak (32M or\n"
               "                         more keeps it within 8 MiB of SIZE); with\n"
               "                         --delete-repeat, what does not fit goes on on the\n"
               "                         disk beside the output. Bytes, or with K, M or G\n"
               "                         (powers of 1024). Default: no limit; the removal\n"
               "                         takes three quarters of the memory available.\n"
               "  --epub                 Write a book (EPUB 3) whatever the output's name; an\n"
               "                         output whose name ends in .epub is one anyway. With\n"
               "                         -o - the book goes to standard output, made whole in\n"
               "                         a file of no name in $TMPDIR (else /var/tmp) first.\n"
               "  --title <TEXT>         The book's title. Default: the output's name without\n"
               "                         .epub.\n"
               "  --author <TEXT>        The book's author.\n"
               "  --cover <IMAGE>        The book's cover, a JPEG or PNG image. Default: a\n"
               "                         cover.jpg or cover.png beside the first FILE, else\n"
               "                         one made from the title and the author.\n"
               "  --vertical             Lay the book out vertically, right to left, as\n"
               "                         Traditional Chinese and Japanese books are.\n"
               "  --chapter-pattern <REGEX>  An ICU regular expression for the book's headings\n"
               "                         (lines of at most 40 characters), in place of the\n"
               "                         default: 第 + a number + 章回节卷部篇集, Chapter N, 序章,\n"
               "                         楔子, 番外, 后记, 尾声.\n"
               "  --check-chapters       Merge nothing: check the FILEs' chapters, each read in\n"
               "                         the encoding detected in it, and print each problem\n"
               "                         on a line, tab-separated: missing FIRST LAST\n"
               "                         AFTER_FILE, repeated N FILE1 FILE2, order N FILE\n"
               "                         PREVIOUS_N, same FILE1 FILE2 (V.N in volume V). A\n"
               "                         merge warns of the same problems (not with -q).\n"
               "  -h, --help             Show this help.\n"
               "  -v, --version          Show the version.\n"
               "\n"
               "Arguments:\n"
               "  FILE                   Files to merge; - is standard input.\n")
        .arg(programName);
}

} // namespace txtmerge
