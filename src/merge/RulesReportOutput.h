#pragma once

#include "MergeOutput.h"

namespace txtmerge {

class HeadingFinder;
class MergeControl;
class PieceCleanup;
class RulesReport;

// The merge as --rules-report sees it: nothing is written; the report is told the heading rule
// chosen for the book, then each heading with its file, line and level, as the book would have
// them (see BookOutput), to the control's report. A merge into a text has no headings:
// headings is null.
class RulesReportOutput final : public MergeOutput
{
public:
    // cleanup: what cleaned the lines before they came, which tells their numbers as read; null
    // for none.
    RulesReportOutput(const MergeJob& job, MergeControl& control, HeadingFinder* headings,
                      const PieceCleanup* cleanup = nullptr);

    void fileBegins(const MergeJob::Input& input) override;
    void take(const LineList& lines, bool lastLineOpen) override;
    // A line longer than a piece is no heading: its parts need not be held together.
    bool takesLinesInParts() const override { return true; }
    void fileEnds() override {}
    void finish() override;

private:
    void tellRule();
    // The number of the current line in its file as read.
    qint64 lineAsRead() const;

    const MergeJob& m_job;
    RulesReport& m_report;
    HeadingFinder* m_headings;
    bool m_ruleTold = false;
    const PieceCleanup* m_cleanup;
    QString m_file;
    std::size_t m_files = 0; // begun, the current one counted
    qint64 m_line = 0;
    bool m_lineOpen = false; // the last line taken goes on in the next piece
};

} // namespace txtmerge
