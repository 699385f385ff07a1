#include "RepeatedLineRemoval.h"

#include "Errors.h"
#include "LineHash.h"
#include "LineList.h"

#include <chrono>
#include <limits>

namespace {

constexpr auto yieldInterval = std::chrono::milliseconds(20);
constexpr std::size_t linesBetweenClockReads = 4096;

// An open-addressing set of line indices. Each slot keeps 32 bits of the line's hash beside the
// index, so most probes that do not match are settled without touching the line's text.
class LineIndexSet
{
public:
    explicit LineIndexSet(std::size_t lineCount)
    {
        std::size_t capacity = 16;
        while (capacity < lineCount + lineCount / 2)
            capacity *= 2;
        m_slots.resize(capacity);
        std::memset(m_slots.data(), 0, capacity * sizeof(Slot));
        m_mask = capacity - 1;
    }

    // Inserts the line at index unless an equal line is there already; true when inserted.
    bool insert(const LineList& lines, std::uint32_t index)
    {
        const QStringView line = lines[index];
        const std::size_t bytes = std::size_t(line.size()) * sizeof(char16_t);
        const std::uint64_t hash = linehash::hashBytes(line.utf16(), bytes);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.indexPlusOne == 0) {
                slot = {tag, index + 1};
                return true;
            }
            if (slot.tag != tag)
                continue;
            const QStringView other = lines[slot.indexPlusOne - 1];
            if (other.size() == line.size() && std::memcmp(other.utf16(), line.utf16(), bytes) == 0)
                return false;
        }
    }

private:
    struct Slot
    {
        std::uint32_t tag;
        std::uint32_t indexPlusOne;  // 0: empty
    };
    PodBuffer<Slot> m_slots;
    std::size_t m_mask = 0;
};

} // namespace

void DeleteRepeatLines(LineList& lines, const std::function<void()>& yield)
{
    const std::size_t count = std::size_t(lines.Count());
    if (count >= std::numeric_limits<std::uint32_t>::max())
        throw OutOfMemory();
    PodBuffer<std::uint8_t> keep;
    keep.resize(count);
    {
        LineIndexSet seen(count);
        auto lastYield = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < count; ++i) {
            keep[i] = seen.insert(lines, std::uint32_t(i)) ? 1 : 0;
            if (yield && i % linesBetweenClockReads == linesBetweenClockReads - 1) {
                const auto now = std::chrono::steady_clock::now();
                if (now - lastYield >= yieldInterval) {
                    yield();
                    lastYield = std::chrono::steady_clock::now();
                }
            }
        }
    }
    lines.KeepOnly(keep);
}
