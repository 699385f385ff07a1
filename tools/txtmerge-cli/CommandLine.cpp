#include "CommandLine.h"

#include "ChapterCheckReport.h"
#include "CommandLineOptions.h"
#include "InputFiles.h"
#include "ProgressLine.h"
#include "SignalCancel.h"
#include "StandardInputCopy.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "base/Version.h"
#include "merge/MergeControl.h"
#include "merge/MergeJob.h"
#include "merge/MergeRun.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingList.h"
#include "text/FileNameText.h"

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
  3  --check-chapters found a problem
  130, 143  interrupted by SIGINT (Ctrl+C) or SIGTERM; the output is neither
     created nor changed
With -o -, a reader that stops early (| head) ends the run without a message,
by SIGPIPE (status 141 in a shell).
)";

// Every input is checked before the output is touched: a mistyped name must not give a short
// output and a success. Returns the files to merge, or nothing when the run must stop.
std::optional<QList<QByteArray>> checkedInputs(const CommandLineOptions& options)
{
    const InputFiles inputs = CollectInputFiles(options.files, options.recursive);
    for (const InputFiles::Problem& problem : inputs.problems) {
        if (!options.skipMissing)
            std::fprintf(stderr, "txtmerge-cli: cannot read '%s': %s\n", problem.name.constData(),
                         qUtf8Printable(problem.reason));
        else if (!options.quiet)
            std::fprintf(stderr, "txtmerge-cli: warning: skipping '%s': %s\n",
                         problem.name.constData(), qUtf8Printable(problem.reason));
    }
    if (!inputs.problems.isEmpty() && !options.skipMissing)
        return std::nullopt;
    return inputs.files;
}

// The merge job of the files, read by their bytes and shown by their texts.
MergeJob jobFor(const CommandLineOptions& options, const QList<QByteArray>& files,
                const QString& standardInputPath)
{
    MergeJob job;
    for (const QByteArray& path : files) {
        MergeJob::Input input{.folder = FileNameText(NativeFolder(path)),
                              .name = FileNameText(NativeFileName(path))};
        if (NativePath(input.path()) != path)
            input.nativePath = path;
        if (path == "-")
            input.readPath = standardInputPath;
        job.files.append(input);
    }
    job.addFileName = options.addFileName;
    job.addBlankLine = options.addBlankLine;
    job.deleteRepeat = options.deleteRepeat;
    job.encoding = &EncodingForListText(options.encoding);
    job.detectEncodings = IsAutoDetectListText(options.encoding);
    job.outputPath = FileNameText(options.output);
    if (options.output == "-")
        job.outputDescriptor = STDOUT_FILENO;
    else if (NativePath(job.outputPath) != options.output)
        job.outputNativePath = options.output;
    job.memoryLimit = options.memoryLimit;
    job.book = options.book;
    job.bookTitle = options.title;
    job.bookAuthor = options.author;
    job.chapterPattern = options.chapterPattern;
    job.conversion = options.conversion;
    job.bookCover = options.cover;
    job.bookVertical = options.vertical;
    return job;
}

// What the run tells as it goes: files skipped since they were checked, and with --verbose the
// encoding each file is read in.
void reportInto(MergeControl& control, const CommandLineOptions& options,
                const QList<QByteArray>& files)
{
    control.fileSkipped = [quiet = options.quiet](const QString& path) {
        if (!quiet)
            std::fprintf(stderr, "txtmerge-cli: warning: skipping '%s': not a regular file\n",
                         qUtf8Printable(path));
    };
    if (!options.quiet) {
        control.foundFileRefused = [](const QString& path, const QString& reason) {
            std::fprintf(stderr, "txtmerge-cli: warning: not using the cover '%s': %s\n",
                         qUtf8Printable(path), qUtf8Printable(reason));
        };
        control.outputUnencodable = [encoding = options.encoding](std::uint64_t characters) {
            std::fprintf(stderr,
                         "txtmerge-cli: warning: %llu characters that %s cannot hold were "
                         "written as '?'\n",
                         static_cast<unsigned long long>(characters), qUtf8Printable(encoding));
        };
    }
    if (!options.verbose)
        return;
    const bool detect = IsAutoDetectListText(options.encoding);
    control.fileRead = [files, detect, chosen = options.encoding](int file,
                                                                  const FileReading& reading) {
        // The encoding chosen is named as it was given; a detected one by its own name.
        const QString used = detect ? CodePageEncodingName(*reading.encoding) : chosen;
        QString line =
            QStringLiteral("%1, bytes not decoded: %2").arg(used).arg(reading.undecodableBytes);
        if (reading.suggested)
            line += QStringLiteral(" (detected: %1)").arg(CodePageEncodingName(*reading.suggested));
        if (reading.unencodableCharacters)
            line += QStringLiteral(", characters not encoded: %1")
                        .arg(reading.unencodableCharacters);
        std::fprintf(stderr, "txtmerge-cli: '%s': %s\n", files[file].constData(),
                     qUtf8Printable(line));
    };
}

int runMerge(const CommandLineOptions& options)
{
    const std::optional<QList<QByteArray>> files = checkedInputs(options);
    if (!files)
        return exitFailure;
    StandardInputCopy standardInput;
    if (files->contains("-")) {
        QString reason;
        if (!standardInput.read(reason)) {
            std::fprintf(stderr, "txtmerge-cli: cannot read '-': %s\n", qUtf8Printable(reason));
            return exitFailure;
        }
    }
    const MergeJob job = jobFor(options, *files, standardInput.path());
    if (options.request == CommandLineOptions::Request::CheckChapters)
        return PrintChapterProblems(job, *files);
    if (!options.quiet)
        WarnOfChapterProblems(job, *files);
    MergeControl control;
    reportInto(control, options, *files);
    SignalCancel interrupts(control);
    try {
        // Progress only where someone watches it, and never mixed into a stream on a terminal.
        std::optional<ProgressLine> progress;
        if (::isatty(STDERR_FILENO) && job.outputDescriptor < 0 && !options.quiet) {
            QStringList names;
            for (const MergeJob::Input& input : job.files)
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

} // namespace

int RunCommandLine(const QList<QByteArray>& arguments)
{
    const QString program =
        arguments.isEmpty() ? QStringLiteral("txtmerge-cli") : FileNameText(arguments.first());
    QString usageError;
    const CommandLineOptions options = ParseCommandLine(arguments, usageError);
    if (!usageError.isEmpty()) {
        std::fprintf(stderr, "txtmerge-cli: %s\n\n%s", qUtf8Printable(usageError),
                     qUtf8Printable(CommandLineHelp(program)));
        return exitUsage;
    }
    switch (options.request) {
    case CommandLineOptions::Request::Help:
        std::fputs(qUtf8Printable(CommandLineHelp(program)), stdout);
        std::fputs(exitStatusText, stdout);
        return 0;
    case CommandLineOptions::Request::Version:
        std::printf("txtmerge-cli %s\n", qUtf8Printable(VersionMark()));
        return 0;
    case CommandLineOptions::Request::Merge:
    case CommandLineOptions::Request::CheckChapters:
        break;
    }
    return runMerge(options);
}

} // namespace txtmerge
