#pragma once

#include "base/PodBuffer.h"
#include "base/Prefetch.h"
#include "text/LineList.h"

#include <cstdint>
#include <cstring>

namespace txtmerge {

// The lines the removal has kept, the first occurrence of each, in the order they came. Each is
// one record: its length, then its bytes, padded to four bytes; a line is named by a reference to
// its record (where it starts, in units of four bytes). A table that holds references reaches a
// kept line's bytes with one read from memory where a list of lines first reads its bounds and
// then its text: on a large store, each of those reads is a wait for memory. A record with no line
// breaks and no end offsets is also smaller than a list's line.
class FirstOccurrences
{
public:
    using Ref = std::uint32_t;
    // The largest reference a record can have: one more still fits 32 bits, and is not the table's
    // mark of a line that left (0xffffffff).
    static constexpr std::uint64_t lastRef = 0xfffffffdu;

    FirstOccurrences() = default;
    FirstOccurrences(const FirstOccurrences&) = delete;
    FirstOccurrences& operator=(const FirstOccurrences&) = delete;
    FirstOccurrences(FirstOccurrences&&) noexcept = default;
    FirstOccurrences& operator=(FirstOccurrences&&) noexcept = default;

    // Whether every line of lines could be added without the references passing 32 bits.
    bool hasRoomFor(const LineList& lines) const
    {
        return hasRoomFor(std::size_t(lines.Count()), lines.storedSize());
    }
    // The same for count lines of storedBytes (their stored size, line breaks included).
    bool hasRoomFor(std::size_t count, std::uint64_t storedBytes) const;
    // Makes room for every line of lines, so that adding them (or some of them) moves no buffer;
    // reserveMoves tells whether making that room moves the records.
    void reserveFor(const LineList& lines)
    {
        reserveFor(std::size_t(lines.Count()), lines.storedSize());
    }
    void reserveFor(std::size_t count, std::uint64_t storedBytes)
    {
        m_records.reserve(std::size_t(mostBytesAfter(count, storedBytes)));
    }
    bool reserveMoves(const LineList& lines) const
    {
        return mostBytesAfter(std::size_t(lines.Count()), lines.storedSize()) >
               m_records.capacity();
    }

    // The reference the next line added will have.
    Ref nextRef() const { return Ref(m_records.size() / unit); }
    void add(const char* data, std::size_t size);

    LineList::Bytes at(Ref ref) const
    {
        const char* record = m_records.data() + std::size_t(ref) * unit;
        std::uint32_t size;
        std::memcpy(&size, record, sizeof size);
        if (size != longLine)
            return {record + sizeof size, size};
        std::uint64_t longSize;
        std::memcpy(&longSize, record + sizeof size, sizeof longSize);
        return {record + sizeof size + sizeof longSize, std::size_t(longSize)};
    }
    // Hints that the line at ref is about to be compared. Nothing is read or changed.
    void prefetch(Ref ref) const
    {
        const char* record = m_records.data() + std::size_t(ref) * unit;
        prefetchForRead(record);
        prefetchForRead(record + 64);
    }

    std::size_t count() const { return m_count; }
    // Hands each line to take(const LineList::Bytes&), in order.
    template <typename Take> void forEach(Take&& take) const
    {
        for (std::size_t offset = 0; offset < m_records.size();) {
            const LineList::Bytes line = at(Ref(offset / unit));
            take(line);
            offset = std::size_t(line.data - m_records.data()) + paddedSize(line.size);
        }
    }

    // Bytes of memory held.
    std::size_t memoryUsed() const { return m_records.capacity(); }
    // Where the records are, how many bytes they take, and how far they may grow in place: for
    // faulting in their next pages ahead of them.
    const char* records() const { return m_records.data(); }
    std::size_t recordBytes() const { return m_records.size(); }
    std::size_t recordCapacity() const { return m_records.capacity(); }

private:
    static constexpr std::size_t unit = 4;
    // In place of the length: a line of 4 GiB or more, whose length follows in 64 bits.
    static constexpr std::uint32_t longLine = 0xffffffffu;

    static std::size_t paddedSize(std::size_t size) { return (size + unit - 1) / unit * unit; }
    // The most bytes the records can take once count lines of storedBytes are added.
    std::uint64_t mostBytesAfter(std::size_t count, std::uint64_t storedBytes) const;

    PodBuffer<char> m_records;
    std::size_t m_count = 0;
};

} // namespace txtmerge
