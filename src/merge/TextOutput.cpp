/*
 * Writes the merged text: the lines of each input, and the file-name and separator lines added
 * around them, pass through one function, which gives them to the removal of repeated lines or
 * straight to the encoding writer. Calls come as fileBegins, take for each piece, fileEnds, then
 * finish once after the last file. Without finish, what the writer still holds is lost.
 */
#include "TextOutput.h"

#include "FileNameLine.h"
#include "MergeControl.h"

namespace txtmerge {

namespace {
const QString separatorLine = QStringLiteral("  ");
} // namespace

TextOutput::TextOutput(ByteSink& sink, const MergeJob& job, MergeControl& control,
                       std::uint64_t removalBudget, std::uint64_t inputBytes,
                       WorkerThreads& workers, unsigned removalShards)
    : m_job(job), m_writer(sink, *job.encoding, false),
      m_timer([&control] { control.checkpoint(control.stage()); })
{
    if (removalBudget)
        m_removal.emplace(job, control, removalBudget, inputBytes, workers, removalShards);
}

void TextOutput::put(const LineList& lines, bool lastLineOpen)
{
    if (lines.mayHoldLoneSurrogates())
        m_writer.noteLoneSurrogates();
    if (m_removal) {
        m_removal->take(lines, m_writer, m_timer);
        return;
    }
    // A line that goes on in the next piece takes its break there.
    const std::size_t size = lines.storedSize();
    // A stored break is two bytes, so an open piece of 5 stored bytes gives 3. The size test keeps
    // an empty piece from wrapping below zero.
    m_writer.add(lines.storedText(0), lastLineOpen && size >= 2 ? size - 2 : size, &m_timer);
}

void TextOutput::fileBegins(const MergeJob::Input& input)
{
    if (m_removal)
        m_removal->fileBegins(m_files);
    ++m_files;
    if (!m_job.addFileName)
        return;
    m_extra.Clear();
    m_extra.Add(FileNameLine(input.name));
    put(m_extra);
}

void TextOutput::take(const LineList& lines, bool lastLineOpen)
{
    put(lines, lastLineOpen);
}

void TextOutput::fileEnds()
{
    if (m_job.addBlankLine) {
        m_extra.Clear();
        m_extra.Add(separatorLine);
        put(m_extra);
    }
    // Whatever the file has written is counted for it once it ends.
    if (m_removal)
        m_removal->fileEnds(m_writer, m_timer);
}

void TextOutput::finish()
{
    // The removal is still handed the writer here, so it must end first.
    if (m_removal)
        m_removal->finish(m_writer, m_timer);
    m_writer.finish();
}

} // namespace txtmerge
