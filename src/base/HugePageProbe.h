#pragma once

#include "HugePagePolicy.h"

#include <cstddef>

namespace txtmerge {

// Times the first touch of fresh anonymous memory advised huge and advised small: a huge page's
// worth of each, taking turns, the median of three rounds, a few milliseconds in all.
// hugePageBytes: the kernel's huge page. Both costs are 0 where the kernel takes no such advice.
FirstTouchCost measureFirstTouch(std::size_t hugePageBytes);

} // namespace txtmerge
