#include "CommandLine.h"

#include "CommandLineMergeSource.h"
#include "InputFiles.h"
#include "StandardInputCopy.h"

#include "base/Errors.h"
#include "base/Version.h"
#include "merge/MergeRun.h"
#include "text/EncodingList.h"
#include "text/LineList.h"

#include <QCommandLineParser>

#include <cstdio>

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
With -o -, a reader that stops early (| head) ends the run without a message,
by SIGPIPE (status 141 in a shell).
)";

int usageError(const QCommandLineParser& parser, const QString& reason)
{
    std::fprintf(stderr, "txtmerge-cli: %s\n\n%s", qUtf8Printable(reason),
                 qUtf8Printable(parser.helpText()));
    return exitUsage;
}

} // namespace

int RunCommandLine(const QStringList& arguments)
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
        QStringLiteral("Encoding of the inputs and the output: %1. Default: ANSI.")
            .arg(EncodingListTexts().join(QStringLiteral(", "))),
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
                                     QStringLiteral("Name each file and its encoding."));
    parser.addOptions({output, encoding, addFileName, addBlankLine, deleteRepeat, recursive,
                       skipMissing, quiet, verbose});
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
    CommandLineMergeSource::Options options;
    options.files = parser.positionalArguments();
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
    if (!EncodingListTexts().contains(options.encoding))
        return usageError(parser, QStringLiteral("unknown encoding '%1'").arg(options.encoding));
    if (options.files.count(QStringLiteral("-")) > 1)
        return usageError(parser, QStringLiteral("standard input (-) given more than once"));

    // Every input is checked before the output is touched: a mistyped name must not give a
    // short output and a success.
    const InputFiles inputs = CollectInputFiles(options.files, parser.isSet(recursive));
    for (const InputFiles::Problem& problem : inputs.problems) {
        if (!parser.isSet(skipMissing))
            std::fprintf(stderr, "txtmerge-cli: cannot read '%s': %s\n",
                         qUtf8Printable(problem.name), qUtf8Printable(problem.reason));
        else if (!options.quiet)
            std::fprintf(stderr, "txtmerge-cli: warning: skipping '%s': %s\n",
                         qUtf8Printable(problem.name), qUtf8Printable(problem.reason));
    }
    if (!inputs.problems.isEmpty() && !parser.isSet(skipMissing))
        return exitFailure;
    options.files = inputs.files;

    StandardInputCopy standardInput;
    if (options.files.contains(QStringLiteral("-"))) {
        QString reason;
        if (!standardInput.read(reason)) {
            std::fprintf(stderr, "txtmerge-cli: cannot read '-': %s\n", qUtf8Printable(reason));
            return exitFailure;
        }
        options.standardInputPath = standardInput.path();
    }
    if (parser.isSet(verbose)) {
        // The encoding is the one chosen, never guessed, so it is the same for every file.
        for (const QString& file : std::as_const(options.files))
            std::fprintf(stderr, "txtmerge-cli: '%s': %s\n", qUtf8Printable(file),
                         qUtf8Printable(options.encoding));
    }

    CommandLineMergeSource source(options);
    LineList mergedLines, fileLines;
    try {
        MergeFiles(source, mergedLines, fileLines);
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
