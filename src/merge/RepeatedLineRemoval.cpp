#include "RepeatedLineRemoval.h"

#include "LineList.h"
#include "RepeatedLineFilter.h"
#include "YieldTimer.h"

void DeleteRepeatLines(LineList& lines, const std::function<void()>& yield)
{
    YieldTimer timer(yield);
    RepeatedLineFilter filter(lines);
    filter.judgeNewLines(timer);
    lines.KeepOnly(filter.firstOccurrences(), &timer);
}
