#pragma once

#include "base/PodBuffer.h"
#include "base/YieldTimer.h"
#include "io/TemporaryLock.h"
#include "RemovalProgress.h"
#include "RepeatedLineShards.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace txtmerge {

class LineList;
class WorkerThreads;

namespace spillfiles {
class Writer;
}

// The removal of repeated lines once their first occurrences no longer fit in the memory allowed:
// it goes on on the disk, in a folder of its own beside the output (not in a /tmp that may live
// in memory). The first occurrences known by then stay in memory, as they are, and each line
// that comes is looked up among them (side by side in their shards); one that equals none of
// them goes, with its place in the merge, into one of several bucket files chosen by a keyed
// hash, so that equal lines meet in one bucket and each bucket's distinct lines fit in memory.
// Each shard writes buckets of its own on its own thread, and a file of bytes tells, line by
// line, which bucket each went to. At the end the known lines go, and the buckets are judged in
// memory, as many at once as the budget and the processors allow, each within its share (one
// too large is split again with another key, and its parts are judged and joined back); then the
// first occurrences come out in merge order, each taken from the bucket the file of bytes names.
// Files open at once and their buffers are sized from the limit on open files and from the
// budget. The result is exactly that of the removal in memory.
// The folder and its files are removed when the object goes, whatever happened.
class RepeatedLineSpill
{
public:
    // budget: bytes of memory for the known lines (which hold it while lines come) and then for
    // judging the buckets, those judged at once sharing it. expectedBytes: about how many bytes
    // of lines will come. outputPath "-" is standard output: the folder is then made in $TMPDIR,
    // else in /var/tmp. known: the first occurrences judged so far and written already, null
    // for none; a later line equal to one of them is a repeat, and they take the places before
    // the first line given to add(). workers: where their shards and the buckets are judged
    // side by side, outliving this; null: all on the caller's thread. atOnce: the most buckets
    // judged at once. Throws EFCreateError when the folder or a file in it cannot be made.
    RepeatedLineSpill(const QByteArray& outputPath, std::uint64_t budget,
                      std::uint64_t expectedBytes, RemovalProgress& progress,
                      std::unique_ptr<RepeatedLineShards> known = nullptr,
                      WorkerThreads* workers = nullptr, unsigned atOnce = 1);
    ~RepeatedLineSpill();
    RepeatedLineSpill(const RepeatedLineSpill&) = delete;
    RepeatedLineSpill& operator=(const RepeatedLineSpill&) = delete;

    // The next lines of the merge, to be judged. Throws EWriteError, naming the file, and what
    // the progress's checkpoint throws.
    void add(const LineList& lines);
    // Judges what add() was given and hands its first occurrences, in order, as stored text with
    // line breaks (see StoredText.h), to write. Throws EWriteError and EReadError (naming the
    // file and the system's reason), EOutOfMemory, MergeCancelled.
    void finish(const std::function<void(const char* stored, std::size_t size)>& write);
    // The same, a first occurrence at a time: its place among all the lines, the known ones and
    // those given to add(), counted from 0, and its stored bytes without a line break.
    using Take = std::function<void(std::uint64_t place, const char* stored, std::size_t size)>;
    void finishInOrder(const Take& take);

    // Lines known and given so far to add(): the place of the next one.
    std::uint64_t linesGiven() const { return m_nextPlace; }
    // Bytes of lines written to the disk so far.
    std::uint64_t spilledBytes() const;
    // Files made in the folder so far: buckets, their parts, and the parts joined back.
    int filesMade() const { return m_fileCount.load(std::memory_order_relaxed); }

    struct Leaf;

private:
    // What the jobs on the workers did for the progress, told on the caller's thread.
    struct Tally
    {
        std::atomic<std::int64_t> done{0};
        std::atomic<std::int64_t> total{0};
    };

    // Writes the lines of one shard that its known lines do not hold into its buckets, marking
    // each line's flag with its bucket, plus one.
    void spillShare(const LineList& lines, unsigned shard, const std::uint8_t* owners,
                    std::uint64_t firstPlace, YieldTimer& timer);
    // Judges every bucket, side by side where there are workers.
    std::vector<Leaf> judgeBuckets();
    // Judges a bucket whole in share bytes, or parts it in smaller ones judged in turn and then
    // joined back in the order of their places.
    Leaf judge(Leaf bucket, int depth, std::uint64_t share, YieldTimer& timer);
    // Marks the leaf's first occurrences; false when they outgrew share before its end and
    // maySplit.
    bool judgeInMemory(Leaf& leaf, std::uint64_t share, bool maySplit, YieldTimer& timer);
    // Parts a leaf by another key; its file goes.
    std::vector<Leaf> split(const Leaf& leaf, YieldTimer& timer);
    // One leaf of the records of parts, in the order of their places; their files go.
    Leaf join(const std::vector<Leaf>& parts, YieldTimer& timer);
    QByteArray nextFileName();
    // Hands the first occurrences of the leaves to take in merge order: read as they come on
    // this thread, or segment by segment side by side.
    void takeInOrder(const std::vector<Leaf>& leaves, const Take& take);
    void takeSegments(const std::vector<Leaf>& leaves, const Take& take);
    // Begins a segment before the lines add() is given next.
    void beginSegment();
    // Tells the progress what the jobs did since it was last told.
    void tell();

    static QByteArray folderPattern(const QByteArray& outputPath);

    RemovalProgress& m_progress;
    // Goes last, after the buckets' files are closed, with everything in it.
    temporaries::LockedFolder m_folder;
    std::uint64_t m_budget;
    std::uint64_t m_key;
    WorkerThreads* m_workers;
    unsigned m_atOnce;
    std::size_t m_filesAtOnce;      // spill files open at once, at the most
    std::size_t m_bufferSize = 0;   // of each open spill file
    std::uint64_t m_expectedDiskBytes = 0;  // counted in the progress's total before the spill
    std::unique_ptr<RepeatedLineShards> m_known;
    std::size_t m_bucketsPerShard = 1;
    std::vector<std::unique_ptr<spillfiles::Writer>> m_buckets;  // shard after shard
    std::unique_ptr<spillfiles::Writer> m_order;  // each spilled line's bucket, in order
    PodBuffer<std::uint8_t> m_flags;  // of the lines being added: their bucket plus one, or 0
    // Where each segment of the spilled lines begins: the bytes of the file of bytes before it,
    // then each bucket's bytes and records before it. The first segment begins at 0.
    std::vector<std::uint64_t> m_segments;
    std::uint64_t m_segmentBytes = 0;  // of spilled lines a segment holds, about
    std::uint64_t m_lastSegment = 0;   // spilled bytes when the last one began
    std::uint64_t m_nextPlace = 0;
    std::uint64_t m_firstNew = 0;  // places below are known lines
    std::uint64_t m_spilled = 0;   // once the buckets are closed
    std::atomic<int> m_fileCount{0};
    // Held while a bucket is split or joined back, when it holds many files open.
    std::mutex m_manyFiles;
    Tally m_tally;
    std::int64_t m_toldDone = 0, m_toldTotal = 0;
    // On the caller's thread: tells the progress and reaches its checkpoint.
    YieldTimer m_timer;
};

} // namespace txtmerge
