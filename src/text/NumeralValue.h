#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace txtmerge {

// The value of a run of Chinese numerals, the one reading of them that the natural order of
// names and the chapter check share: "十二" 12, "一百零三" 103, "两千" 2000, "一万两千" 12000,
// "十二万" 120000, "万" 10000, "三万五千万" 350000000 (万 multiplies all before it); a run
// without units ("二〇一六") reads digit by digit. Nothing when the run holds anything but
// Chinese digits and units (NumeralDigits.h), or when its value passes largest.
std::optional<std::uint64_t> ChineseNumeralValue(QStringView run, std::uint64_t largest);

} // namespace txtmerge
