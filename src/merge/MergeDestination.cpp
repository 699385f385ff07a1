/*
 * Chooses, from the job's descriptor and book flag, what stands behind sink(), patchable() and
 * commit(). The merge writes and patches first and commits last. A file or a spool reaches its
 * target only in commit(), while a plain stream has by then sent its bytes.
 */
#include "MergeDestination.h"

#include "io/DescriptorSink.h"
#include "io/PrivateTemporary.h"
#include "io/SafeFileWriter.h"
#include "MergeControl.h"
#include "MergeJob.h"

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
        // The wait for the disk comes before the checkpoint, the last point where a cancel still
        // leaves the old file in place.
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
        // Bytes sent to the descriptor cannot be taken back, so a cancel must be noticed here.
        control.checkpoint(MergeStage::Replacing);
        m_spool->sendTo(m_descriptor);
    }

private:
    int m_descriptor;
    std::unique_ptr<SafeFileWriter> m_spool;
};

} // namespace

std::unique_ptr<MergeDestination> DestinationFor(const MergeJob& job)
{
    if (job.outputDescriptor < 0)
        return std::make_unique<ReplacedFile>(job);
    // MergeFiles dereferences patchable() for a book, so a book must not get StandardOutput, which
    // returns null there.
    if (job.book)
        return std::make_unique<SpoolForStandardOutput>(job.outputDescriptor);
    return std::make_unique<StandardOutput>(job.outputDescriptor);
}

} // namespace txtmerge
