#include "CommandLine.h"

#include "InputFiles.h"
#include "ProgressLine.h"
#include "SignalCancel.h"
#include "StandardInputCopy.h"

#include "base/Errors.h"
#include "base/MemoryBudget.h"
#include "base/NativePath.h"
#include "base/Version.h"
#include "merge/MergeControl.h"
#include "merge/MergeJob.h"
#include "merge/MergeRun.h"
#include "text/CodePageEncodings.h"
#include "text/EncodingList.h"
#include "text/FileNameText.h"

#include <QCommandLineParser>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace txtmerge {

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

const char exitStatusText[] = R"(
Exit status:
  0  the output was written
  1  a FILE cannot be read ("txtmerge-cli: cannot read 'NAME': REASON"), or the
     merge failed (ClassName: and Message: lines); the output file is neither
     created nor changed
  2  usage error
  130, 143  interrupted by SIGINT (Ctrl+C) or SIGTERM; the output is neither
     created nor changed
With -o -, a reader that stops early (| head) ends the run without a message,
by SIGPIPE (status 141 in a shell).
)";

// What the arguments ask for, before it becomes a merge job.
struct Options
{
    QList<QByteArray> files; // the system's bytes
    QString output;
    QString encoding;  // one of the encoding list's texts
    bool addFileName = false;
    bool addBlankLine = false;
    bool deleteRepeat = false;
    bool quiet = false;  // no warnings
    QString standardInputPath;  // where the copy of "-" is read
};

// The bytes each positional argument was given as. The parser hands back texts, in the order of
// the command line; each is found again as the next argument that reads as it.
QList<QByteArray> nativeFiles(const QStringList& files, const QList<QByteArray>& native)
{
    QList<QByteArray> result;
    qsizetype next = 1; // past the program's name
    for (const QString& file : files) {
        qsizetype at = next;
        while (at < native.size() && QFile::decodeName(native[at]) != file)
            ++at;
        if (at < native.size()) {
            result << native[at];
            next = at + 1;
        } else {
            result << NativePath(file);
        }
    }
    return result;
}

// The bytes the system gave for the output's PATH (-o PATH, -oPATH, --output PATH or
// --output=PATH, the last one given, as the parser takes it), so that a name that is not UTF-8
// is written where it says; empty when none of them reads as output, the parser's value.
QByteArray nativeOutput(const QString& output, const QList<QByteArray>& native)
{
    QByteArray found;
    for (qsizetype i = 1; i < native.size(); ++i) {
        const QByteArray& argument = native[i];
        if (argument == "--")
            break;
        QByteArray value;
        if ((argument == "-o" || argument == "--output") && i + 1 < native.size())
            value = native[++i];
        else if (argument.startsWith("--output="))
            value = argument.mid(9);
        else if (argument.startsWith("-o") && !argument.startsWith("--"))
            value = argument.mid(2);
        else
            continue;
        if (QFile::decodeName(value) == output)
            found = value;
    }
    return found;
}

int usageError(const QCommandLineParser& parser, const QString& reason)
{
    std::fprintf(stderr, "txtmerge-cli: %s\n\n%s", qUtf8Printable(reason),
                 qUtf8Printable(parser.helpText()));
    return exitUsage;
}

} // namespace

int RunCommandLine(const QStringList& arguments, const QList<QByteArray>& nativeArguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Merges the FILEs, in the order given, into one output file."));
    const QCommandLineOption output(
        {"o", "output"},
        QStringLiteral("The output file; replaced if it exists. - is standard output."),
        QStringLiteral("PATH"));
    const QCommandLineOption encoding(
        {"e", "encoding"},
        QStringLiteral("Encoding of the inputs and the output: %1, or auto (each input read in "
                       "the encoding detected in it, the output in UTF-8). Default: ANSI.")
            .arg(EncodingListTexts().first(autoDetectIndex).join(QStringLiteral(", "))),
        QStringLiteral("NAME"), QStringLiteral("ANSI"));
    const QCommandLineOption addFileName(QStringLiteral("add-file-name"),
                                         QStringLiteral("Put a file-name line before each file."));
    const QCommandLineOption addBlankLine(QStringLiteral("add-blank-line"),
                                          QStringLiteral("Put a separator line after each file."));
    const QCommandLineOption deleteRepeat(QStringLiteral("delete-repeat"),
                                          QStringLiteral("Remove repeated lines."));
    const QCommandLineOption recursive(
        {"r", "recursive"},
        QStringLiteral("Take the .txt and .rtf files of a FILE that is a folder, in natural order "
                       "of their names, then its subfolders in the same way."));
    const QCommandLineOption skipMissing(
        QStringLiteral("skip-missing"),
        QStringLiteral("Warn about a FILE that cannot be read and merge the rest."));
    const QCommandLineOption quiet({"q", "quiet"}, QStringLiteral("Print no warnings."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Tell, for each file as it is merged, the encoding it is read in and "
                                                    "how many of its bytes did not decode."));
    const QCommandLineOption memoryLimit(
        QStringLiteral("memory-limit"),
        QStringLiteral("Memory a merge may use; with --delete-repeat, what does not fit goes on "
                       "on the disk beside the output. Bytes, or with K, M or G (powers of "
                       "1024). Default: three quarters of the memory available."),
        QStringLiteral("SIZE"));
    parser.addOptions({output, encoding, addFileName, addBlankLine, deleteRepeat, recursive,
                       skipMissing, quiet, verbose, memoryLimit});
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Files to merge; - is standard input."),
                                 QStringLiteral("FILE..."));

    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
        std::fputs(exitStatusText, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("txtmerge-cli %s\n", qUtf8Printable(VersionMark()));
        return 0;
    }
    Options options;
    options.files = nativeFiles(parser.positionalArguments(), nativeArguments);
    options.output = parser.value(output);
    options.encoding = parser.value(encoding);
    options.addFileName = parser.isSet(addFileName);
    options.addBlankLine = parser.isSet(addBlankLine);
    options.deleteRepeat = parser.isSet(deleteRepeat);
    options.quiet = parser.isSet(quiet);
    if (options.output.isEmpty())
        return usageError(parser, QStringLiteral("an output file is required (-o PATH)"));
    if (options.files.isEmpty())
        return usageError(parser, QStringLiteral("no FILE to merge"));
    // "auto" spares the shell the list's own Chinese text, which is taken as well.
    if (options.encoding == QLatin1String("auto"))
        options.encoding = EncodingListTexts()[autoDetectIndex];
    if (!EncodingListTexts().contains(options.encoding))
        return usageError(parser, QStringLiteral("unknown encoding '%1'").arg(options.encoding));
    std::uint64_t removalBudget = 0;
    if (parser.isSet(memoryLimit)) {
        const std::optional<std::uint64_t> limit = ParseMemorySize(parser.value(memoryLimit));
        if (!limit)
            return usageError(parser, QStringLiteral("not a memory size: '%1'")
                                          .arg(parser.value(memoryLimit)));
        removalBudget = RemovalBudgetWithin(*limit);
    }
    if (options.files.count("-") > 1)
        return usageError(parser, QStringLiteral("standard input (-) given more than once"));

    // Every input is checked before the output is touched: a mistyped name must not give a
    // short output and a success.
    const InputFiles inputs = CollectInputFiles(options.files, parser.isSet(recursive));
    for (const InputFiles::Problem& problem : inputs.problems) {
        if (!parser.isSet(skipMissing))
            std::fprintf(stderr, "txtmerge-cli: cannot read '%s': %s\n", problem.name.constData(),
                         qUtf8Printable(problem.reason));
        else if (!options.quiet)
            std::fprintf(stderr, "txtmerge-cli: warning: skipping '%s': %s\n",
                         problem.name.constData(), qUtf8Printable(problem.reason));
    }
    if (!inputs.problems.isEmpty() && !parser.isSet(skipMissing))
        return exitFailure;
    options.files = inputs.files;

    StandardInputCopy standardInput;
    if (options.files.contains("-")) {
        QString reason;
        if (!standardInput.read(reason)) {
            std::fprintf(stderr, "txtmerge-cli: cannot read '-': %s\n", qUtf8Printable(reason));
            return exitFailure;
        }
        options.standardInputPath = standardInput.path();
    }
    const bool detect = IsAutoDetectListText(options.encoding);

    MergeJob job;
    for (const QByteArray& path : std::as_const(options.files)) {
        // The texts show the file; the bytes read it.
        MergeJob::Input input{.folder = FileNameText(NativeFolder(path)),
                              .name = FileNameText(NativeFileName(path))};
        if (NativePath(input.path()) != path)
            input.nativePath = path;
        if (path == "-")
            input.readPath = options.standardInputPath;
        job.files.append(input);
    }
    job.addFileName = options.addFileName;
    job.addBlankLine = options.addBlankLine;
    job.deleteRepeat = options.deleteRepeat;
    job.outputPath = options.output;
    if (options.output == QLatin1String("-")) {
        job.outputDescriptor = STDOUT_FILENO;
    } else {
        const QByteArray output = nativeOutput(options.output, nativeArguments);
        if (!output.isEmpty() && output != NativePath(options.output))
            job.outputNativePath = output;
    }
    job.removalBudget = removalBudget;

    MergeControl control;
    control.fileSkipped = [quiet = options.quiet](const QString& path) {
        // The files were checked before the run; this one changed since.
        if (!quiet)
            std::fprintf(stderr, "txtmerge-cli: warning: skipping '%s': not a regular file\n",
                         qUtf8Printable(path));
    };
    if (parser.isSet(verbose))
        control.fileRead = [&options, detect](int file, const FileReading& reading) {
            // The encoding chosen is named as it was given; a detected one by its own name.
            const QString used =
                detect ? CodePageEncodingName(*reading.encoding) : options.encoding;
            QString line = QStringLiteral("%1, bytes not decoded: %2")
                               .arg(used)
                               .arg(reading.undecodableBytes);
            if (reading.suggested)
                line += QStringLiteral(" (detected: %1)")
                            .arg(CodePageEncodingName(*reading.suggested));
            std::fprintf(stderr, "txtmerge-cli: '%s': %s\n", options.files[file].constData(),
                         qUtf8Printable(line));
        };
    SignalCancel interrupts(control);
    try {
        job.encoding = &EncodingForListText(options.encoding);
        job.detectEncodings = detect;
        // Progress only where someone watches it, and never mixed into a stream on a terminal.
        std::optional<ProgressLine> progress;
        if (::isatty(STDERR_FILENO) && job.outputDescriptor < 0 && !options.quiet) {
            QStringList names;
            for (const MergeJob::Input& input : std::as_const(job.files))
                names << input.name;
            progress.emplace(control, names);
        }
        MergeFiles(job, control);
    } catch (const MergeCancelled&) {
        return 128 + (interrupts.signal() ? interrupts.signal() : SIGINT);
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(ErrorReportText(error, QLatin1Char('\n'))));
        return exitFailure;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ClassName: Exception\nMessage: %s\n", error.what());
        return exitFailure;
    }
    return 0;
}

} // namespace txtmerge
