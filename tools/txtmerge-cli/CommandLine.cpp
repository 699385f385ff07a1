#include "CommandLine.h"

#include "CommandLineMergeSource.h"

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
    const QCommandLineOption output({"o", "output"},
                                    QStringLiteral("The output file; replaced if it exists."),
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
    parser.addOptions({output, encoding, addFileName, addBlankLine, deleteRepeat});
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Files to merge."),
                                 QStringLiteral("FILE..."));

    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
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
    if (options.output.isEmpty())
        return usageError(parser, QStringLiteral("an output file is required (-o PATH)"));
    if (options.files.isEmpty())
        return usageError(parser, QStringLiteral("no FILE to merge"));
    if (!EncodingListTexts().contains(options.encoding))
        return usageError(parser, QStringLiteral("unknown encoding '%1'").arg(options.encoding));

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
