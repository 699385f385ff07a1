#include "MergeRun.h"

#include "base/Errors.h"
#include "BookOutput.h"
#include "io/ByteSink.h"
#include "io/DescriptorSink.h"
#include "io/LineReadAhead.h"
#include "io/SafeFileWriter.h"
#include "MemoryPlan.h"
#include "MergeControl.h"
#include "MergeJob.h"
#include "TextOutput.h"
#include "text/ChapterHeading.h"
#include "text/LineList.h"

#include <algorithm>
#include <new>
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

// Where a book for standard output is made whole first, in a file of no name: a zip archive's
// entries have their sizes written into them afterwards, which a stream cannot take.
QByteArray bookSpoolFolder()
{
    const QByteArray folder = qgetenv("TMPDIR");
    return folder.isEmpty() ? QByteArray("/var/tmp") : folder;
}

ChapterHeading headingsOf(const MergeJob& job)
{
    if (job.chapterPattern.isEmpty())
        return ChapterHeading();
    QString error;
    std::optional<ChapterHeading> headings = ChapterHeading::fromPattern(job.chapterPattern, error);
    if (!headings)
        throw Exception(QStringLiteral("Invalid chapter pattern: ") + error);
    return std::move(*headings);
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
        const TextEncoding& encoding = *job.encoding;
        // A book for standard output is made whole in a file first, then handed out.
        const bool toStream = job.outputDescriptor >= 0;
        std::unique_ptr<SafeFileWriter> file;
        std::unique_ptr<DescriptorSink> stream;
        std::exception_ptr cannotCreate;
        if (toStream && !job.book) {
            stream = std::make_unique<DescriptorSink>(job.outputDescriptor);
        } else {
            try {
                file = toStream ? SafeFileWriter::spoolIn(bookSpoolFolder())
                                : std::make_unique<SafeFileWriter>(job.outputToWrite(),
                                                                   job.outputPath);
            } catch (const Exception&) {
                cannotCreate = std::current_exception();
            }
        }
        ByteSink* const output = stream ? static_cast<ByteSink*>(stream.get()) : file.get();

        std::vector<LineReadAhead::Input> inputs;
        std::int64_t total = 0;
        for (const MergeJob::Input& input : job.files) {
            inputs.push_back({input.pathToRead(), job.detectEncodings ? nullptr : &encoding});
            total += sizeOf(input.pathToRead());
        }
        control.addToTotal(total);

        NoOutput nowhere;
        PatchableSink* const patchable =
            output ? static_cast<PatchableSink*>(file.get()) : static_cast<PatchableSink*>(&nowhere);
        CheckedSink sink(output ? *output : nowhere, patchable, control);
        MemoryPlan plan = PlanMemory(job, std::uint64_t(total));
        if (!output)
            plan.removalBudget = 0;  // nothing is written: nothing to remove
        std::unique_ptr<MergeOutput> merged;
        CancellableSink bookSink(*patchable, control);
        if (job.book)
            merged = std::make_unique<BookOutput>(bookSink, job, control, plan.removalBudget,
                                                  std::uint64_t(total), headingsOf(job));
        else
            merged = std::make_unique<TextOutput>(sink, job, control, plan.removalBudget,
                                                  std::uint64_t(total));

        const std::size_t pieceBytes = plan.pieceBytes;
        LineReadAhead reader(std::move(inputs), pieceBytes, !output);
        while (std::unique_ptr<LinePiece> piece = reader.next()) {
            control.setCurrentFile(int(piece->file));
            control.checkpoint(MergeStage::Reading);
            const MergeJob::Input& input = job.files[piece->file];
            if (piece->skipped) {
                if (control.fileSkipped)
                    control.fileSkipped(input.path());
            } else {
                if (piece->first)
                    merged->fileBegins(input);
                merged->take(piece->lines);
                if (piece->last)
                    merged->fileEnds();
                control.addDone(std::int64_t(piece->fileBytes));
                if (piece->last && output && control.fileRead)
                    control.fileRead(int(piece->file), {piece->encoding, piece->undecodableBytes,
                                                        piece->suggested});
            }
            reader.giveBack(std::move(piece));
        }
        if (cannotCreate)
            std::rethrow_exception(cannotCreate);
        merged->finish();
        if (file && toStream) {
            control.checkpoint(MergeStage::Replacing);
            file->sendTo(job.outputDescriptor);
        } else if (file) {
            file->sync();
            control.checkpoint(MergeStage::Replacing);
            file->replace();
        }
        control.setCommitted();
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

} // namespace txtmerge
