/*
 * Carries a command line from its arguments to an exit status. A usage error, help or version ends
 * the run right after parsing; the other requests share one path that checks the inputs, copies
 * standard input if it is named, builds the job, and then either prints the chapter check or
 * starts the merge with its callbacks attached. The checked names and the job's files stay in the
 * same order, because the reports look names up by index. Messages go to standard error, which
 * leaves standard output to the merged text or a report.
 */
#include "CommandLine.h"

#include "ChapterCheckReport.h"
#include "CommandLineHelp.h"
#include "CommandLineOption.h"
#include "CommandLineOptions.h"
#include "CommandLineStream.h"
#include "InputFiles.h"
#include "ProgressLine.h"
#include "SignalCancel.h"
#include "StandardInputCopy.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "base/Version.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingList.h"
#include "merge/MergeControl.h"
#include "merge/MergeJob.h"
#include "merge/MergeRun.h"
#include "merge/PieceCleanup.h"
#include "rules/RulesReport.h"
#include "text/FileNameText.h"

#include <csignal>
#include <optional>
#include <unistd.h>

namespace txtmerge {

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// The text opens with a line feed, which sets it off from the help it is appended to. Its codes
// are typed out, so they must be kept in step with the constants above, with the chapter report's
// own status and with the signal sum in runMerge.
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
    // All problems are told before the run is stopped, so one attempt shows every bad name. Quiet
    // silences only the skip warnings; a problem that ends the run is told regardless.
    for (const InputFiles::Problem& problem : inputs.problems) {
        const QByteArray what = "'" + problem.name + "': " + problem.reason.toUtf8();
        if (!options.skipMissing)
            CommandLineStream::errors().message("cannot read " + what);
        else if (!options.quiet)
            CommandLineStream::errors().message("warning: skipping " + what);
    }
    if (!inputs.problems.isEmpty() && !options.skipMissing)
        return std::nullopt;
    return inputs.files;
}

// The merge job of the files, read by their bytes and shown by their texts, with what each
// option sets in it.
MergeJob jobFor(const CommandLineOptions& options, const QList<QByteArray>& files,
                const QString& standardInputPath)
{
    MergeJob job;
    for (const QByteArray& path : files) {
        MergeJob::Input input{.folder = FileNameText(NativeFolder(path)),
                              .name = FileNameText(NativeFileName(path))};
        // Text made from a name's bytes may not turn back into the same bytes. When it does not,
        // the original bytes are kept beside the text, as the text alone would not lead to the
        // file.
        if (NativePath(input.path()) != path)
            input.nativePath = path;
        // Only the place to read from changes for standard input; the folder and name stay as
        // derived from the dash.
        if (path == "-")
            input.readPath = standardInputPath;
        job.files.append(input);
    }
    job.outputPath = FileNameText(options.output);
    // A descriptor that is not negative also tells runMerge that the output goes to a stream, and
    // so to draw no progress.
    if (options.output == "-")
        job.outputDescriptor = STDOUT_FILENO;
    else if (NativePath(job.outputPath) != options.output)
        job.outputNativePath = options.output;
    // This comes after the paths are filled in, so an option's function is handed a job that
    // already has its inputs and output. Options without such a function are passed over.
    for (const CommandLineOption& option : CommandLineOptionTable())
        if (option.land)
            option.land(options, job);
    return job;
}

// What the run tells as it goes: files skipped since they were checked, characters the output
// could not hold, each file whose bytes did not all decode (not with -q), and with --verbose the
// encoding each file is read in.
void reportInto(MergeControl& control, const CommandLineOptions& options,
                const QList<QByteArray>& files)
{
    control.fileSkipped = [quiet = options.quiet](const QString& path) {
        if (!quiet)
            CommandLineStream::errors().message("warning: skipping '" + path.toUtf8() +
                                                "': not a regular file");
    };
    if (!options.quiet) {
        // These rules were already left out by the time the options were parsed, so they are told
        // at once; the callbacks below wait for the merge to call them.
        for (const QString& skipped : options.headingRulesSkipped)
            CommandLineStream::errors().message("warning: --heading-rules: leaving out the rule " +
                                                skipped.toUtf8());
        control.ruleExceeded = [](const QString& rule, const QString& file, qint64 line) {
            CommandLineStream::errors().message(
                QStringLiteral("warning: the rule '%1' ran past its time or stack limit at "
                               "'%2' line %3; such lines stay as they are")
                    .arg(rule, file)
                    .arg(line)
                    .toUtf8());
        };
        // The callback carries no count, so the message gives the limit itself as the number of
        // lines.
        control.ruleGivenUp = [](const QString& rule, const QString& file, qint64 line) {
            CommandLineStream::errors().message(
                QStringLiteral("warning: the rule '%1' ran past its limits on %2 lines and is not "
                               "tried from '%3' line %4 on")
                    .arg(rule)
                    .arg(PieceCleanup::mostExceeded)
                    .arg(file)
                    .arg(line)
                    .toUtf8());
        };
        control.foundFileRefused = [](const QString& path, const QString& reason) {
            CommandLineStream::errors().message("warning: not using the cover '" +
                                                path.toUtf8() + "': " + reason.toUtf8());
        };
        control.outputUnencodable = [encoding = options.encoding](std::uint64_t characters) {
            CommandLineStream::errors().message(
                QStringLiteral("warning: %1 characters that %2 cannot hold were written as '?'")
                    .arg(characters)
                    .arg(encoding)
                    .toUtf8());
        };
    }
    // With quiet alone the callback below would have nothing to print. With quiet and verbose
    // together it is still needed, and then gives the verbose line without the warning.
    if (options.quiet && !options.verbose)
        return;
    const bool detect = IsAutoDetectListText(options.encoding);
    // The index passed in picks the name from the copied list, so the merge must number files in
    // the order of that list.
    control.fileRead = [files, detect, chosen = options.encoding, verbose = options.verbose,
                        warn = !options.quiet](int file, const FileReading& reading) {
        // The encoding chosen is named as it was given; a detected one by its own name.
        const QString used = detect ? CodePageEncodingName(*reading.encoding) : chosen;
        const QString detected =
            reading.suggested
                ? QStringLiteral(" (detected: %1)").arg(CodePageEncodingName(*reading.suggested))
                : QString();
        const QByteArray named = "'" + files[file] + "': ";
        if (verbose) {
            QString line = QStringLiteral("%1, bytes not decoded: %2")
                               .arg(used)
                               .arg(reading.undecodableBytes) +
                           detected;
            // The count is added only when it is not zero, unlike the undecoded bytes, which the
            // verbose line gives even as 0.
            if (reading.unencodableCharacters)
                line += QStringLiteral(", characters not encoded: %1")
                            .arg(reading.unencodableCharacters);
            CommandLineStream::errors().message(named + line.toUtf8());
        }
        // Text lost in reading is told without being asked for, whatever the encoding: a merge
        // that wrote U+FFFD in place of bytes must not look like a clean one.
        if (warn && reading.undecodableBytes != 0) {
            const std::uint64_t bytes = reading.undecodableBytes;
            // One lost byte gives "1 byte did not decode in UTF-8" and three give "3 bytes did not
            // decode in UTF-8", followed by the detected encoding if one was suggested.
            const QString lost =
                QStringLiteral("%1 %2 did not decode in %3")
                    .arg(bytes)
                    .arg(bytes == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"))
                    .arg(used);
            CommandLineStream::errors().message("warning: " + named + (lost + detected).toUtf8());
        }
    };
}

int runMerge(const CommandLineOptions& options)
{
    const std::optional<QList<QByteArray>> files = checkedInputs(options);
    if (!files)
        return exitFailure;
    // Declared here so that it outlasts the job and the merge, which reach standard input through
    // its path.
    StandardInputCopy standardInput;
    if (files->contains("-")) {
        QString reason;
        // Copying happens before the job is built, so a failed read ends the run while the output
        // is still untouched.
        if (!standardInput.read(reason)) {
            CommandLineStream::errors().message("cannot read '-': " + reason.toUtf8());
            return exitFailure;
        }
    }
    const MergeJob job = jobFor(options, *files, standardInput.path());
    // The chapter check leaves before any merge callbacks exist, and its findings are printed even
    // with quiet, since they are the result asked for.
    if (options.request == CommandLineOptions::Request::CheckChapters)
        return PrintChapterProblems(job, *files);
    const bool reportOnly = options.request == CommandLineOptions::Request::RulesReport;
    if (!options.quiet) {
        for (const QString& warning : options.cleanupWarnings)
            CommandLineStream::errors().message("warning: " + warning.toUtf8());
    }
    // Quiet skips the check itself and not just its messages, which also saves reading the files
    // for it.
    if (!options.quiet && !reportOnly) {
        WarnOfChapterProblems(job, *files);
    }
    MergeControl control;
    reportInto(control, options, *files);
    // The control keeps only a pointer to this report, so it has to live until the merge has
    // returned.
    RulesReport report([](const QByteArray& line) { CommandLineStream::output().print(line); });
    if (reportOnly)
        control.rulesReport = &report;
    // Built before the try block so that the handler for a cancelled merge can still ask it which
    // signal arrived.
    SignalCancel interrupts(control);
    try {
        // Progress only where someone watches it, and never mixed into a stream on a terminal.
        std::optional<ProgressLine> progress;
        if (CommandLineStream::errors().isTerminal() && job.outputDescriptor < 0 &&
            !options.quiet && !reportOnly) {
            QStringList names;
            for (const MergeJob::Input& input : job.files)
                names << input.name;
            progress.emplace(control, names);
        }
        MergeFiles(job, control);
    } catch (const MergeCancelled&) {
        // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143. A cancel with no recorded signal
        // counts as SIGINT.
        return 128 + (interrupts.signal() ? interrupts.signal() : SIGINT);
    } catch (const Exception& error) {
        CommandLineStream::errors().print(
            (ErrorReportText(error, QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return exitFailure;
    } catch (const std::exception& error) {
        // A standard exception is put into the same ClassName and Message lines that the exit
        // status text promises, with a fixed class name.
        CommandLineStream::errors().print(
            QByteArray("ClassName: Exception\nMessage: ").append(error.what()).append('\n'));
        return exitFailure;
    }
    return 0;
}

} // namespace

bool CommandLineMakesBook(const QList<QByteArray>& arguments)
{
    QString usageError;
    // A usage error simply makes the answer false here; RunCommandLine parses the arguments itself
    // and reports it.
    const CommandLineOptions options = ParseCommandLine(arguments, usageError, false);
    return usageError.isEmpty() && options.book &&
           options.request == CommandLineOptions::Request::Merge;
}

int RunCommandLine(const QList<QByteArray>& arguments)
{
    // An argument list can be empty, without even the program's name, so the help then falls back
    // on a fixed one.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("txtmerge-cli") : FileNameText(arguments.first());
    QString usageError;
    const CommandLineOptions options = ParseCommandLine(arguments, usageError);
    if (!usageError.isEmpty()) {
        CommandLineStream::errors().message(usageError.toUtf8());
        CommandLineStream::errors().print("\n" + CommandLineHelp(program).toUtf8());
        return exitUsage;
    }
    // Help and version return before any input is looked at. The three remaining requests go on
    // together, and runMerge tells them apart.
    switch (options.request) {
    case CommandLineOptions::Request::Help:
        CommandLineStream::output().print(CommandLineHelp(program).toUtf8() + exitStatusText);
        return 0;
    case CommandLineOptions::Request::Version:
        CommandLineStream::output().print("txtmerge-cli " + VersionMark().toUtf8() + '\n');
        return 0;
    case CommandLineOptions::Request::Merge:
    case CommandLineOptions::Request::CheckChapters:
    case CommandLineOptions::Request::RulesReport:
        break;
    }
    return runMerge(options);
}

} // namespace txtmerge
