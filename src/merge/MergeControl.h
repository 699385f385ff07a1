#pragma once

#include "removal/RemovalProgress.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

namespace txtmerge {

class RulesReport;
class TextEncoding;

// The stages a merge goes through, for its progress and for tests that stop it at one of them.
enum class MergeStage {
    Reading,          // reading, decoding and writing the files
    RemovalInMemory,  // judging repeated lines in memory
    RemovalOnDisk,    // judging repeated lines that outgrew the memory, on the disk
    Writing,          // handing the output's bytes to the system
    Replacing,        // just before the finished output takes the target's place
};

// How one file was read.
struct FileReading
{
    const TextEncoding* encoding = nullptr;  // the chosen one, or the one detected in the file
    std::uint64_t undecodableBytes = 0;      // bytes that formed no character and were replaced
    // When some bytes did not decode: the encoding detection finds in the file (null when it
    // cannot tell).
    const TextEncoding* suggested = nullptr;
    // Characters of the file's lines, as merged (converted, say), that the output's encoding
    // cannot hold and that were written as its substitute.
    std::uint64_t unencodableCharacters = 0;
};

// Thrown inside a merge that was cancelled; the merge leaves nothing behind.
struct MergeCancelled
{
};

// What a running merge shares with whoever started it, from any thread: how far it has come,
// and a way to stop it. Progress counts the bytes of the listed files; when the removal of
// repeated lines goes on on the disk, the bytes it reads there are added to both figures.
class MergeControl
{
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    std::int64_t bytesDone() const { return m_done.load(std::memory_order_relaxed); }
    std::int64_t bytesTotal() const { return m_total.load(std::memory_order_relaxed); }
    // The file being read, as its place in the job's list; -1 before the first.
    int currentFile() const { return m_file.load(std::memory_order_relaxed); }
    MergeStage stage() const { return m_stage.load(std::memory_order_relaxed); }
    // How far the merge has come, out of scale, for a progress bar: it never goes back, and stays
    // below scale until the output is in its place, though the removal on the disk adds to the
    // total as it learns how much it has to do.
    int progress(int scale) const
    {
        const std::int64_t total = bytesTotal(), done = bytesDone();
        std::int64_t now = fullProgress;
        if (!m_committed.load(std::memory_order_relaxed))
            now = total > 0 && done > 0
                      ? std::min(std::int64_t(double(done) / double(total) * fullProgress),
                                 fullProgress - 1)
                      : 0;
        std::int64_t shown = m_shown.load(std::memory_order_relaxed);
        while (shown < now &&
               !m_shown.compare_exchange_weak(shown, now, std::memory_order_relaxed)) {
        }
        return int(std::max(shown, now) * scale / fullProgress);
    }

    // Called by the merge as it goes.
    void addToTotal(std::int64_t bytes) { m_total.fetch_add(bytes, std::memory_order_relaxed); }
    void addDone(std::int64_t bytes) { m_done.fetch_add(bytes, std::memory_order_relaxed); }
    void setCurrentFile(int index) { m_file.store(index, std::memory_order_relaxed); }
    // Once the output is in its place (or handed out whole).
    void setCommitted() { m_committed.store(true, std::memory_order_relaxed); }
    // Marks a point where the merge may stop; throws MergeCancelled when it should.
    void checkpoint(MergeStage stage)
    {
        m_stage.store(stage, std::memory_order_relaxed);
        if (atCheckpoint)
            atCheckpoint(stage);
        if (cancelled())
            throw MergeCancelled();
    }

    // The control as the removal on the disk sees it: its checkpoints are of that stage.
    RemovalProgress& removalProgress() { return m_removalProgress; }

    // Told about each listed path that is not a regular file and is left out, on the merge's
    // thread.
    std::function<void(const QString& path)> fileSkipped;
    // Told, for each listed file once all its lines are merged, how it was read; on the merge's
    // thread.
    std::function<void(int file, const FileReading& reading)> fileRead;
    // Told once the output is whole, when some of its characters could not be held by its
    // encoding and were written as its substitute (all files together: lines the removal
    // kept on the disk are written at its end); on the merge's thread.
    std::function<void(std::uint64_t characters)> outputUnencodable;
    // Told of a file the merge looked for by a name of its own (a cover.jpg beside the inputs)
    // and found, but could not use: a FIFO, a device, too large, no image, another user's. The
    // merge goes on without it. On the merge's thread.
    std::function<void(const QString& path, const QString& reason)> foundFileRefused;
    // Told, once a rule, of a rule that ran past its time or stack limit on a line (a heading
    // rule or exclusion: that line stays a paragraph; a cleanup rule: it stays as it was), by
    // the rule's name, the file's as the list shows it and the line's number (from 1). On the
    // merge's thread.
    std::function<void(const QString& rule, const QString& file, qint64 line)> ruleExceeded;
    // Told, once a rule, of a cleanup rule that ran past its limits on so many lines that it is
    // given up (see PieceCleanup::mostExceeded): by its name, and the file and line from which it
    // is not tried. On the merge's thread.
    std::function<void(const QString& rule, const QString& file, qint64 line)> ruleGivenUp;
    // Given, the merge writes nothing: it tells the report what its rules choose and find
    // (--rules-report). Outlives the merge.
    RulesReport* rulesReport = nullptr;
    // Told of each cleanup rule that changed a line, in the merge's order: the file as the list
    // shows it, the line's number there (from 1), the rule's name, the line before and after it
    // (empty when the line was deleted). Given, or with a rules report, the cleanup keeps each
    // line's texts for it. On the merge's thread.
    std::function<void(const QString& file, qint64 line, const QString& rule,
                       const QString& before, const QString& after)>
        cleanupChanged;
    // Runs at every checkpoint, on the merge's thread: a test stops the merge at a chosen stage.
    std::function<void(MergeStage)> atCheckpoint;

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::int64_t> m_done{0};
    std::atomic<std::int64_t> m_total{0};
    std::atomic<int> m_file{-1};
    std::atomic<MergeStage> m_stage{MergeStage::Reading};
    static constexpr std::int64_t fullProgress = 1'000'000;
    std::atomic<bool> m_committed{false};
    mutable std::atomic<std::int64_t> m_shown{0};

    struct RemovalOnDisk final : RemovalProgress
    {
        explicit RemovalOnDisk(MergeControl& control) : m_control(control) {}
        void addToTotal(std::int64_t bytes) override { m_control.addToTotal(bytes); }
        void addDone(std::int64_t bytes) override { m_control.addDone(bytes); }
        void checkpoint() override { m_control.checkpoint(MergeStage::RemovalOnDisk); }
        MergeControl& m_control;
    } m_removalProgress{*this};
};

} // namespace txtmerge
