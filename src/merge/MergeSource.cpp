#include "MergeSource.h"

#include "Errors.h"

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
