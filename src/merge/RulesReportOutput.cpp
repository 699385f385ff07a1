/*
 * Reports a merge's headings and chosen heading rule to the rules report. Each file starts with
 * fileBegins(), which restarts the line count; take() then counts its lines and passes whole ones
 * to the heading finder. The rule is told once, before the first file's lines or else in finish().
 */
#include "RulesReportOutput.h"

#include "MergeControl.h"
#include "PieceCleanup.h"
#include "rules/HeadingFinder.h"
#include "rules/RulesReport.h"
#include "text/LineList.h"

#include <QFileInfo>

namespace txtmerge {

RulesReportOutput::RulesReportOutput(const MergeJob& job, MergeControl& control,
                                     HeadingFinder* headings, const PieceCleanup* cleanup)
    : m_job(job), m_report(*control.rulesReport), m_headings(headings), m_cleanup(cleanup)
{
    // The callback keeps this and control, so both must stay in place for as long as the finder
    // may call it.
    if (m_headings)
        m_headings->exceeded = [this, &control](const QString& rule) {
            if (control.ruleExceeded)
                control.ruleExceeded(rule, m_file, lineAsRead());
        };
}

qint64 RulesReportOutput::lineAsRead() const
{
    // m_files counts files begun, so the first file has index 0 here.
    return m_cleanup ? m_cleanup->lineAsRead(m_files - 1, m_line) : m_line;
}

void RulesReportOutput::tellRule()
{
    if (m_ruleTold || !m_headings)
        return;
    m_ruleTold = true;
    const HeadingRule* rule = m_headings->chosenRule();
    const QString book =
        m_job.outputDescriptor >= 0 ? QStringLiteral("-") : QFileInfo(m_job.outputPath).fileName();
    // Without a chosen rule, the name goes out empty.
    m_report.ruleChosen(book, rule ? rule->name : QString(), m_headings->chosenCount());
}

void RulesReportOutput::fileBegins(const MergeJob::Input& input)
{
    tellRule();
    m_file = input.name;
    ++m_files;
    m_line = 0;
    m_lineOpen = false;
}

void RulesReportOutput::take(const LineList& lines, bool lastLineOpen)
{
    for (qsizetype i = 0; i < lines.Count(); ++i) {
        // A line in parts counts once, and is no heading, as in the book.
        const bool continues = i == 0 && m_lineOpen;
        const bool opens = lastLineOpen && i + 1 == lines.Count();
        // After three lines, the last open, m_line is 3; the next call's first line stays 3, its
        // second is 4.
        if (!continues)
            ++m_line;
        if (!m_headings || continues || opens)
            continue;
        const LineList::Bytes line = lines.storedBytes(i);
        if (const std::optional<Heading> heading = m_headings->headingOf(line.data, line.size))
            m_report.heading(m_file, lineAsRead(), *heading);
    }
    m_lineOpen = lastLineOpen && lines.Count() > 0;
}

void RulesReportOutput::finish()
{
    tellRule(); // a book of no files has its line too
}

} // namespace txtmerge
