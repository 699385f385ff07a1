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
                                     std::uint64_t budget, std::uint64_t inputBytes,
                                     WorkerThreads& workers, unsigned shards)
    : m_job(job), m_control(control), m_budget(budget), m_workers(workers),
      m_distinct(std::make_unique<RepeatedLineShards>(shards, &workers)),
      m_faultAhead(faultAheadFor(inputBytes, budget))
{
}

void DeleteRepeatLines::take(const LineList& lines, StoredTextWriter& writer, YieldTimer& timer)
{
    if (!m_spill && !m_distinct->hasRoomFor(lines)) {
        writeWaiting(writer, timer);
        goToDisk();
    }
    if (m_spill) {
        m_spill->add(lines);
        return;
    }
    if (FirstOccurrences* store = m_distinct->onlyStore()) {
        if (store->reserveMoves(lines))
            m_faultAhead.stop();  // the records are about to grow, and may move
        store->reserveFor(lines);
        m_faultAhead.follow(store->records(), store->recordBytes(), store->recordCapacity());
    }
    m_control.checkpoint(MergeStage::RemovalInMemory);
    m_verdicts.clear();
    if (m_distinct->count() == 1) {
        m_distinct->judgeIncoming(lines, timer, &m_verdicts);
        gatherKept(lines);
        writer.add(m_keptText.data(), m_keptText.size(), &timer);
    } else {
        // The merge's thread writes the lines kept before while the shards judge these: the
        // writer waits on the system, the shards on memory.
        m_distinct->judgeIncoming(lines, timer, &m_verdicts,
                                  [&] { writeWaiting(writer, timer); });
        gatherKept(lines);
        m_keptText.swap(m_waiting);
    }
    if (m_distinct->memoryUsed() > m_budget) {
        writeWaiting(writer, timer);
        goToDisk();
    }
}

void DeleteRepeatLines::writeWaiting(StoredTextWriter& writer, YieldTimer& timer)
{
    if (m_waiting.empty())
        return;
    writer.add(m_waiting.data(), m_waiting.size(), &timer);
    m_waiting.clear();
}

// The runs of first occurrences are gathered first: a writer that encodes pays for each call.
void DeleteRepeatLines::gatherKept(const LineList& lines)
{
    m_keptText.clear();
    const std::size_t count = m_verdicts.size();
    for (std::size_t first = 0; first < count;) {
        if (!m_verdicts[first]) {
            ++first;
            continue;
        }
        std::size_t end = first + 1;
        while (end < count && m_verdicts[end])
            ++end;
        const char* from = lines.storedText(qsizetype(first));
        m_keptText.append(from, std::size_t(lines.storedText(qsizetype(end)) - from));
        first = end;
    }
}

void DeleteRepeatLines::fileBegins(std::size_t file)
{
    m_file = file;
    if (m_spill)
        m_fileStarts.emplace_back(m_spill->linesGiven(), file);
}

// The first occurrences come back from the disk a line at a time, with their places: they are
// gathered into blocks of one file each, so that the characters the encoding cannot hold are
// counted for the file they are in.
void DeleteRepeatLines::finish(StoredTextWriter& writer, YieldTimer& timer)
{
    writeWaiting(writer, timer);
    if (!m_spill)
        return;
    constexpr std::size_t block = std::size_t(4) << 20;
    std::size_t next = 0;      // into m_fileStarts: the first file not begun
    std::size_t blockFile = 0; // of the lines in m_keptText
    const auto flush = [&] {
        const std::uint64_t before = writer.unencodableCharacters();
        writer.add(m_keptText.data(), m_keptText.size(), &timer);
        if (const std::uint64_t added = writer.unencodableCharacters() - before) {
            if (m_unencodableLater.size() <= blockFile)
                m_unencodableLater.resize(blockFile + 1);
            m_unencodableLater[blockFile] += added;
        }
        m_keptText.clear();
    };
    m_keptText.clear();
    m_spill->finishInOrder([&](std::uint64_t place, const char* stored, std::size_t size) {
        std::size_t file = blockFile;
        while (next < m_fileStarts.size() && m_fileStarts[next].first <= place)
            file = m_fileStarts[next++].second;
        if (file != blockFile || m_keptText.size() >= block) {
            flush();
            blockFile = file;
        }
        m_keptText.append(stored, size);
        m_keptText.append("\r\n", 2);
    });
    flush();
}

void DeleteRepeatLines::goToDisk()
{
    m_faultAhead.stop();
    m_spill = GoOnOnDisk(m_job, m_control, m_budget, std::move(m_distinct), m_workers);
    // The lines of the file under way from here on go to the disk too.
    m_fileStarts.emplace_back(m_spill->linesGiven(), m_file);
}

std::unique_ptr<RepeatedLineSpill> GoOnOnDisk(const MergeJob& job, MergeControl& control,
                                              std::uint64_t budget,
                                              std::unique_ptr<RepeatedLineShards> known,
                                              WorkerThreads& workers)
{
    // About how many bytes of lines will come: half as much again as the bytes of the inputs
    // left to read, for their decoding and the spill's records.
    const std::int64_t left = std::max<std::int64_t>(control.bytesTotal() - control.bytesDone(), 0);
    const unsigned shards = known->count();
    return std::make_unique<RepeatedLineSpill>(
        job.outputDescriptor >= 0 ? QByteArray("-") : job.outputToWrite(), budget,
        std::uint64_t(left) * 3 / 2, control.removalProgress(), std::move(known), &workers,
        shards);
}

} // namespace txtmerge
