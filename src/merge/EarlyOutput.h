#pragma once

#include "MergeSource.h"
#include "base/PodBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace txtmerge {

class LineList;
class RepeatedLineFilter;
class OutputSink;
class StoredTextWriter;
class YieldTimer;

// The output of a merge, written as planned at its start while the files are still being read,
// so that encoding and writing to the disk overlap the reading instead of following it. It goes
// to a temporary file beside the target, which replaces the target only at commit(): a run that
// fails or changes its plan leaves no trace. A plan with a descriptor is written straight to it. When the planned output cannot be written (a
// missing folder, a full disk, ...) it simply stops; the merge then saves at its end as before,
// where the failure is reported in its usual place.
class EarlyOutput
{
public:
    // final: the plan will hold to the end and the merged list may drop written lines, so there
    // is nothing to fall back on: once started, a failure is thrown (EWriteError, EOutOfMemory)
    // instead of ending the early output quietly.
    // With removal planned and final, the merged list is thinned as its lines are judged, so it
    // holds only first occurrences.
    EarlyOutput(const MergeSource::OutputPlan& plan, LineList& merged, bool final);
    ~EarlyOutput();

    bool active() const { return m_writer != nullptr; }
    // Whether the merged list holds only the first occurrences of its lines.
    bool listThinned() const;
    // Writes the lines added to the merged list since the last call; with removal planned, only
    // those that are the first of their kind. When final and without removal, the written lines
    // are dropped from the list, whose buffers then serve the next file.
    void writeNewLines(YieldTimer& timer);
    // Whether the file being written is the one asked for at the end, all lines written.
    bool fits(const QString& path, const TextEncoding& encoding, bool deleteRepeat) const;
    // With removal planned, the list not thinned and every line judged: one flag per merged line,
    // 1 to keep it.
    const PodBuffer<std::uint8_t>* firstOccurrences() const;
    // Finishes the file and puts it in the target's place; false when that failed, and then
    // nothing was replaced. When final, a failure is thrown.
    bool commit(YieldTimer& timer);

private:
    void writeLines(qsizetype first, qsizetype end, YieldTimer& timer);
    void stop();

    MergeSource::OutputPlan m_plan;
    LineList& m_merged;
    std::unique_ptr<OutputSink> m_file;
    std::unique_ptr<StoredTextWriter> m_writer;
    std::unique_ptr<RepeatedLineFilter> m_filter;
    bool m_final;
    qsizetype m_done = 0;  // merged lines already written or left out
};

} // namespace txtmerge
