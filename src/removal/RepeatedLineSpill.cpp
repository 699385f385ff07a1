#include "RepeatedLineSpill.h"

#include "base/Errors.h"
#include "FirstOccurrences.h"
#include "io/PrivateTemporary.h"
#include "RepeatedLineFilter.h"
#include "RepeatedLineShards.h"
#include "SideBySide.h"
#include "SpillFiles.h"
#include "text/LineHash.h"
#include "text/LineList.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <queue>
#include <sys/resource.h>
#include <unistd.h>

namespace txtmerge {

using spillfiles::headerSize;

namespace {

constexpr std::size_t linesPerBatch = 4096;
constexpr std::size_t splitInto = 8;
constexpr int deepestSplit = 4;
// Spill files open at once, for writing buckets or reading them back: at most this many, fewer
// where the limit on open files leaves less room.
constexpr std::size_t mostFilesAtOnce = 64;
constexpr std::size_t leastFilesAtOnce = splitInto;
// Each open file's buffer: a share of the budget, within these bounds.
constexpr std::size_t mostBufferSize = std::size_t(256) << 10;
constexpr std::size_t leastBufferSize = std::size_t(16) << 10;

// Half the room the limit on open files leaves this process, so that what else the run opens
// still finds some.
std::size_t filesAtOnce()
{
    std::uint64_t most = mostFilesAtOnce;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        std::uint64_t open = 0;
        if (DIR* folder = ::opendir("/proc/self/fd")) {
            while (const dirent* entry = ::readdir(folder))
                open += entry->d_name[0] != '.';
            ::closedir(folder);
        }
        const std::uint64_t room = limit.rlim_cur > open ? limit.rlim_cur - open : 0;
        most = std::min<std::uint64_t>(most, room / 2);
    }
    return std::size_t(std::max<std::uint64_t>(most, leastFilesAtOnce));
}

// The upper half of the hash scaled to count buckets (count is small).
std::size_t bucketOf(std::uint64_t hash, std::size_t count)
{
    return std::size_t(((hash >> 32) * std::uint64_t(count)) >> 32);
}

void unlinkFile(const QByteArray& path) { ::unlink(path.constData()); }

} // namespace

struct RepeatedLineSpill::Leaf
{
    QByteArray path;
    std::uint64_t records = 0;
    std::uint64_t bytes = 0;
    // A bit per record, set for the first occurrences, once judged.
    std::vector<std::uint64_t> kept;

    bool keeps(std::uint64_t index) const
    {
        return kept[std::size_t(index / 64)] >> (index % 64) & 1;
    }
    void keep(std::uint64_t index)
    {
        kept[std::size_t(index / 64)] |= std::uint64_t(1) << (index % 64);
    }
    // The most memory judging it can take: its distinct lines' records as the store reserves
    // them (up to half as much again), the table's slots (at most three quarters full, and up to
    // twice as many once it grew), a batch and the file's buffer.
    std::uint64_t mostMemory(std::size_t bufferSize) const
    {
        const std::uint64_t lineBytes = records ? bytes / records + 16 : 0;
        return bytes / 2 * 3 + records * 24 + std::min(bytes, lineBytes * linesPerBatch) +
               2 * std::uint64_t(bufferSize);
    }
};

// Beside the output, on its disk (not in a /tmp that may live in memory); a stream's spill goes
// to the folder for temporary files the user names, else where long-lived ones go. Spill folders
// a killed run left there are removed first.
QByteArray RepeatedLineSpill::folderPattern(const QByteArray& outputPath)
{
    QByteArray output = outputPath;
    if (outputPath == "-")
        output = TemporaryFolder() + "/stdout";
    const qsizetype slash = output.lastIndexOf('/');
    temporaries::removeStale(output.left(slash + 1));
    return output.left(slash + 1) + '.' + output.mid(slash + 1).left(100) +
           ".txtmerge-spill-XXXXXX";
}

RepeatedLineSpill::RepeatedLineSpill(const QByteArray& outputPath, std::uint64_t budget,
                                     std::uint64_t expectedBytes, RemovalProgress& progress,
                                     std::unique_ptr<RepeatedLineShards> known,
                                     WorkerThreads* workers, unsigned atOnce)
    : m_progress(progress), m_folder(folderPattern(outputPath)),
      m_budget(std::max<std::uint64_t>(budget, std::uint64_t(64) << 10)),
      m_key(linehash::randomKey()), m_workers(workers), m_filesAtOnce(filesAtOnce()),
      m_known(std::move(known)),
      m_timer(
          [this] {
              tell();
              m_progress.checkpoint();
          },
          4096, std::chrono::steady_clock::duration::zero())
{
    // While one bucket is split or joined back it holds one file and eight more at once.
    const std::size_t roomBesideParts =
        m_filesAtOnce > splitInto + 1 ? m_filesAtOnce - splitInto - 1 : 1;
    m_atOnce = unsigned(std::clamp<std::size_t>(atOnce, 1, roomBesideParts));
    // A quarter of the budget for the buffers of the files open at once.
    m_bufferSize = std::size_t(
        std::clamp<std::uint64_t>(m_budget / 4 / m_filesAtOnce, leastBufferSize, mostBufferSize));
    // Buckets of about half a share of the budget each leave room for the set that judges them;
    // as many as can be open beside the file of bytes, a few for each shard.
    const std::uint64_t share = m_budget / m_atOnce;
    const std::size_t shards = m_known ? m_known->count() : 1;
    const auto wanted = std::size_t(std::clamp<std::uint64_t>(expectedBytes / (share / 2) + 1, 2,
                                                              m_filesAtOnce - 1));
    m_bucketsPerShard = std::max<std::size_t>((wanted + shards - 1) / shards, 1);
    if (shards * m_bucketsPerShard > m_filesAtOnce - 1)
        m_bucketsPerShard = std::max<std::size_t>((m_filesAtOnce - 1) / shards, 1);
    for (std::size_t i = 0; i < shards * m_bucketsPerShard; ++i)
        m_buckets.push_back(std::make_unique<spillfiles::Writer>(nextFileName(), m_bufferSize));
    m_order = std::make_unique<spillfiles::Writer>(nextFileName(), m_bufferSize);
    // The segments read back at once, with the lines they hand on, take about half the budget.
    m_segmentBytes = std::max<std::uint64_t>(m_budget / 4 / m_atOnce, 64 << 10);
    m_nextPlace = m_firstNew = m_known ? m_known->kept() : 0;
    // Each byte on the disk is read twice more, to judge it and to put it in order: counted now
    // from the estimate, so that the progress does not stall when the spill begins, and set
    // right once the bytes are known.
    m_expectedDiskBytes = 2 * expectedBytes;
    m_progress.addToTotal(std::int64_t(m_expectedDiskBytes));
}

RepeatedLineSpill::~RepeatedLineSpill() = default;

QByteArray RepeatedLineSpill::nextFileName()
{
    return m_folder.path() + '/' + QByteArray::number(m_fileCount.fetch_add(1));
}

std::uint64_t RepeatedLineSpill::spilledBytes() const
{
    if (m_buckets.empty())
        return m_spilled;
    std::uint64_t bytes = 0;
    for (const auto& bucket : m_buckets)
        bytes += bucket->bytes();
    return bytes;
}

void RepeatedLineSpill::tell()
{
    const std::int64_t done = m_tally.done.load(std::memory_order_relaxed);
    const std::int64_t total = m_tally.total.load(std::memory_order_relaxed);
    // The total first: what is done never runs ahead of it.
    m_progress.addToTotal(total - m_toldTotal);
    m_progress.addDone(done - m_toldDone);
    m_toldDone = done;
    m_toldTotal = total;
}

void RepeatedLineSpill::beginSegment()
{
    m_segments.push_back(m_order->bytes());
    for (const auto& bucket : m_buckets) {
        m_segments.push_back(bucket->bytes());
        m_segments.push_back(bucket->records());
    }
}

void RepeatedLineSpill::add(const LineList& lines)
{
    m_progress.checkpoint();
    const std::size_t count = std::size_t(lines.Count());
    if (count == 0)
        return;
    if (const std::uint64_t spilled = spilledBytes(); spilled - m_lastSegment >= m_segmentBytes) {
        beginSegment();
        m_lastSegment = spilled;
    }
    m_flags.resize(count);
    const std::uint64_t firstPlace = m_nextPlace;
    if (m_known) {
        m_known->lookUpIncoming(
            lines, m_timer, m_flags.data(),
            [&](unsigned shard, const std::uint8_t* owners, YieldTimer& timer) {
                spillShare(lines, shard, owners, firstPlace, timer);
            });
    } else {
        std::memset(m_flags.data(), 1, count);
        spillShare(lines, 0, nullptr, firstPlace, m_timer);
    }
    for (std::size_t i = 0; i < count; ++i)
        if (m_flags[i])
            m_order->addByte(std::uint8_t(m_flags[i] - 1));
    m_nextPlace += count;
}

void RepeatedLineSpill::spillShare(const LineList& lines, unsigned shard,
                                   const std::uint8_t* owners, std::uint64_t firstPlace,
                                   YieldTimer& timer)
{
    const std::size_t first = shard * m_bucketsPerShard;
    for (std::size_t i = 0; i < m_flags.size(); ++i) {
        if ((owners && owners[i] != shard) || !m_flags[i])
            continue;
        const LineList::Bytes line = lines.storedBytes(qsizetype(i));
        if (line.size > UINT32_MAX)
            throw OutOfMemory();
        const std::size_t bucket =
            first + bucketOf(linehash::hashBytes(line.data, line.size, m_key), m_bucketsPerShard);
        m_buckets[bucket]->addRecord(firstPlace + i, line.data, std::uint32_t(line.size));
        m_flags[i] = std::uint8_t(bucket + 1);
        timer.tick();
    }
}

void RepeatedLineSpill::finish(const std::function<void(const char*, std::size_t)>& write)
{
    PodBuffer<char> out;
    constexpr std::size_t outBlock = std::size_t(4) << 20;
    finishInOrder([&](std::uint64_t, const char* bytes, std::size_t size) {
        out.append(bytes, size);
        out.append("\r\n", 2);
        if (out.size() >= outBlock) {
            write(out.data(), out.size());
            out.clear();
        }
    });
    write(out.data(), out.size());
}

void RepeatedLineSpill::finishInOrder(const Take& take)
{
    m_known.reset();  // its memory is the buckets' now
    m_spilled = spilledBytes();
    for (auto& bucket : m_buckets)
        bucket->close();
    m_order->close();
    m_progress.addToTotal(std::int64_t(2 * m_spilled + m_order->bytes()) -
                          std::int64_t(m_expectedDiskBytes));
    const std::vector<Leaf> leaves = judgeBuckets();
    m_timer.check();
    if (m_workers && m_atOnce > 1)
        takeSegments(leaves, take);
    else
        takeInOrder(leaves, take);
    tell();
}

std::vector<RepeatedLineSpill::Leaf> RepeatedLineSpill::judgeBuckets()
{
    std::vector<Leaf> leaves;
    for (const auto& bucket : m_buckets)
        leaves.push_back({bucket->path(), bucket->records(), bucket->bytes(), {}});
    m_buckets.clear();
    if (!m_workers || m_atOnce == 1) {
        for (Leaf& leaf : leaves)
            leaf = judge(std::move(leaf), 0, m_budget, m_timer);
        return leaves;
    }
    // The largest first, each in a share of the budget of the most it can take (the whole
    // budget for one that may take more, which then may be split), as many at once as fit.
    std::vector<std::size_t> order(leaves.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return leaves[a].bytes > leaves[b].bytes;
    });
    std::atomic<std::uint64_t> released{0};
    std::uint64_t reserved = 0;
    SideBySide together(*m_workers);
    for (const std::size_t i : order) {
        const std::uint64_t share = std::min(leaves[i].mostMemory(m_bufferSize), m_budget);
        while (together.running() > 0 &&
               (together.running() >= m_atOnce ||
                reserved - released.load(std::memory_order_relaxed) + share > m_budget))
            together.waitUntil(together.running() - 1, m_timer);
        m_timer.check();  // tells the progress, and may stop the others
        reserved += share;
        together.post([this, &leaves, &released, i, share](YieldTimer& timer) {
            struct Release
            {
                std::atomic<std::uint64_t>& released;
                std::uint64_t share;
                ~Release() { released.fetch_add(share, std::memory_order_relaxed); }
            } release{released, share};
            leaves[i] = judge(std::move(leaves[i]), 0, share, timer);
        });
    }
    together.waitUntil(0, m_timer);
    return leaves;
}

RepeatedLineSpill::Leaf RepeatedLineSpill::judge(Leaf leaf, int depth, std::uint64_t share,
                                                 YieldTimer& timer)
{
    if (judgeInMemory(leaf, share, depth < deepestSplit, timer))
        return leaf;
    std::vector<Leaf> parts = split(leaf, timer);
    for (Leaf& part : parts)
        part = judge(std::move(part), depth + 1, share, timer);
    return join(parts, timer);
}

bool RepeatedLineSpill::judgeInMemory(Leaf& leaf, std::uint64_t share, bool maySplit,
                                      YieldTimer& timer)
{
    leaf.kept.assign(std::size_t((leaf.records + 63) / 64), 0);
    if (leaf.records == 0)
        return true;
    FirstOccurrences distinct;
    LineList batchLines;
    RepeatedLineFilter filter(distinct);
    PodBuffer<std::uint8_t> verdicts;
    spillfiles::Reader reader(leaf.path, m_bufferSize);
    std::uint64_t judged = 0, counted = 0;
    std::uint64_t place;
    const char* bytes;
    std::uint32_t size;
    bool more = true;
    while (more) {
        batchLines.Clear();
        while (std::size_t(batchLines.Count()) < linesPerBatch &&
               (more = reader.nextRecord(place, bytes, size)))
            batchLines.AddStored(bytes, size);
        // The first occurrences have room for some 16 GiB of lines; past that, parts too.
        if (maySplit && distinct.count() > 1 && !filter.hasRoomFor(batchLines)) {
            m_tally.total.fetch_add(std::int64_t(counted), std::memory_order_relaxed);
            return false;
        }
        verdicts.clear();
        filter.judgeIncoming(batchLines, timer, &verdicts);
        for (std::size_t i = 0; i < verdicts.size(); ++i, ++judged)
            if (verdicts[i])
                leaf.keep(judged);
        m_tally.done.fetch_add(std::int64_t(reader.bytesRead() - counted),
                               std::memory_order_relaxed);
        counted = reader.bytesRead();
        timer.check();
        // Too many distinct lines for one go. A split parts distinct lines only; a single line
        // larger than the share stays whole.
        if (more && maySplit && distinct.count() > 1 &&
            distinct.memoryUsed() + filter.memoryUsed() > share) {
            // What was read is judged again in the parts.
            m_tally.total.fetch_add(std::int64_t(counted), std::memory_order_relaxed);
            return false;
        }
    }
    return true;
}

std::vector<RepeatedLineSpill::Leaf> RepeatedLineSpill::split(const Leaf& leaf,
                                                              YieldTimer& timer)
{
    // One bucket at a time holds its parts open.
    const std::lock_guard lock(m_manyFiles);
    // Parted with a new key into smaller buckets; the records keep their order in each.
    const std::uint64_t key = linehash::randomKey();
    std::vector<std::unique_ptr<spillfiles::Writer>> parts;
    for (std::size_t i = 0; i < splitInto; ++i)
        parts.push_back(std::make_unique<spillfiles::Writer>(nextFileName(), m_bufferSize));
    {
        spillfiles::Reader reader(leaf.path, m_bufferSize);
        std::uint64_t place;
        const char* bytes;
        std::uint32_t size;
        while (reader.nextRecord(place, bytes, size)) {
            parts[bucketOf(linehash::hashBytes(bytes, size, key), splitInto)]->addRecord(
                place, bytes, size);
            timer.tick();
        }
        // Read once more, in the split; counted in the total as it goes.
        m_tally.total.fetch_add(std::int64_t(reader.bytesRead()), std::memory_order_relaxed);
        m_tally.done.fetch_add(std::int64_t(reader.bytesRead()), std::memory_order_relaxed);
    }
    unlinkFile(leaf.path);
    std::vector<Leaf> leaves;
    for (auto& part : parts) {
        part->close();
        leaves.push_back({part->path(), part->records(), part->bytes(), {}});
    }
    return leaves;
}

RepeatedLineSpill::Leaf RepeatedLineSpill::join(const std::vector<Leaf>& parts,
                                                YieldTimer& timer)
{
    const std::lock_guard lock(m_manyFiles);
    struct Cursor
    {
        std::unique_ptr<spillfiles::Reader> reader;
        std::uint64_t index = 0;  // of the current record
        std::uint64_t place = 0;
        const char* bytes = nullptr;
        std::uint32_t size = 0;
    };
    spillfiles::Writer run(nextFileName(), m_bufferSize);
    Leaf joined{run.path(), 0, 0, {}};
    for (const Leaf& part : parts) {
        joined.records += part.records;
        joined.bytes += part.bytes;
    }
    joined.kept.assign(std::size_t((joined.records + 63) / 64), 0);
    std::vector<Cursor> cursors(parts.size());
    using Entry = std::pair<std::uint64_t, std::size_t>;  // place, part
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> next;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        cursors[i].reader = std::make_unique<spillfiles::Reader>(parts[i].path, m_bufferSize);
        if (cursors[i].reader->nextRecord(cursors[i].place, cursors[i].bytes, cursors[i].size))
            next.emplace(cursors[i].place, i);
    }
    std::uint64_t index = 0;
    while (!next.empty()) {
        const std::size_t i = next.top().second;
        next.pop();
        Cursor& cursor = cursors[i];
        run.addRecord(cursor.place, cursor.bytes, cursor.size);
        if (parts[i].keeps(cursor.index++))
            joined.keep(index);
        ++index;
        if (cursor.reader->nextRecord(cursor.place, cursor.bytes, cursor.size))
            next.emplace(cursor.place, i);
        timer.tick();
    }
    // Read once more to be joined; the run is read in the parts' place at the end.
    m_tally.total.fetch_add(std::int64_t(joined.bytes), std::memory_order_relaxed);
    m_tally.done.fetch_add(std::int64_t(joined.bytes), std::memory_order_relaxed);
    run.close();
    for (const Leaf& part : parts)
        unlinkFile(part.path);
    return joined;
}

void RepeatedLineSpill::takeInOrder(const std::vector<Leaf>& leaves, const Take& take)
{
    spillfiles::Reader order(m_order->path(), m_bufferSize);
    std::vector<std::unique_ptr<spillfiles::Reader>> readers(leaves.size());
    std::vector<std::uint64_t> index(leaves.size(), 0);  // of each leaf's next record
    for (std::size_t i = 0; i < leaves.size(); ++i)
        if (leaves[i].records)
            readers[i] = std::make_unique<spillfiles::Reader>(leaves[i].path, m_bufferSize);
    using spillfiles::cutShort;
    std::uint64_t counted = 0, records = 0;
    const auto countRead = [&] {
        std::uint64_t read = order.bytesRead();
        for (const auto& reader : readers)
            read += reader ? reader->bytesRead() : 0;
        m_tally.done.fetch_add(std::int64_t(read - counted), std::memory_order_relaxed);
        counted = read;
    };
    std::uint8_t bucket;
    std::uint64_t place;
    const char* bytes;
    std::uint32_t size;
    while (order.nextByte(bucket)) {
        if (bucket >= leaves.size() || !readers[bucket] ||
            !readers[bucket]->nextRecord(place, bytes, size))
            throw cutShort(bucket < leaves.size() ? leaves[bucket].path : m_order->path());
        if (leaves[bucket].keeps(index[bucket]++))
            take(place, bytes, size);
        if (++records % 65536 == 0) {
            countRead();
            tell();
            m_progress.checkpoint();
        }
    }
    countRead();
}

// A segment's lines are read from where the index says they begin in the file of bytes and in
// each bucket, on the workers, a few segments ahead; the first occurrences of each, as records,
// come back whole to this thread, which hands them on in order.
void RepeatedLineSpill::takeSegments(const std::vector<Leaf>& leaves, const Take& take)
{
    const std::size_t buckets = leaves.size();
    const std::size_t stride = 1 + 2 * buckets;
    // The first segment begins where every file does (a later one only once lines were
    // spilled), and the end of the last is the end of every file.
    std::vector<std::uint64_t> starts(stride, 0);
    starts.insert(starts.end(), m_segments.begin(), m_segments.end());
    starts.push_back(m_order->bytes());
    for (const Leaf& leaf : leaves) {
        starts.push_back(leaf.bytes);
        starts.push_back(leaf.records);
    }
    const std::size_t segments = starts.size() / stride - 1;
    const spillfiles::Positioned order(m_order->path());
    std::vector<std::unique_ptr<spillfiles::Positioned>> files(buckets);
    for (std::size_t i = 0; i < buckets; ++i)
        if (leaves[i].records)
            files[i] = std::make_unique<spillfiles::Positioned>(leaves[i].path);

    // A segment is read into the buffers of slot s % slotCount, which the segment that many before
    // it left (it is posted once that one was handed on): their pages are taken once. A slot
    // holds a segment's bytes twice at the most (read, and its first occurrences), and a
    // segment is at least a batch of add(): as many slots as the budget holds of the largest.
    std::uint64_t largest = 1;
    for (std::size_t s = 0; s < segments; ++s) {
        std::uint64_t bytes = starts[(s + 1) * stride] - starts[s * stride];
        for (std::size_t b = 0; b < buckets; ++b)
            bytes += starts[(s + 1) * stride + 1 + 2 * b] - starts[s * stride + 1 + 2 * b];
        largest = std::max(largest, bytes);
    }
    const auto slotCount =
        std::size_t(std::clamp<std::uint64_t>(m_budget / (2 * largest), 1, m_atOnce));
    struct Slot
    {
        PodBuffer<char> bytes;    // of the file of bytes
        PodBuffer<char> records;  // of the buckets, one after another
        PodBuffer<char> kept;     // the first occurrences, as records
        std::atomic<bool> ready{false};
    };
    std::vector<Slot> inFlight(slotCount);
    const auto readSegment = [&](std::size_t s, YieldTimer& timer) {
        const std::uint64_t* const from = starts.data() + s * stride;
        const std::uint64_t* const to = from + stride;
        Slot& slot = inFlight[s % inFlight.size()];
        slot.bytes.resize(std::size_t(to[0] - from[0]));
        order.readAt(from[0], slot.bytes.data(), slot.bytes.size());
        struct Cursor
        {
            std::size_t at = 0, end = 0;  // in the slot's records
            std::uint64_t index = 0;      // of the record at at, in its bucket
        };
        std::vector<Cursor> cursors(buckets);
        slot.records.clear();
        for (std::size_t b = 0; b < buckets; ++b) {
            const auto size = std::size_t(to[1 + 2 * b] - from[1 + 2 * b]);
            cursors[b] = {slot.records.size(), slot.records.size() + size, from[2 + 2 * b]};
            if (size == 0)
                continue;
            files[b]->readAt(from[1 + 2 * b], slot.records.appendSpace(size), size);
            slot.records.commit(size);
        }
        const char* const records = slot.records.data();
        slot.kept.clear();
        for (const char byte : slot.bytes) {
            const auto b = std::size_t(std::uint8_t(byte));
            Cursor* const cursor = b < buckets ? &cursors[b] : nullptr;
            std::uint32_t size = 0;
            if (!cursor || cursor->end - cursor->at < headerSize)
                throw spillfiles::cutShort(cursor ? leaves[b].path : m_order->path());
            std::memcpy(&size, records + cursor->at + 8, 4);
            if (cursor->end - cursor->at - headerSize < size)
                throw spillfiles::cutShort(leaves[b].path);
            if (leaves[b].keeps(cursor->index++))
                slot.kept.append(records + cursor->at, headerSize + size);
            cursor->at += headerSize + size;
            timer.tick();
        }
        m_tally.done.fetch_add(std::int64_t(slot.bytes.size() + slot.records.size()),
                               std::memory_order_relaxed);
        // What the slot holds is this thread's until the flag, which hands it over.
        slot.ready.store(true, std::memory_order_release);
    };

    SideBySide together(*m_workers);
    std::size_t posted = 0;
    for (std::size_t s = 0; s < segments; ++s) {
        for (; posted < segments && posted < s + slotCount; ++posted)
            together.post([&readSegment, posted](YieldTimer& timer) { readSegment(posted, timer); });
        Slot& slot = inFlight[s % inFlight.size()];
        while (!slot.ready.load(std::memory_order_acquire))
            together.waitUntil(together.running() - 1, m_timer);
        slot.ready.store(false, std::memory_order_relaxed);
        const PodBuffer<char>& kept = slot.kept;
        for (std::size_t at = 0; at < kept.size();) {
            std::uint64_t place;
            std::uint32_t size;
            std::memcpy(&place, kept.data() + at, 8);
            std::memcpy(&size, kept.data() + at + 8, 4);
            take(place, kept.data() + at + headerSize, size);
            at += headerSize + size;
        }
        m_timer.check();
    }
}

} // namespace txtmerge
