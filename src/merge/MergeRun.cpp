#include "MergeRun.h"

#include "base/Errors.h"
#include "base/MemoryBudget.h"
#include "base/YieldTimer.h"
#include "FileNameLine.h"
#include "io/ByteSink.h"
#include "io/DescriptorSink.h"
#include "io/LineReadAhead.h"
#include "io/SafeFileWriter.h"
#include "io/StoredTextWriter.h"
#include "MergeControl.h"
#include "MergeJob.h"
#include "RepeatedLineRemoval.h"
#include "text/LineList.h"

#include <algorithm>
#include <new>
#include <optional>
#include <sys/stat.h>

namespace txtmerge {

namespace {

const QString separatorLine = QStringLiteral("  ");
// Pieces of up to this size are read, decoded and written at a time; a small job takes smaller
// ones, so that its few pieces in flight stay small beside it.
constexpr std::uint64_t mostPieceBytes = std::uint64_t(8) << 20;
constexpr std::uint64_t leastPieceBytes = std::uint64_t(2) << 20;
// Memory besides the removal's: the pieces in flight, the output's blocks, the program itself.
constexpr std::uint64_t otherMemory = std::uint64_t(128) << 20;

// Swallows the output when it cannot be created: the inputs are still gone through, so that the
// failure reported is the first one the run meets.
class NoOutput final : public ByteSink
{
public:
    void write(const char*, std::size_t) override {}
};

// Hands the output's bytes on; a cancel stops the run between two blocks.
class CheckedSink final : public ByteSink
{
public:
    CheckedSink(ByteSink& to, MergeControl& control) : m_to(to), m_control(control) {}
    void write(const char* data, std::size_t size) override
    {
        const MergeStage stage = m_control.stage();
        m_control.checkpoint(MergeStage::Writing);
        m_to.write(data, size);
        m_control.checkpoint(stage);
    }

private:
    ByteSink& m_to;
    MergeControl& m_control;
};


std::int64_t sizeOf(const QByteArray& path)
{
    struct stat status;
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return status.st_size;
}

} // namespace

std::uint64_t RemovalBudgetWithin(std::uint64_t processBytes)
{
    return std::max(processBytes > otherMemory ? processBytes - otherMemory : 0, processBytes / 4);
}

void MergeFiles(const MergeJob& job, MergeControl& control)
{
    try {
        const TextEncoding& encoding = *job.encoding;
        std::unique_ptr<SafeFileWriter> file;
        std::unique_ptr<DescriptorSink> stream;
        std::exception_ptr cannotCreate;
        if (job.outputDescriptor >= 0) {
            stream = std::make_unique<DescriptorSink>(job.outputDescriptor);
        } else {
            try {
                file = std::make_unique<SafeFileWriter>(job.outputToWrite(), job.outputPath);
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
        CheckedSink sink(output ? *output : nowhere, control);
        StoredTextWriter writer(sink, encoding, false);
        std::optional<DeleteRepeatLines> removal;
        if (job.deleteRepeat && output)
            removal.emplace(job, control, std::uint64_t(total));
        const std::function<void()> yield = [&control] { control.checkpoint(control.stage()); };
        YieldTimer timer(yield);
        LineList extra; // a file-name or separator line
        auto put = [&](const LineList& lines) {
            if (lines.mayHoldLoneSurrogates())
                writer.noteLoneSurrogates();
            if (removal)
                removal->take(lines, writer, timer);
            else
                writer.add(lines.storedText(0), lines.storedSize(), &timer);
        };

        const auto pieceBytes =
            std::size_t(std::clamp(std::uint64_t(total) / 16, leastPieceBytes, mostPieceBytes));
        LineReadAhead reader(std::move(inputs), pieceBytes, !output);
        while (std::unique_ptr<LinePiece> piece = reader.next()) {
            control.setCurrentFile(int(piece->file));
            control.checkpoint(MergeStage::Reading);
            const MergeJob::Input& input = job.files[piece->file];
            if (piece->skipped) {
                if (control.fileSkipped)
                    control.fileSkipped(input.path());
            } else {
                if (piece->first && job.addFileName) {
                    extra.Clear();
                    extra.Add(FileNameLine(input.name));
                    put(extra);
                }
                put(piece->lines);
                if (piece->last && job.addBlankLine) {
                    extra.Clear();
                    extra.Add(separatorLine);
                    put(extra);
                }
                control.addDone(std::int64_t(piece->fileBytes));
                if (piece->last && output && control.fileRead)
                    control.fileRead(int(piece->file), {piece->encoding, piece->undecodableBytes,
                                                        piece->suggested});
            }
            reader.giveBack(std::move(piece));
        }
        if (cannotCreate)
            std::rethrow_exception(cannotCreate);
        if (removal)
            removal->finish(writer, timer);
        writer.finish();
        if (file) {
            file->sync();
            control.checkpoint(MergeStage::Replacing);
            file->replace();
        }
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

} // namespace txtmerge
