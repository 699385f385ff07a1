#include "RepeatedLineRemoval.h"

#include "text/LineList.h"
#include "RepeatedLineFilter.h"
#include "base/YieldTimer.h"

namespace txtmerge {

void DeleteRepeatLines(LineList& lines, const std::function<void()>& yield)
{
    YieldTimer timer(yield);
    RepeatedLineFilter filter(lines);
    filter.judgeNewLines(timer);
    lines.KeepOnly(filter.firstOccurrences(), &timer);
}

} // namespace txtmerge
