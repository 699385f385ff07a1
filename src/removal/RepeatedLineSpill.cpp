#include "RepeatedLineSpill.h"

#include "io/PrivateTemporary.h"
#include "io/TemporaryLock.h"
#include "base/Errors.h"
#include "base/YieldTimer.h"
#include "FirstOccurrences.h"
#include "RepeatedLineFilter.h"
#include "RepeatedLineShards.h"
#include "text/LineHash.h"
#include "text/LineList.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <dirent.h>
#include <queue>
#include <sys/resource.h>
#include <unistd.h>

namespace txtmerge {

namespace {

// A record: the line's place in the merge (8 bytes), its size (4 bytes), its stored bytes.
constexpr std::size_t headerSize = 12;
constexpr std::size_t linesPerBatch = 4096;
constexpr std::size_t splitInto = 8;
constexpr int deepestSplit = 4;
// Spill files open at once, for writing buckets or merging them: at most this many, fewer where
// the limit on open files leaves less room.
constexpr std::size_t mostFilesAtOnce = 64;
constexpr std::size_t leastFilesAtOnce = splitInto;
// Each open file's buffer: a share of the budget, within these bounds.
constexpr std::size_t mostBufferSize = std::size_t(256) << 10;
constexpr std::size_t leastBufferSize = std::size_t(16) << 10;

QString nameOf(const QByteArray& path) { return QFile::decodeName(path); }

void writeAll(int fd, const char* data, std::size_t size, const QByteArray& path)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw CannotWriteFile(nameOf(path), SystemReason(written < 0 ? errno : ENOSPC));
        data += written;
        size -= std::size_t(written);
    }
}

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

// Reads the records of a bucket file in order.
class RecordReader
{
public:
    RecordReader(const QByteArray& path, std::size_t bufferSize)
        : m_path(path), m_fd(::open(path.constData(), O_RDONLY | O_CLOEXEC)),
          m_bufferSize(bufferSize)
    {
        if (m_fd < 0)
            throw CannotReadFile(nameOf(path), SystemReason(errno));
    }
    ~RecordReader() { ::close(m_fd); }
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // The next record; false at the end of the file.
    bool next(std::uint64_t& place, const char*& bytes, std::uint32_t& size)
    {
        if (!fill(headerSize))
            return false;
        std::memcpy(&place, m_buffer.data() + m_at, 8);
        std::memcpy(&size, m_buffer.data() + m_at + 8, 4);
        if (!fill(headerSize + size))
            throw cutShort();
        bytes = m_buffer.data() + m_at + headerSize;
        m_at += headerSize + size;
        m_read += headerSize + size;
        return true;
    }
    std::uint64_t bytesRead() const { return m_read; }

private:
    // Makes size bytes available from m_at; false when the file has ended with none left.
    bool fill(std::size_t size)
    {
        while (m_buffer.size() - m_at < size) {
            const std::size_t left = m_buffer.size() - m_at;
            if (left)
                std::memmove(m_buffer.data(), m_buffer.data() + m_at, left);
            m_buffer.resize(left);
            m_at = 0;
            const std::size_t room = std::max(m_bufferSize, size - left);
            char* into = m_buffer.appendSpace(room);
            ssize_t got;
            do
                got = ::read(m_fd, into, room);
            while (got < 0 && errno == EINTR);
            if (got < 0)
                throw CannotReadFile(nameOf(m_path), SystemReason(errno));
            m_buffer.commit(std::size_t(got));
            if (got == 0) {
                if (m_buffer.size() == m_at)
                    return false;
                throw cutShort();
            }
        }
        return true;
    }

    // What was written whole comes back whole: a shorter file lost bytes on the disk.
    EReadError cutShort() const
    {
        return CannotReadFile(nameOf(m_path), QStringLiteral("The file ends inside a record"));
    }

    QByteArray m_path;
    int m_fd;
    std::size_t m_bufferSize;
    PodBuffer<char> m_buffer;
    std::size_t m_at = 0;
    std::uint64_t m_read = 0;
};

// The upper half of the hash scaled to count buckets (count is small).
std::size_t bucketOf(std::uint64_t hash, std::size_t count)
{
    return std::size_t(((hash >> 32) * std::uint64_t(count)) >> 32);
}

} // namespace

struct RepeatedLineSpill::Bucket
{
    QByteArray path;
    std::size_t bufferSize = mostBufferSize;
    int fd = -1;
    PodBuffer<char> buffer;
    std::uint64_t records = 0;

    ~Bucket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void add(std::uint64_t place, const char* bytes, std::uint32_t size)
    {
        if (buffer.size() + headerSize + size > bufferSize)
            flush();
        char header[headerSize];
        std::memcpy(header, &place, 8);
        std::memcpy(header + 8, &size, 4);
        buffer.append(header, headerSize);
        if (size > bufferSize) {
            flush();
            writeAll(fd, bytes, size, path);
        } else {
            buffer.append(bytes, size);
        }
        ++records;
    }
    void flush()
    {
        writeAll(fd, buffer.data(), buffer.size(), path);
        buffer.clear();
    }
    void close()
    {
        flush();
        buffer.release();
        const int result = ::close(fd);
        fd = -1;
        if (result != 0)
            throw CannotWriteFile(nameOf(path), SystemReason(errno));
    }
};

struct RepeatedLineSpill::Leaf
{
    QByteArray path;
    std::uint64_t records = 0;
    // A bit per record, set for the first occurrences; empty when every record is one (a run
    // that an earlier merge pass wrote).
    std::vector<std::uint64_t> kept;

    bool keeps(std::uint64_t index) const
    {
        return kept.empty() || (kept[std::size_t(index / 64)] >> (index % 64) & 1);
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
                                     std::uint64_t expectedBytes, RemovalProgress& progress)
    : m_progress(progress), m_folder(folderPattern(outputPath)),
      m_budget(std::max<std::uint64_t>(budget, std::uint64_t(64) << 10)),
      m_key(linehash::randomKey()), m_filesAtOnce(filesAtOnce())
{
    // A quarter of the budget for the buffers of the files open at once.
    m_bufferSize = std::size_t(
        std::clamp<std::uint64_t>(m_budget / 4 / m_filesAtOnce, leastBufferSize, mostBufferSize));
    // Buckets of about half the budget each leave room for the set that judges them.
    const auto count = std::size_t(std::clamp<std::uint64_t>(expectedBytes / (m_budget / 2) + 1, 2,
                                                             m_filesAtOnce));
    m_buckets = makeBuckets(count);
    // Each byte on the disk is read twice more, to judge it and to put it in order: counted now
    // from the estimate, so that the progress does not stall when the spill begins, and set
    // right once the bytes are known.
    m_expectedDiskBytes = 2 * expectedBytes;
    m_progress.addToTotal(std::int64_t(m_expectedDiskBytes));
}

RepeatedLineSpill::~RepeatedLineSpill() = default;

std::vector<std::unique_ptr<RepeatedLineSpill::Bucket>>
RepeatedLineSpill::makeBuckets(std::size_t count)
{
    std::vector<std::unique_ptr<Bucket>> buckets;
    for (std::size_t i = 0; i < count; ++i) {
        auto bucket = std::make_unique<Bucket>();
        bucket->path = m_folder.path() + '/' + QByteArray::number(m_fileCount++);
        bucket->bufferSize = m_bufferSize;
        bucket->fd =
            ::open(bucket->path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (bucket->fd < 0)
            throw CannotCreateFile(nameOf(bucket->path), SystemReason(errno));
        buckets.push_back(std::move(bucket));
    }
    return buckets;
}

void RepeatedLineSpill::addKnown(const RepeatedLineShards& lines)
{
    for (unsigned shard = 0; shard < lines.count(); ++shard)
        lines.keptIn(shard).forEach(
            [this](const LineList::Bytes& line) { addLine(line.data, line.size); });
    m_firstNew = m_nextPlace;
}

void RepeatedLineSpill::add(const LineList& lines)
{
    m_progress.checkpoint();
    addLines(lines);
}

void RepeatedLineSpill::addLines(const LineList& lines)
{
    for (qsizetype i = 0; i < lines.Count(); ++i) {
        const LineList::Bytes line = lines.storedBytes(i);
        addLine(line.data, line.size);
    }
}

void RepeatedLineSpill::addLine(const char* data, std::size_t size)
{
    if (size > UINT32_MAX)
        throw OutOfMemory();
    const std::uint64_t hash = linehash::hashBytes(data, size, m_key);
    m_buckets[bucketOf(hash, m_buckets.size())]->add(m_nextPlace++, data, std::uint32_t(size));
    m_spilled += headerSize + size;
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
    for (auto& bucket : m_buckets)
        bucket->close();
    m_progress.addToTotal(std::int64_t(2 * m_spilled) - std::int64_t(m_expectedDiskBytes));
    std::vector<Leaf> leaves;
    std::vector<std::unique_ptr<Bucket>> buckets = std::move(m_buckets);
    for (auto& bucket : buckets)
        judge(std::move(bucket), 0, leaves);
    mergeLeaves(std::move(leaves), take);
}

void RepeatedLineSpill::judge(std::unique_ptr<Bucket> bucket, int depth, std::vector<Leaf>& leaves)
{
    Leaf leaf{bucket->path, bucket->records, {}};
    if (judgeInMemory(leaf, depth < deepestSplit)) {
        leaves.push_back(std::move(leaf));
        return;
    }
    for (std::unique_ptr<Bucket>& part : split(*bucket))
        judge(std::move(part), depth + 1, leaves);
}

bool RepeatedLineSpill::judgeInMemory(Leaf& leaf, bool maySplit)
{
    const std::function<void()> yield = [this] { m_progress.checkpoint(); };
    YieldTimer timer(yield);
    leaf.kept.assign(std::size_t((leaf.records + 63) / 64), 0);
    FirstOccurrences distinct;
    LineList batchLines;
    RepeatedLineFilter filter(distinct);
    PodBuffer<std::uint8_t> verdicts;
    RecordReader reader(leaf.path, m_bufferSize);
    std::uint64_t judged = 0, counted = 0;
    std::uint64_t place;
    const char* bytes;
    std::uint32_t size;
    bool more = true;
    while (more) {
        batchLines.Clear();
        while (std::size_t(batchLines.Count()) < linesPerBatch &&
               (more = reader.next(place, bytes, size)))
            batchLines.AddStored(bytes, size);
        // The first occurrences have room for some 16 GiB of lines; past that, parts too.
        if (maySplit && distinct.count() > 1 && !filter.hasRoomFor(batchLines)) {
            m_progress.addToTotal(std::int64_t(counted));
            return false;
        }
        verdicts.clear();
        filter.judgeIncoming(batchLines, timer, &verdicts);
        for (std::size_t i = 0; i < verdicts.size(); ++i, ++judged)
            if (verdicts[i])
                leaf.kept[judged / 64] |= std::uint64_t(1) << (judged % 64);
        m_progress.addDone(std::int64_t(reader.bytesRead() - counted));
        counted = reader.bytesRead();
        m_progress.checkpoint();
        // Too many distinct lines for one go. A split parts distinct lines only; a single line
        // larger than the budget stays whole.
        if (more && maySplit && distinct.count() > 1 &&
            distinct.memoryUsed() + filter.memoryUsed() > m_budget) {
            // What was read is judged again in the parts.
            m_progress.addToTotal(std::int64_t(counted));
            return false;
        }
    }
    return true;
}

std::vector<std::unique_ptr<RepeatedLineSpill::Bucket>> RepeatedLineSpill::split(Bucket& bucket)
{
    // Parted with a new key into smaller buckets; the records keep their order in each.
    const std::uint64_t key = linehash::randomKey();
    std::vector<std::unique_ptr<Bucket>> parts = makeBuckets(splitInto);
    {
        RecordReader reader(bucket.path, m_bufferSize);
        std::uint64_t place;
        const char* bytes;
        std::uint32_t size;
        while (reader.next(place, bytes, size))
            parts[bucketOf(linehash::hashBytes(bytes, size, key), splitInto)]->add(place, bytes,
                                                                                   size);
        // Read once more, in the split; counted in the total as it goes.
        m_progress.addToTotal(std::int64_t(reader.bytesRead()));
        m_progress.addDone(std::int64_t(reader.bytesRead()));
    }
    ::unlink(bucket.path.constData());
    for (auto& part : parts)
        part->close();
    return parts;
}

template <typename Consumer>
void RepeatedLineSpill::mergeInOrder(const Leaf* leaves, std::size_t count, Consumer&& take)
{
    struct Cursor
    {
        std::unique_ptr<RecordReader> reader;
        std::uint64_t index = 0; // of the current record
        std::uint64_t place = 0;
        const char* bytes = nullptr;
        std::uint32_t size = 0;
    };
    std::vector<Cursor> cursors(count);
    using Entry = std::pair<std::uint64_t, std::size_t>; // place, leaf
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> next;
    for (std::size_t i = 0; i < count; ++i) {
        cursors[i].reader = std::make_unique<RecordReader>(leaves[i].path, m_bufferSize);
        if (cursors[i].reader->next(cursors[i].place, cursors[i].bytes, cursors[i].size))
            next.emplace(cursors[i].place, i);
    }
    std::uint64_t counted = 0, records = 0;
    const auto countRead = [&] {
        std::uint64_t read = 0;
        for (const Cursor& c : cursors)
            read += c.reader->bytesRead();
        m_progress.addDone(std::int64_t(read - counted));
        counted = read;
    };
    while (!next.empty()) {
        const std::size_t i = next.top().second;
        next.pop();
        Cursor& cursor = cursors[i];
        if (cursor.place >= m_firstNew && leaves[i].keeps(cursor.index))
            take(cursor.place, cursor.bytes, cursor.size);
        ++cursor.index;
        if (cursor.reader->next(cursor.place, cursor.bytes, cursor.size))
            next.emplace(cursor.place, i);
        if (++records % 65536 == 0) {
            countRead();
            m_progress.checkpoint();
        }
    }
    countRead();
}

void RepeatedLineSpill::mergeLeaves(std::vector<Leaf> leaves, const Take& take)
{
    // Too many leaves to open at once: merge them in groups into runs of their first
    // occurrences, and those again, until one pass can take them all.
    while (leaves.size() > m_filesAtOnce) {
        std::vector<Leaf> runs;
        for (std::size_t from = 0; from < leaves.size(); from += m_filesAtOnce) {
            const std::size_t count = std::min(m_filesAtOnce, leaves.size() - from);
            std::unique_ptr<Bucket> run = std::move(makeBuckets(1).front());
            std::uint64_t runBytes = 0;
            mergeInOrder(leaves.data() + from, count,
                         [&](std::uint64_t place, const char* bytes, std::uint32_t size) {
                             run->add(place, bytes, size);
                             runBytes += headerSize + size;
                         });
            run->close();
            for (std::size_t i = from; i < from + count; ++i)
                ::unlink(leaves[i].path.constData());
            // The run is read once more, in the next pass.
            m_progress.addToTotal(std::int64_t(runBytes));
            runs.push_back({run->path, run->records, {}});
        }
        leaves = std::move(runs);
    }
    mergeInOrder(leaves.data(), leaves.size(),
                 [&](std::uint64_t place, const char* bytes, std::uint32_t size) {
                     take(place, bytes, size);
                 });
}

} // namespace txtmerge
