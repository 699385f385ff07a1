/*
 * Decides from the job where a merge's bytes go and holds them until they can be handed over.
 * DestinationFor picks the destination, the merge writes through its sink, or through seriesBook
 * for a series, and calls commit once the writing is done. Where output is held back, commit
 * passes the Replacing checkpoint before anything reaches its final place, so a cancel up to there
 * leaves the earlier output as it was. A plain stream has nothing held back, and its commit does
 * nothing.
 */
#include "MergeDestination.h"

#include "base/Errors.h"
#include "io/DescriptorSink.h"
#include "io/PrivateTemporary.h"
#include "io/SafeFileWriter.h"
#include "MergeControl.h"
#include "MergeJob.h"
#include "text/FileNameText.h"

#include <vector>

namespace txtmerge {

namespace {

class ReplacedFile final : public MergeDestination
{
public:
    explicit ReplacedFile(const MergeJob& job) : m_file(job.outputToWrite(), job.outputPath) {}
    ByteSink& sink() override { return m_file; }
    PatchableSink* patchable() override { return &m_file; }
    void commit(MergeControl& control) override
    {
        // Syncing comes before the checkpoint because it can take long or fail: after the
        // checkpoint, only the replacing is left.
        m_file.sync();
        control.checkpoint(MergeStage::Replacing);
        m_file.replace();
    }

private:
    SafeFileWriter m_file;
};

class StandardOutput final : public MergeDestination
{
public:
    explicit StandardOutput(int descriptor) : m_stream(descriptor) {}
    ByteSink& sink() override { return m_stream; }
    PatchableSink* patchable() override { return nullptr; }
    void commit(MergeControl&) override {}

private:
    DescriptorSink m_stream;
};

class SpoolForStandardOutput final : public MergeDestination
{
public:
    explicit SpoolForStandardOutput(int descriptor)
        : m_descriptor(descriptor), m_spool(SafeFileWriter::spoolIn(TemporaryFolder()))
    {
    }
    ByteSink& sink() override { return *m_spool; }
    PatchableSink* patchable() override { return m_spool.get(); }
    void commit(MergeControl& control) override
    {
        // The last chance to cancel: until here the descriptor has received nothing.
        control.checkpoint(MergeStage::Replacing);
        m_spool->sendTo(m_descriptor);
    }

private:
    int m_descriptor;
    std::unique_ptr<SafeFileWriter> m_spool;
};

// What is written into a series but into one of its books: nothing, ever.
class NoBook final : public PatchableSink
{
public:
    void write(const char*, std::size_t) override { throw StreamWriteError(); }
    void patch(std::uint64_t, const char*, std::size_t) override { throw StreamWriteError(); }
};

class SeriesFiles final : public MergeDestination
{
public:
    explicit SeriesFiles(const MergeJob& job) : m_output(job.outputToWrite()) {}
    ByteSink& sink() override { return m_none; }
    PatchableSink* patchable() override { return &m_none; }
    PatchableSink* seriesBook(int number) override
    {
        // Books are opened strictly in turn: with two open, only number 3 is accepted. A repeated
        // or skipped number gives null.
        if (number != int(m_books.size()) + 1)
            return nullptr;
        // The book before is whole: on the disk now, its blocks and its thread gone.
        if (!m_books.empty())
            m_books.back()->sync();
        const QByteArray path = SeriesBookPath(m_output, number);
        m_books.push_back(std::make_unique<SafeFileWriter>(path, FileNameText(path)));
        return m_books.back().get();
    }
    void commit(MergeControl& control) override
    {
        if (!m_books.empty())
            m_books.back()->sync();
        // By now every book is synced, the earlier ones when their successor was opened, so one
        // checkpoint covers the whole series.
        control.checkpoint(MergeStage::Replacing);
        for (const auto& book : m_books)
            book->replace();
    }

private:
    QByteArray m_output;
    NoBook m_none;
    // Held by pointer so that a sink handed out by seriesBook keeps its address when the vector
    // grows.
    std::vector<std::unique_ptr<SafeFileWriter>> m_books;
};

} // namespace

QByteArray SeriesBookPath(const QByteArray& output, int number)
{
    const qsizetype slash = output.lastIndexOf('/');
    qsizetype dot = output.lastIndexOf('.');
    // Also catches a dot in a folder's name: in "/a.b/book" the dot is at 2 and the slash at 4, so
    // the number goes at the end.
    if (dot <= slash + 1)
        dot = output.size(); // no extension (a name that starts with a dot has none)
    return output.left(dot) + " (" + QByteArray::number(number) + ")" + output.mid(dot);
}

std::unique_ptr<MergeDestination> DestinationFor(const MergeJob& job)
{
    // A split book bound for a descriptor falls through to the spool, which offers book 1 only.
    if (job.book && job.bookSplit != MergeJob::Split::None && job.outputDescriptor < 0)
        return std::make_unique<SeriesFiles>(job);
    if (job.outputDescriptor < 0)
        return std::make_unique<ReplacedFile>(job);
    if (job.book)
        return std::make_unique<SpoolForStandardOutput>(job.outputDescriptor);
    return std::make_unique<StandardOutput>(job.outputDescriptor);
}

} // namespace txtmerge
