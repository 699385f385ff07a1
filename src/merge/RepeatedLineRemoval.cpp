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
    const std::int64_t left =
        std::max<std::int64_t>(m_control.bytesTotal() - m_control.bytesDone(), 0);
    m_spill = std::make_unique<RepeatedLineSpill>(
        m_job.outputToWrite(), m_budget,
        std::uint64_t(m_distinct.storedSize()) + std::uint64_t(left) * 3 / 2, m_control);
    m_spill->addKnown(m_distinct);
    m_filter.reset();
    m_faultAhead.stop();
    m_distinct = LineList();
}

} // namespace txtmerge
