#pragma once

#include "base/PageFaultAhead.h"
#include "base/PodBuffer.h"
#include "removal/RepeatedLineShards.h"
#include "removal/RepeatedLineSpill.h"
#include "text/LineList.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace txtmerge {

class MergeControl;
struct MergeJob;
class StoredTextWriter;
class WorkerThreads;
class YieldTimer;

// The removal of repeated lines as a merge runs: every line that equals an earlier line, code
// unit for code unit (no trimming, no case folding), is left out, so the first occurrence of each
// stays and the order is kept. The lines are judged piece by piece as the files are read, and the
// first occurrences are written at once. They are held in memory while they fit the job's budget,
// judged by shards side by side on the merge's workers (RepeatedLineShards); past it, the removal
// goes on on the disk (RepeatedLineSpill), with the same result.
class DeleteRepeatLines
{
public:
    // budget: the memory it may hold before it goes on on the disk. inputBytes: the size of the
    // job's inputs, which bounds how far the store of first occurrences can grow. shards: how
    // many judge side by side (see MemoryPlan), on workers, which outlive this.
    DeleteRepeatLines(const MergeJob& job, MergeControl& control, std::uint64_t budget,
                      std::uint64_t inputBytes, WorkerThreads& workers, unsigned shards);
    DeleteRepeatLines(const DeleteRepeatLines&) = delete;
    DeleteRepeatLines& operator=(const DeleteRepeatLines&) = delete;

    // The lines taken from now on are the next file's (counting from 0).
    void fileBegins(std::size_t file);
    // Judges the next lines of the merge, writing the first occurrences it can tell at once.
    void take(const LineList& lines, StoredTextWriter& writer, YieldTimer& timer);
    // The file begun last has ended: its first occurrences judged so far are written now.
    void fileEnds(StoredTextWriter& writer, YieldTimer& timer) { writeWaiting(writer, timer); }
    // Writes the first occurrences not written yet.
    void finish(StoredTextWriter& writer, YieldTimer& timer);
    // Whether it has gone on on the disk: the lines taken since are written by finish().
    bool onDisk() const { return m_spill != nullptr; }
    // Of the file begun n-th, the characters finish() wrote that the encoding cannot hold.
    std::uint64_t unencodableCharactersLater(std::size_t file) const
    {
        return file < m_unencodableLater.size() ? m_unencodableLater[file] : 0;
    }

private:
    void goToDisk();
    // Gathers the lines judged first occurrences into m_keptText, each run of them at once.
    void gatherKept(const LineList& lines);
    void writeWaiting(StoredTextWriter& writer, YieldTimer& timer);

    const MergeJob& m_job;
    MergeControl& m_control;
    std::uint64_t m_budget;
    WorkerThreads& m_workers;
    PodBuffer<std::uint8_t> m_verdicts;  // of the lines taken last: 1 for a first occurrence
    PodBuffer<char> m_keptText;          // their first occurrences, as they are written
    // With shards side by side, those of the lines taken before, written while the shards
    // judge the next ones (and at a file's end).
    PodBuffer<char> m_waiting;
    // The first occurrences so far, all written, and their judge.
    std::unique_ptr<RepeatedLineShards> m_distinct;
    // Faults in the pages of a single shard's store as it is about to fill them; gone before
    // the store is.
    PageFaultAhead m_faultAhead;
    std::unique_ptr<RepeatedLineSpill> m_spill;
    // Once on the disk: where each file's lines begin among the spill's places, the file
    // before the spill at its first new place; and what finish() counts for each.
    std::size_t m_file = 0;
    std::vector<std::pair<std::uint64_t, std::size_t>> m_fileStarts; // place, file
    std::vector<std::uint64_t> m_unencodableLater;
};

// The removal goes on on the disk, for the job's output: the spill, which takes the first
// occurrences known so far and their shards, and judges on workers as they did.
std::unique_ptr<RepeatedLineSpill> GoOnOnDisk(const MergeJob& job, MergeControl& control,
                                              std::uint64_t budget,
                                              std::unique_ptr<RepeatedLineShards> known,
                                              WorkerThreads& workers);

} // namespace txtmerge
