#include "RepeatedLineRemoval.h"

#include "io/StoredTextWriter.h"
#include "MergeControl.h"
#include "MergeJob.h"

#include <algorithm>

namespace txtmerge {

namespace {

// The first occurrences' store has its next pages faulted in this far ahead of its end: far
// enough to stay ahead of the merge, little against the peak; never more than an eighth of what
// the inputs can add to the store, so that a small job takes in few pages it will not use.
constexpr std::uint64_t faultAheadBytes = std::uint64_t(64) << 20;

std::size_t faultAheadFor(std::uint64_t inputBytes, std::uint64_t budget)
{
    return std::size_t(std::min({faultAheadBytes, inputBytes / 8, budget / 8}));
}

} // namespace

DeleteRepeatLines::DeleteRepeatLines(const MergeJob& job, MergeControl& control,
                                     std::uint64_t budget, std::uint64_t inputBytes)
    : m_job(job), m_control(control), m_budget(budget),
      m_faultAhead(faultAheadFor(inputBytes, budget)),
      m_filter(std::make_unique<RepeatedLineFilter>(m_distinct))
{
}

void DeleteRepeatLines::take(const LineList& lines, StoredTextWriter& writer, YieldTimer& timer)
{
    if (m_spill) {
        m_spill->add(lines);
        return;
    }
    const qsizetype before = m_distinct.Count();
    if (m_distinct.storedSize() + lines.storedSize() > m_distinct.storedCapacity())
        m_faultAhead.stop();  // the buffer is about to grow, and may move
    m_distinct.reserveFor(lines);
    m_faultAhead.follow(m_distinct.storedText(0), m_distinct.storedSize(),
                        m_distinct.storedCapacity());
    m_control.checkpoint(MergeStage::RemovalInMemory);
    m_filter->judgeIncoming(lines, timer);
    const char* start = m_distinct.storedText(before);
    const std::size_t written = std::size_t(start - m_distinct.storedText(0));
    writer.add(start, m_distinct.storedSize() - written, &timer);
    if (m_distinct.memoryUsed() + m_filter->memoryUsed() > m_budget)
        goToDisk();
}

void DeleteRepeatLines::finish(StoredTextWriter& writer, YieldTimer& timer)
{
    if (m_spill)
        m_spill->finish(
            [&](const char* stored, std::size_t size) { writer.add(stored, size, &timer); });
}

void DeleteRepeatLines::goToDisk()
{
    m_spill = GoOnOnDisk(m_job, m_control, m_budget, m_distinct);
    m_filter.reset();
    m_faultAhead.stop();
    m_distinct = LineList();
}

std::unique_ptr<RepeatedLineSpill> GoOnOnDisk(const MergeJob& job, MergeControl& control,
                                              std::uint64_t budget, const LineList& known)
{
    // About how many bytes of lines will come: those known and half as much again as the
    // bytes of the inputs left to read, for their decoding and the spill's records.
    const std::int64_t left = std::max<std::int64_t>(control.bytesTotal() - control.bytesDone(), 0);
    auto spill = std::make_unique<RepeatedLineSpill>(
        job.outputDescriptor >= 0 ? QByteArray("-") : job.outputToWrite(), budget,
        std::uint64_t(known.storedSize()) + std::uint64_t(left) * 3 / 2,
        control.removalProgress());
    spill->addKnown(known);
    return spill;
}

} // namespace txtmerge
