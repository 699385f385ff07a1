/*
 * Reads a numeral run in two passes: the first rejects other characters and looks for units, the
 * second adds up the value. There, digit waits for its unit, section gathers what stands below the
 * next 万, and total holds what 万 has multiplied.
 */
#include "NumeralValue.h"

#include "NumeralDigits.h"

namespace txtmerge {

namespace {

using numerals::chineseDigit;
using numerals::chineseUnit;

// a * b + c when it is at most largest; nothing otherwise. Never overflows: a, c <= largest.
std::optional<std::uint64_t> multiplyAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                         std::uint64_t largest)
{
    // Dividing first keeps the test itself from overflowing: with largest 100, b 10 and c 5, a may
    // be at most 9.
    if (c > largest || (b != 0 && a > (largest - c) / b))
        return std::nullopt;
    return a * b + c;
}

} // namespace

std::optional<std::uint64_t> ChineseNumeralValue(QStringView run, std::uint64_t largest)
{
    if (run.isEmpty())
        return std::nullopt;
    bool hasUnit = false;
    for (QChar c : run) {
        if (chineseDigit(c) < 0 && chineseUnit(c) == 0)
            return std::nullopt;
        hasUnit = hasUnit || chineseUnit(c) != 0;
    }
    std::uint64_t total = 0, section = 0, digit = 0;
    for (QChar c : run) {
        std::optional<std::uint64_t> next;
        if (const int d = chineseDigit(c); d >= 0) {
            // Beside units a digit replaces the one before it, so in 一百零三 the 零 gives way to 三.
            next = hasUnit ? std::optional<std::uint64_t>(std::uint64_t(d))
                           : multiplyAdd(digit, 10, std::uint64_t(d), largest);
            if (!next)
                return std::nullopt;
            digit = *next;
            continue;
        }
        const auto unit = std::uint64_t(chineseUnit(c));
        if (unit == 10000) {
            if (total > largest - section)
                return std::nullopt;
            const std::optional<std::uint64_t> before =
                multiplyAdd(total + section, 1, digit, largest);
            if (!before)
                return std::nullopt;
            // For 三万五千万 the second 万 multiplies 30000 + 5000.
            next = multiplyAdd(*before == 0 ? 1 : *before, unit, 0, largest);
            section = digit = 0;
        } else {
            // A missing digit counts as one: 十二 makes section 10, then leaves digit 2.
            next = multiplyAdd(digit == 0 ? 1 : digit, unit, section, largest);
            digit = 0;
        }
        if (!next)
            return std::nullopt;
        (unit == 10000 ? total : section) = *next;
    }
    // section never passes largest, so this subtraction cannot wrap.
    if (total > largest - section)
        return std::nullopt;
    return multiplyAdd(total + section, 1, digit, largest);
}

} // namespace txtmerge
