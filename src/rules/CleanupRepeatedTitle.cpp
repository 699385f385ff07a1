/*
 * Remembers the folded text of the latest title and drops the next line that is not blank if it
 * folds to the same. fileBegins resets this state, and take carries it from one piece to the next,
 * so pieces must come in order.
 */
#include "CleanupRepeatedTitle.h"

#include "text/BlankBytes.h"
#include "text/LineList.h"

namespace txtmerge {

namespace {

QString foldedOf(const LineList::Bytes& line)
{
    return FoldedText(QString::fromUtf8(line.data, qsizetype(line.size)), FoldedLine::Form::Plain);
}

} // namespace

void CleanupRepeatedTitle::fileBegins(const QString& titleFromName)
{
    m_fileStart = true;
    m_titleFromName = FoldedText(titleFromName, FoldedLine::Form::Plain);
    m_awaited.clear();
}

void CleanupRepeatedTitle::take(LineList& lines, bool firstContinues, bool lastOpen,
                                std::vector<qsizetype>& dropped)
{
    const std::size_t droppedBefore = dropped.size();
    const qsizetype count = lines.Count();
    for (qsizetype i = 0; i < count; ++i) {
        const LineList::Bytes line = lines.storedBytes(i);
        if ((i == 0 && firstContinues) || (i == count - 1 && lastOpen)) {
            m_fileStart = false;
            m_awaited.clear();
            continue;
        }
        // Blank lines leave the state alone: in title, blank, title the third line is still
        // dropped.
        if (blankbytes::leading(line.data, line.size) == line.size)
            continue;
        const bool title = m_titles.isTitle(line.data, line.size);
        if (m_fileStart) {
            m_fileStart = false;
            if (title) {
                m_awaited = foldedOf(line);
            } else if (!m_titleFromName.isEmpty() && foldedOf(line) == m_titleFromName) {
                dropped.push_back(i);
            }
            continue;
        }
        // Tested before the line counts as a title itself. Of three equal headings the second is
        // dropped and the third starts a new wait.
        if (!m_awaited.isEmpty() && foldedOf(line) == m_awaited) {
            dropped.push_back(i);
            m_awaited.clear();
            continue;
        }
        m_awaited = title ? foldedOf(line) : QString();
    }
    if (dropped.size() == droppedBefore)
        return;
    LineList kept;
    kept.noteLoneSurrogates(lines.mayHoldLoneSurrogates());
    kept.reserveFor(lines);
    // dropped may already hold earlier entries; those added here ascend, so one cursor is enough.
    std::size_t next = droppedBefore;
    for (qsizetype i = 0; i < count; ++i) {
        if (next < dropped.size() && dropped[next] == i) {
            ++next;
            continue;
        }
        const LineList::Bytes line = lines.storedBytes(i);
        kept.AddStored(line.data, line.size);
    }
    lines.swap(kept);
}

} // namespace txtmerge
