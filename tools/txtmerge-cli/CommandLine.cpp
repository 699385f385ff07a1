#include "CommandLine.h"

#include "ProgressLine.h"
#include "SignalCancel.h"

#include "base/Errors.h"
#include "base/Version.h"
#include "merge/MergeRun.h"
#include "text/EncodingList.h"
#include "base/MemoryBudget.h"
#include "merge/MergeControl.h"
#include "merge/MergeJob.h"

#include <QCommandLineParser>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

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
    const QCommandLineOption memoryLimit(
        QStringLiteral("memory-limit"),
        QStringLiteral("Memory the removal of repeated lines may hold before it goes on on the "
                       "disk beside the output: bytes, or with K, M or G (powers of 1024). "
                       "Default: three quarters of the memory available."),
        QStringLiteral("SIZE"));
    parser.addOptions({output, encoding, addFileName, addBlankLine, deleteRepeat, memoryLimit});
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
    MergeJob job;
    for (const QString& path : parser.positionalArguments()) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        job.files.append({path.left(slash + 1), path.mid(slash + 1)});
    }
    job.outputPath = parser.value(output);
    const QString encodingName = parser.value(encoding);
    job.addFileName = parser.isSet(addFileName);
    job.addBlankLine = parser.isSet(addBlankLine);
    job.deleteRepeat = parser.isSet(deleteRepeat);
    if (job.outputPath.isEmpty())
        return usageError(parser, QStringLiteral("an output file is required (-o PATH)"));
    if (job.files.isEmpty())
        return usageError(parser, QStringLiteral("no FILE to merge"));
    if (!EncodingListTexts().contains(encodingName))
        return usageError(parser, QStringLiteral("unknown encoding '%1'").arg(encodingName));
    if (parser.isSet(memoryLimit)) {
        const std::optional<std::size_t> limit = ParseMemorySize(parser.value(memoryLimit));
        if (!limit)
            return usageError(parser, QStringLiteral("not a memory size: '%1'")
                                          .arg(parser.value(memoryLimit)));
        job.removalBudget = RemovalBudgetWithin(*limit);
    }

    MergeControl control;
    control.fileSkipped = [](const QString& path) {
        std::fprintf(stderr, "txtmerge-cli: warning: skipping '%s': not a regular file\n",
                     qUtf8Printable(path));
    };
    SignalCancel interrupts(control);
    try {
        job.encoding = &EncodingForListText(encodingName);
        std::optional<ProgressLine> progress;
        if (::isatty(STDERR_FILENO)) {
            QStringList names;
            for (const MergeJob::Input& input : job.files)
                names << input.name;
            progress.emplace(control, names);
        }
        MergeFiles(job, control);
    } catch (const MergeCancelled&) {
        std::fprintf(stderr, "txtmerge-cli: interrupted; the output was not changed\n");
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
