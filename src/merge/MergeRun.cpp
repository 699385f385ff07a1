#include "MergeRun.h"

#include "base/Errors.h"
#include "base/UsableProcessors.h"
#include "BookOutput.h"
#include "book/BookFont.h"
#include "conversion/ScriptConversion.h"
#include "ConvertedPieces.h"
#include "HeadingChoice.h"
#include "io/ByteSink.h"
#include "io/LineReadAhead.h"
#include "MemoryPlan.h"
#include "MergeControl.h"
#include "MergeDestination.h"
#include "MergeJob.h"
#include "rules/HeadingFinder.h"
#include "rules/HeadingRulesFile.h"
#include "PieceCleanup.h"
#include "RulesReportOutput.h"
#include "text/FileNameText.h"
#include "text/LineList.h"
#include "TextOutput.h"

#include <algorithm>
#include <deque>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace txtmerge {

namespace {

// Swallows the output when it cannot be created: the inputs are still gone through, so that the
// failure reported is the first one the run meets.
class NoOutput final : public PatchableSink
{
public:
    void write(const char*, std::size_t) override {}
    void patch(std::uint64_t, const char*, std::size_t) override {}
};

// Hands the output's bytes on; a cancel stops the run between two blocks. Patches go to a sink
// that takes them (a file; a book never goes to a stream straight).
class CheckedSink final : public PatchableSink
{
public:
    CheckedSink(ByteSink& to, PatchableSink* patchable, MergeControl& control)
        : m_to(to), m_patchable(patchable), m_control(control)
    {
    }
    void write(const char* data, std::size_t size) override
    {
        const MergeStage stage = m_control.stage();
        m_control.checkpoint(MergeStage::Writing);
        m_to.write(data, size);
        m_control.checkpoint(stage);
    }
    void patch(std::uint64_t offset, const char* data, std::size_t size) override
    {
        if (!m_patchable)
            throw StreamWriteError();
        m_patchable->patch(offset, data, size);
    }

private:
    ByteSink& m_to;
    PatchableSink* m_patchable;
    MergeControl& m_control;
};

// A book's bytes reach the output on the zip writer's thread: there they only look for a cancel.
// The merge's checkpoints, with their stages and hooks, stay on the merge's thread.
class CancellableSink final : public PatchableSink
{
public:
    CancellableSink(PatchableSink& to, const MergeControl& control) : m_to(to), m_control(control)
    {
    }
    void write(const char* data, std::size_t size) override
    {
        if (m_control.cancelled())
            throw MergeCancelled();
        m_to.write(data, size);
    }
    void patch(std::uint64_t offset, const char* data, std::size_t size) override
    {
        m_to.patch(offset, data, size);
    }

private:
    PatchableSink& m_to;
    const MergeControl& m_control;
};

// The book's heading rules: the one pattern, the rules file, or the shipped ones, with the
// exclusions. The command line has checked them; a file changed since is a failure of the run.
HeadingRuleSet headingsOf(const MergeJob& job)
{
    QString error;
    std::optional<HeadingRuleSet> rules;
    if (!job.chapterPattern.isEmpty()) {
        rules = HeadingRuleSet::ofPattern(job.chapterPattern, error);
        if (!rules)
            throw Exception(QStringLiteral("Invalid chapter pattern: ") + error);
    } else if (!job.headingRules.isEmpty()) {
        QStringList skipped;
        rules = ReadHeadingRulesFile(job.headingRules, error, skipped);
        if (!rules)
            throw Exception(QStringLiteral("Invalid heading rules: ") + error);
    } else if (!job.headingRulesText.isEmpty()) {
        QStringList skipped;
        rules = HeadingRuleSet::ofJson(job.headingRulesText, error, skipped);
        if (!rules)
            throw Exception(QStringLiteral("Invalid heading rules: ") + error);
    } else {
        rules = HeadingRuleSet::shipped();
    }
    for (const QString& exclusion : job.headingExclusions)
        if (!rules->addExclusion(exclusion, error))
            throw Exception(QStringLiteral("Invalid heading exclusion: ") + error);
    return std::move(*rules);
}

std::int64_t sizeOf(const QByteArray& path)
{
    struct stat status;
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return status.st_size;
}

} // namespace

void MergeFiles(const MergeJob& job, MergeControl& control)
{
    try {
        // The run's worker threads, for the conversion and the book's deflating alike, as many
        // as the memory plan gives; declared first, so that they are joined last, once
        // everything that hands them jobs is gone.
        std::optional<WorkerThreads> workers;
        // Made first, so that it outlives whatever writes into it: the book's zip writer writes
        // from a thread of its own until it is gone. When it cannot be made, the inputs are
        // still opened, so that an unreadable input is the failure reported.
        std::unique_ptr<MergeDestination> destination;
        std::exception_ptr cannotCreate;
        // The rules report writes nothing, but goes through the lines as the merge would.
        const bool reportOnly = control.rulesReport != nullptr;
        try {
            if (!reportOnly)
                destination = DestinationFor(job);
        } catch (const Exception&) {
            cannotCreate = std::current_exception();
        }
        const bool readsLines = destination || reportOnly;

        std::vector<LineReadAhead::Input> inputs;
        std::int64_t total = 0;
        for (const MergeJob::Input& input : job.files) {
            inputs.push_back({input.pathToRead(), job.detectEncodings ? nullptr : job.encoding});
            total += sizeOf(input.pathToRead());
        }
        control.addToTotal(total);
        // Simplified or Traditional: every line converted before the removal judges it.
        std::unique_ptr<ScriptConversion> conversion;
        if (!job.conversion.isEmpty())
            conversion = std::make_unique<ScriptConversion>(job.conversion);

        // A font for a book, read before the plan, which counts it.
        std::optional<BookFontFile> font;
        if (job.book && !job.bookFont.isEmpty()) {
            QString error;
            font = ReadBookFont(job.bookFont, job.bookFontFace, error);
            if (!font)
                throw CannotOpenFile(FileNameText(job.bookFont), error);
        }

        // What the merge writes into: the destination through checkpoints (a text), or through
        // a sink that only looks for a cancel (a book, from its zip writer's thread).
        NoOutput nowhere;
        PatchableSink* const patchable = destination ? destination->patchable() : &nowhere;
        CheckedSink checked(destination ? destination->sink() : nowhere, patchable, control);
        // A book's sinks, one a book of a series: each only looks for a cancel.
        std::deque<CancellableSink> bookSinks;
        const bool cleans = PieceCleanup::wanted(job);
        const MemoryNeeds needs{.tableBytes = (conversion ? conversion->memoryUsed() : 0) +
                                              PieceCleanup::memoryOf(job),
                                .conversion = conversion != nullptr,
                                .cleanup = cleans,
                                .workerBytes = cleans ? PieceCleanup::workerMemory : 0,
                                .book = job.book,
                                .bookSeries = job.book && job.bookSplit != MergeJob::Split::None,
                                .fontBytes = font ? std::uint64_t(font->bytes.size()) : 0,
                                .fontSubsetBytes = font ? FontSubsetBytes(*font) : 0,
                                .workers = WorkerThreads::perCore(),
                                .processors = UsableProcessors()};
        MemoryPlan plan = PlanMemory(job, std::uint64_t(total), needs);
        workers.emplace(plan.workers);
        if (!destination)
            plan.removalBudget = 0;  // nothing is written: nothing to remove
        // A book's headings: the rules, and the finder that chooses one and keeps the levels.
        std::optional<HeadingRuleSet> headingRules;
        std::unique_ptr<HeadingFinder> headings;
        if (job.book) {
            headingRules.emplace(headingsOf(job));
            headings = std::make_unique<HeadingFinder>(*headingRules);
        }
        // Junk lines go before anything else sees the lines: conversion, removal, headings.
        std::optional<PieceCleanup> cleanup;
        if (cleans && readsLines)
            cleanup.emplace(job, control, plan.workers, conversion.get(),
                            headingRules ? &*headingRules : nullptr);
        std::unique_ptr<MergeOutput> merged;
        if (reportOnly) {
            merged = std::make_unique<RulesReportOutput>(job, control, headings.get(),
                                                         cleanup ? &*cleanup : nullptr);
        } else if (job.book) {
            const auto openBook = [&](int number) -> PatchableSink& {
                PatchableSink* to = destination ? destination->seriesBook(number) : &nowhere;
                if (!to)
                    throw Exception(QStringLiteral("No book %1 in this output").arg(number));
                return bookSinks.emplace_back(*to, control);
            };
            merged = std::make_unique<BookOutput>(openBook, job, control, plan.removalBudget,
                                                  plan.coverBytes, *headings, *workers,
                                                  conversion.get(), std::move(font),
                                                  plan.removalShards);
        } else {
            merged = std::make_unique<TextOutput>(checked, job, control, plan.removalBudget,
                                                  std::uint64_t(total), *workers,
                                                  plan.removalShards);
        }

        // A line longer than a piece comes in parts where the output takes them and nothing
        // converts it: a conversion's phrases may span any cut. The report converts it too, but
        // shows no line so long.
        if (headings)
            merged =
                std::make_unique<HeadingChoice>(std::move(merged), *headings, control.ruleExceeded);
        LineReadAhead reader(std::move(inputs), plan.pieceBytes, !readsLines, plan.piecesConverted,
                             merged->takesLinesInParts() && (!conversion || reportOnly));
        ConvertedPieces pieces(reader, readsLines ? conversion.get() : nullptr, *workers,
                               plan.piecesConverted, cleanup ? &*cleanup : nullptr);
        std::uint64_t unencodableBefore = 0;  // at the start of the current file
        // Files whose last lines the output writes only at its end: how each was read, told
        // once its count is whole. Each has its place in the list and among the files begun.
        struct Deferred
        {
            int file;
            std::size_t begun;
            FileReading reading;
        };
        std::vector<Deferred> deferred;
        std::size_t begun = 0;
        while (std::unique_ptr<LinePiece> piece = pieces.next()) {
            control.setCurrentFile(int(piece->file));
            control.checkpoint(MergeStage::Reading);
            const MergeJob::Input& input = job.files[piece->file];
            if (piece->skipped) {
                if (control.fileSkipped)
                    control.fileSkipped(input.path());
            } else {
                if (piece->first) {
                    unencodableBefore = merged->unencodableCharacters();
                    // The file-name line and a chapter's title from the name, converted too.
                    MergeJob::Input shown = input;
                    if (cleanup)
                        shown.name = cleanup->shownName(shown.name);
                    if (conversion)
                        shown.name = conversion->convert(shown.name);
                    merged->fileBegins(shown);
                }
                merged->take(piece->lines, piece->lastLineOpen);
                if (piece->last)
                    merged->fileEnds();
                control.addDone(std::int64_t(piece->fileBytes));
                if (piece->last && destination && control.fileRead) {
                    const FileReading reading{piece->encoding, piece->undecodableBytes,
                                              piece->suggested,
                                              merged->unencodableCharacters() - unencodableBefore};
                    if (merged->writesLater())
                        deferred.push_back({int(piece->file), begun, reading});
                    else
                        control.fileRead(int(piece->file), reading);
                }
                begun += piece->last;
            }
            pieces.giveBack(std::move(piece));
        }
        if (cannotCreate)
            std::rethrow_exception(cannotCreate);
        merged->finish();
        if (reportOnly)
            return;
        for (Deferred& file : deferred) {
            file.reading.unencodableCharacters += merged->unencodableCharactersLater(file.begun);
            control.fileRead(file.file, file.reading);
        }
        if (const std::uint64_t unencodable = merged->unencodableCharacters();
            unencodable != 0 && destination && control.outputUnencodable)
            control.outputUnencodable(unencodable);
        merged.reset();  // a book's zip writer and its thread go before the output is committed
        destination->commit(control);
        control.setCommitted();
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

} // namespace txtmerge
