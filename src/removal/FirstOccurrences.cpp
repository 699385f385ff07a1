#include "FirstOccurrences.h"

#include "base/Errors.h"

namespace txtmerge {

std::uint64_t FirstOccurrences::mostBytesAfter(std::size_t count,
                                               std::uint64_t storedBytes) const
{
    // A record takes its line's bytes, a header of 4 or 12 bytes and at most 3 of padding: at
    // most 13 more than the line with its break (CR LF), which the stored size counts.
    return std::uint64_t(m_records.size()) + storedBytes + std::uint64_t(count) * 13;
}

bool FirstOccurrences::hasRoomFor(std::size_t count, std::uint64_t storedBytes) const
{
    return mostBytesAfter(count, storedBytes) <= (lastRef + 1) * unit;
}

void FirstOccurrences::add(const char* data, std::size_t size)
{
    if (nextRef() > lastRef)
        throw OutOfMemory();
    const std::size_t header = size < longLine ? 4 : 12;
    const std::size_t bytes = header + paddedSize(size);
    char* record = m_records.appendSpace(bytes);
    if (size < longLine) {
        const std::uint32_t shortSize = std::uint32_t(size);
        std::memcpy(record, &shortSize, sizeof shortSize);
    } else {
        const std::uint64_t longSize = size;
        std::memcpy(record, &longLine, sizeof longLine);
        std::memcpy(record + sizeof longLine, &longSize, sizeof longSize);
    }
    if (size)
        std::memcpy(record + header, data, size);
    std::memset(record + header + size, 0, paddedSize(size) - size);
    m_records.commit(bytes);
    ++m_count;
}

} // namespace txtmerge
