#pragma once

#include <functional>

namespace txtmerge {

class LineList;

// Removes every line that equals an earlier line, code unit for code unit (no trimming, no case
// folding), so the first occurrence of each line survives and the order is kept. Linear time
// with a hash set over the stored lines. yield is called every few milliseconds. The list
// changes only at the end, in one step that cannot fail; until then it is as it was.
void DeleteRepeatLines(LineList& lines, const std::function<void()>& yield = {});

} // namespace txtmerge
