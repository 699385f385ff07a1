#include "CommandLineOptions.h"

#include "CommandLineOption.h"

#include "book/BookFont.h"

#include <getopt.h>

#include <vector>

namespace txtmerge {

namespace {

// getopt_long's code of an option: its letter, or for one without a letter a number past them.
constexpr int firstLongOnlyCode = 256;

int codeOf(const CommandLineOption& entry)
{
    return entry.letter ? entry.letter
                        : firstLongOnlyCode + int(&entry - CommandLineOptionTable().data());
}

const CommandLineOption* optionOf(int code)
{
    for (const CommandLineOption& entry : CommandLineOptionTable())
        if (codeOf(entry) == code)
            return &entry;
    return nullptr;
}

// getopt_long's tables, made from the options' own.
struct GetoptTables
{
    std::vector<option> longOptions;
    // The leading ':' has getopt tell a missing value (':') from an unknown option ('?').
    QByteArray shortOptions = ":";

    GetoptTables()
    {
        for (const CommandLineOption& entry : CommandLineOptionTable()) {
            const int argument = entry.valueName ? required_argument : no_argument;
            longOptions.push_back({entry.name, argument, nullptr, codeOf(entry)});
            if (entry.letter)
                shortOptions.append(entry.letter).append(entry.valueName ? ":" : "");
        }
        longOptions.push_back({nullptr, 0, nullptr, 0});
    }
};

// The message for an option getopt refused. For a long one getopt does not say whether its name
// is the start of none or of several, and for one given a value it takes none it leaves that
// option's code, no character, in optopt: the table tells them apart. given is the option's
// argument, or the one before a cluster of short options when one inside it was refused.
QString refusal(const char* given)
{
    const QByteArrayView argument(given);
    if (argument.startsWith("--")) {
        const qsizetype equals = argument.indexOf('=');
        const QByteArrayView name = argument.sliced(2, (equals < 0 ? argument.size() : equals) - 2);
        QStringList candidates;
        const CommandLineOption* match = nullptr;
        for (const CommandLineOption& candidate : CommandLineOptionTable()) {
            const QByteArrayView candidateName(candidate.name);
            if (!candidateName.startsWith(name))
                continue;
            const QString quoted = QStringLiteral("'--%1'").arg(QLatin1String(candidate.name));
            match = &candidate;
            if (candidateName == name) { // a whole name is never ambiguous
                candidates = {quoted};
                break;
            }
            candidates << quoted;
        }
        if (candidates.size() > 1)
            return QStringLiteral("option '--%1' is ambiguous; possibilities: %2")
                .arg(ShownValue(name.toByteArray().constData()), candidates.join(u' '));
        if (candidates.isEmpty())
            return QStringLiteral("unknown option '%1'").arg(ShownValue(given));
        if (equals >= 0 && !match->valueName)
            return QStringLiteral("option '--%1' takes no value").arg(QLatin1String(match->name));
    }
    return optopt ? QStringLiteral("unknown option '-%1'").arg(QChar(optopt))
                  : QStringLiteral("unknown option '%1'").arg(ShownValue(given));
}

// The checks that need every option: what a merge cannot do without. bookOption is the first
// option given that only a book takes, or null.
QString missingPart(const CommandLineOptions& options, const CommandLineOption* bookOption)
{
    const bool check = options.request == CommandLineOptions::Request::CheckChapters;
    if (check && !options.output.isEmpty())
        return QStringLiteral("--check-chapters merges nothing: it takes no output (-o)");
    if (options.output.isEmpty() && !check)
        return QStringLiteral("an output file is required (-o PATH)");
    if (options.files.isEmpty())
        return check ? QStringLiteral("no FILE to check") : QStringLiteral("no FILE to merge");
    if (options.files.count("-") > 1)
        return QStringLiteral("standard input (-) given more than once");
    if (options.splitVolumes && options.splitEvery)
        return QStringLiteral("--split and --split-every: a series is split one way");
    if ((options.splitVolumes || options.splitEvery) && options.output == "-")
        return QStringLiteral("a series is several books, which standard output (-o -) cannot "
                              "take: name an output file");
    if (options.fontFace && options.font.isEmpty())
        return QStringLiteral("--font-index is the face of a --font");
    if (!options.font.isEmpty() && options.checkFiles) {
        // The face is checked once both options are taken, in whichever order they came.
        QString error;
        if (!ReadBookFont(options.font, options.fontFace, error))
            return QStringLiteral("--font takes a TrueType or OpenType font: '%1': %2")
                .arg(ShownValue(options.font.constData()), error);
    }
    if (!options.book && bookOption)
        return QStringLiteral("--%1 is for a book (an output ending in .epub, or --epub)")
            .arg(QLatin1String(bookOption->name));
    return {};
}

} // namespace

CommandLineOptions ParseCommandLine(const QList<QByteArray>& arguments, QString& usageError,
                                    bool checkFiles)
{
    CommandLineOptions options;
    options.checkFiles = checkFiles;
    usageError.clear();
    // getopt_long permutes the pointers, never the bytes; it gets copies it may reorder.
    QList<QByteArray> copies = arguments;
    if (copies.isEmpty())
        copies << QByteArrayLiteral("txtmerge-cli");
    std::vector<char*> argv;
    for (QByteArray& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int argc = int(copies.size());
    const GetoptTables tables;
    const CommandLineOption* bookOption = nullptr;

    optind = 0;  // glibc: start afresh, as for a new program
    opterr = 0;  // the messages are ours
    for (;;) {
        const int code = getopt_long(argc, argv.data(), tables.shortOptions.constData(),
                                     tables.longOptions.data(), nullptr);
        if (code == -1)
            break;
        // The argument that held the option in question: getopt has moved past it.
        const char* given = argv[std::size_t(std::max(optind - 1, 1))];
        const CommandLineOption* entry = optionOf(code);
        if (!entry) {
            usageError = code == ':'
                             ? QStringLiteral("missing value for '%1'").arg(ShownValue(given))
                             : refusal(given);
            return options;
        }
        usageError = entry->take(options, entry->valueName ? optarg : nullptr);
        if (!usageError.isEmpty())
            return options;
        if (entry->bookOnly && !bookOption)
            bookOption = entry;
        // Help and the version need nothing else, and nothing after them is looked at.
        if (options.request == CommandLineOptions::Request::Help ||
            options.request == CommandLineOptions::Request::Version)
            return options;
    }
    for (int i = optind; i < argc; ++i)
        options.files << QByteArray(argv[std::size_t(i)]);
    options.book = options.book || options.output.toLower().endsWith(".epub");
    usageError = missingPart(options, bookOption);
    return options;
}

} // namespace txtmerge
