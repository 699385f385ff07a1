/*
 * Writes merged lines to their destination while the merge is still adding more, with m_done
 * marking how far it has come. The constructor opens the file, writer and any filter;
 * writeNewLines() then runs after lines are added, and commit() ends the output. The writer
 * doubles as the state: once stop() or commit() has dropped it, active() is false and further
 * calls write nothing. Failures pass through stop() first, so the file is given up before anything
 * is thrown.
 */
#include "EarlyOutput.h"

#include "base/Errors.h"
#include "text/LineList.h"
#include "RepeatedLineFilter.h"
#include "io/DescriptorSink.h"
#include "io/SafeFileWriter.h"
#include "io/StoredTextWriter.h"
#include "base/YieldTimer.h"

#include <new>

namespace txtmerge {

EarlyOutput::EarlyOutput(const MergeSource::OutputPlan& plan, LineList& merged, bool final)
    : m_plan(plan), m_merged(merged), m_final(final)
{
    // A plan without an encoding leaves the object inactive from the start.
    if (!plan.encoding)
        return;
    try {
        if (plan.descriptor >= 0)
            m_file = std::make_unique<DescriptorSink>(plan.descriptor);
        else  // never in place: the target may be one of the files still to be read
            m_file = std::make_unique<SafeFileWriter>(plan.path, SafeFileWriter::InPlace::Refused);
        m_writer = std::make_unique<StoredTextWriter>(*m_file, *plan.encoding, false);
        if (plan.deleteRepeat && final)
            m_filter = std::make_unique<RepeatedLineFilter>(
                RepeatedLineFilter::thinning(merged));
        else if (plan.deleteRepeat)
            m_filter = std::make_unique<RepeatedLineFilter>(merged);
    } catch (const Exception&) {
        // A failure to start is swallowed even when final is set; the caller learns of it from
        // active().
        stop();
    } catch (const std::bad_alloc&) {
        stop();
    }
}

EarlyOutput::~EarlyOutput() = default;

void EarlyOutput::stop()
{
    // The writer was built on *m_file, so it goes before the file does.
    m_writer.reset();
    m_file.reset();  // discards the temporary file, if any
    m_filter.reset();
}

void EarlyOutput::writeNewLines(YieldTimer& timer)
{
    if (!active())
        return;
    try {
        if (m_merged.mayHoldLoneSurrogates())
            m_writer->noteLoneSurrogates();
        if (m_filter)
            m_filter->judgeNewLines(timer);
        // Read after the judging, because a thinning filter has by then taken repeated lines out
        // of the list and lowered its count.
        const qsizetype end = m_merged.Count();
        if (!m_filter || m_filter->thins()) {
            writeLines(m_done, end, timer);
        } else {
            const PodBuffer<std::uint8_t>& keep = m_filter->firstOccurrences();
            for (qsizetype i = m_done; i < end;) {
                while (i < end && !keep[std::size_t(i)])
                    ++i;
                qsizetype run = i;
                while (run < end && keep[std::size_t(run)])
                    ++run;
                writeLines(i, run, timer);
                i = run;
            }
        }
        m_done = end;
        // The emptied list numbers its next lines from 0 again, so m_done has to go back with it.
        if (m_final && !m_filter) {
            m_merged.Clear();
            m_done = 0;
        }
    } catch (const Exception&) {
        stop();
        if (m_final)
            throw;
    } catch (const std::bad_alloc&) {
        stop();
        if (m_final)
            throw OutOfMemory();
    }
}

void EarlyOutput::writeLines(qsizetype first, qsizetype end, YieldTimer& timer)
{
    if (first < end) {
        const char* start = m_merged.storedText(first);
        m_writer->add(start, std::size_t(m_merged.storedText(end) - start), &timer);
    }
}

// The encoding is compared by address: an equal but separate encoding object does not fit.
bool EarlyOutput::fits(const QString& path, const TextEncoding& encoding, bool deleteRepeat) const
{
    return active() && path == m_plan.path &&
           &encoding == m_plan.encoding && deleteRepeat == m_plan.deleteRepeat;
}

bool EarlyOutput::listThinned() const { return active() && m_filter && m_filter->thins(); }

// Null as well while lines added since the last judging have no flag yet. stop() drops the filter
// and with it the flags, whereas commit() leaves them in place.
const PodBuffer<std::uint8_t>* EarlyOutput::firstOccurrences() const
{
    if (!m_filter || m_filter->thins() || m_filter->judged() != std::size_t(m_merged.Count()))
        return nullptr;
    return &m_filter->firstOccurrences();
}

bool EarlyOutput::commit(YieldTimer& timer)
{
    if (!active())
        return false;
    try {
        // The writer has to finish before the file is committed, or the file could take its place
        // without its last bytes.
        m_writer->finish();
        timer.check();
        m_file->commit(timer.yieldFunction());
        m_writer.reset();
        m_file.reset();
        return true;
    } catch (const Exception&) {
        stop();
        if (m_final)
            throw;
        return false;
    }
}

} // namespace txtmerge
