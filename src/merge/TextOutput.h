#pragma once

#include "MergeOutput.h"
#include "RepeatedLineRemoval.h"
#include "base/YieldTimer.h"
#include "io/StoredTextWriter.h"
#include "text/LineList.h"

#include <optional>

namespace txtmerge {

class ByteSink;
class MergeControl;
class WorkerThreads;

// The merge as a text file in the job's encoding: for each file its file-name line (when asked
// for), its lines and the separator line (when asked for), repeated lines removed (when asked
// for), the first occurrence of each staying.
class TextOutput final : public MergeOutput
{
public:
    // removalBudget: the memory the removal of repeated lines may hold before it goes on on the
    // disk; 0 when no line goes. removalShards: how many judge side by side, on workers, which
    // outlive this.
    TextOutput(ByteSink& sink, const MergeJob& job, MergeControl& control,
               std::uint64_t removalBudget, std::uint64_t inputBytes, WorkerThreads& workers,
               unsigned removalShards);

    void fileBegins(const MergeJob::Input& input) override;
    void take(const LineList& lines, bool lastLineOpen) override;
    // Without the removal, which judges lines whole, a line may come in parts.
    bool takesLinesInParts() const override { return !m_removal; }
    void fileEnds() override;
    void finish() override;
    std::uint64_t unencodableCharacters() const override
    {
        return m_writer.unencodableCharacters();
    }
    bool writesLater() const override { return m_removal && m_removal->onDisk(); }
    std::uint64_t unencodableCharactersLater(std::size_t file) const override
    {
        return m_removal ? m_removal->unencodableCharactersLater(file) : 0;
    }

private:
    void put(const LineList& lines, bool lastLineOpen = false);

    const MergeJob& m_job;
    StoredTextWriter m_writer;
    std::optional<DeleteRepeatLines> m_removal;
    YieldTimer m_timer;
    LineList m_extra;  // a file-name or separator line
    std::size_t m_files = 0; // begun so far
};

} // namespace txtmerge
