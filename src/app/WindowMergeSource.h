#pragma once

#include "merge/MergeSource.h"

namespace txtmerge {

class TfrmMain;

// The merge as the window asks for it: the grid's rows and the option controls, each read at the
// moment the merge needs it. A row removed while the merge yields reads as empty and is skipped.
class WindowMergeSource final : public MergeSource
{
public:
    explicit WindowMergeSource(TfrmMain& window) : m_window(window) {}

    qsizetype FileCount() override;
    QString FileFolder(qsizetype index) override;
    QString FileName(qsizetype index) override;
    bool AddFileName() override;
    bool AddBlankLine() override;
    bool DeleteRepeat() override;
    const TextEncoding& GetSelectedEncoding() override;
    QString OutputPath() override;
    void Yield() override;
    std::optional<OutputPlan> PlannedOutput() override { return PlanFromCurrentChoices(); }

private:
    TfrmMain& m_window;
};

} // namespace txtmerge
