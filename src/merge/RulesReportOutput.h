#pragma once

#include "MergeOutput.h"

namespace txtmerge {

class HeadingFinder;
class MergeControl;
class RulesReport;

// The merge as --rules-report sees it: nothing is written; the report is told the heading rule
// chosen for the book, then each heading with its file, line and level, as the book would have
// them (see BookOutput), to the control's report. A merge into a text has no headings:
// headings is null.
class RulesReportOutput final : public MergeOutput
{
public:
    RulesReportOutput(const MergeJob& job, MergeControl& control, HeadingFinder* headings);

    void fileBegins(const MergeJob::Input& input) override;
    void take(const LineList& lines, bool lastLineOpen) override;
    void fileEnds() override {}
    void finish() override;

private:
    void tellRule();

    const MergeJob& m_job;
    RulesReport& m_report;
    HeadingFinder* m_headings;
    bool m_ruleTold = false;
    QString m_file;
    qint64 m_line = 0;
};

} // namespace txtmerge
