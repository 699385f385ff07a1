#pragma once

#include "base/PodBuffer.h"
#include "io/TemporaryLock.h"
#include "RemovalProgress.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace txtmerge {

class LineList;
class RepeatedLineShards;

// The removal of repeated lines once their first occurrences no longer fit in the memory allowed:
// it goes on on the disk, in a folder of its own beside the output (not in a /tmp that may live
// in memory). Each line goes, with its place in the merge, into one of several bucket files
// chosen by a keyed hash, so that equal lines meet in one bucket and each bucket's distinct lines
// fit in memory. Each bucket is then judged on its own (one too large is split again, with
// another key), and the first occurrences come out in merge order by merging the buckets on the
// place of their lines, in passes when there are more than can be open at once. Files open at
// once and their buffers are sized from the limit on open files and from the budget. The result
// is exactly that of the removal in memory.
// The folder and its files are removed when the object goes, whatever happened.
class RepeatedLineSpill
{
public:
    // budget: bytes of memory for judging one bucket. expectedBytes: about how many bytes of lines
    // will come. outputPath "-" is standard output: the folder is then made in $TMPDIR, else in
    // /var/tmp. Throws EFCreateError when the folder or a file in it cannot be made.
    RepeatedLineSpill(const QByteArray& outputPath, std::uint64_t budget,
                      std::uint64_t expectedBytes, RemovalProgress& progress);
    ~RepeatedLineSpill();
    RepeatedLineSpill(const RepeatedLineSpill&) = delete;
    RepeatedLineSpill& operator=(const RepeatedLineSpill&) = delete;

    // Lines already judged as first occurrences and written: a later equal line is a repeat.
    // All of them come before any line given to add(), shard after shard: as they all differ
    // and none is written again, their order among themselves does not matter.
    void addKnown(const RepeatedLineShards& lines);
    // The next lines of the merge, to be judged. Throws EWriteError, naming the file.
    void add(const LineList& lines);
    // Judges what add() was given and hands its first occurrences, in order, as stored text with
    // line breaks (see StoredText.h), to write. Throws EWriteError and EReadError (naming the
    // file and the system's reason), EOutOfMemory, MergeCancelled.
    void finish(const std::function<void(const char* stored, std::size_t size)>& write);
    // The same, a first occurrence at a time: its place among all the lines given to addKnown()
    // and add(), counted from 0, and its stored bytes without a line break.
    using Take = std::function<void(std::uint64_t place, const char* stored, std::size_t size)>;
    void finishInOrder(const Take& take);

    // Lines given so far to addKnown() and add(): the place of the next one.
    std::uint64_t linesGiven() const { return m_nextPlace; }
    // Bytes of lines written to the disk so far.
    std::uint64_t spilledBytes() const { return m_spilled; }
    // Files made in the folder so far: buckets, their parts, and the runs of the merge's passes.
    int filesMade() const { return m_fileCount; }

    struct Bucket;
    struct Leaf;

private:
    void addLines(const LineList& lines);
    void addLine(const char* data, std::size_t size);
    // Judges a bucket, or parts it in smaller ones judged in turn when its distinct lines
    // outgrow the budget; each bucket judged whole becomes a leaf.
    void judge(std::unique_ptr<Bucket> bucket, int depth, std::vector<Leaf>& leaves);
    // Marks the leaf's first occurrences; false when they outgrew the budget before its end and
    // maySplit.
    bool judgeInMemory(Leaf& leaf, bool maySplit);
    // Parts a bucket by another key; its file goes.
    std::vector<std::unique_ptr<Bucket>> split(Bucket& bucket);
    std::vector<std::unique_ptr<Bucket>> makeBuckets(std::size_t count);
    // Hands the first occurrences of the leaves to take in merge order.
    template <typename Consumer>
    void mergeInOrder(const Leaf* leaves, std::size_t count, Consumer&& take);
    void mergeLeaves(std::vector<Leaf> leaves, const Take& take);

    static QByteArray folderPattern(const QByteArray& outputPath);

    RemovalProgress& m_progress;
    // Goes last, after the buckets' files are closed, with everything in it.
    temporaries::LockedFolder m_folder;
    std::uint64_t m_budget;
    std::uint64_t m_key;
    std::size_t m_filesAtOnce;      // spill files open at once, at the most
    std::size_t m_bufferSize = 0;   // of each open spill file
    std::uint64_t m_expectedDiskBytes = 0;  // counted in the progress's total before the spill
    std::vector<std::unique_ptr<Bucket>> m_buckets;
    std::uint64_t m_nextPlace = 0;
    std::uint64_t m_firstNew = 0;  // places below are known lines
    std::uint64_t m_spilled = 0;
    int m_fileCount = 0;
};

} // namespace txtmerge
