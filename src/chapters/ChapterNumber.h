#pragma once

#include <QString>

#include <cstdint>

namespace txtmerge {

// Where a file stands in a book: its chapter, within a volume when the book has volumes.
// Numbers are at most largestNumber, so that no sum or neighbour of one overflows.
struct ChapterNumber
{
    static constexpr std::uint64_t largestNumber = 999'999'999'999'999'999ULL;

    bool hasVolume = false;
    std::uint64_t volume = 0; // when hasVolume
    std::uint64_t chapter = 0;

    // The order of a book: by volume (a chapter before any volume first), then by chapter.
    friend bool operator<(const ChapterNumber& a, const ChapterNumber& b)
    {
        const std::uint64_t va = a.hasVolume ? a.volume + 1 : 0;
        const std::uint64_t vb = b.hasVolume ? b.volume + 1 : 0;
        return va != vb ? va < vb : a.chapter < b.chapter;
    }
    friend bool operator==(const ChapterNumber&, const ChapterNumber&) = default;
    bool sameVolume(const ChapterNumber& other) const
    {
        return hasVolume == other.hasVolume && (!hasVolume || volume == other.volume);
    }

    // In Arabic digits: "12", or "2.12" in volume 2.
    QString text() const;
};

} // namespace txtmerge
