#include "MergeSource.h"

#include "base/Errors.h"

namespace txtmerge {

std::optional<MergeSource::OutputPlan> MergeSource::PlanFromCurrentChoices()
{
    try {
        OutputPlan plan;
        plan.path = OutputPath();
        plan.encoding = &GetSelectedEncoding();
        plan.deleteRepeat = DeleteRepeat();
        return plan;
    } catch (const Exception&) {
        return std::nullopt;  // the merge meets the same failure at its end, in its place
    }
}

} // namespace txtmerge
