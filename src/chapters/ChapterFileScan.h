#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace txtmerge {

class HeadingFinder;
class TextEncoding;

// What one pass over a file's decoded text tells the chapter check.
struct ChapterFileFacts
{
    // From the first heading among the first topLines lines that are not blank. A volume heading
    // ("第二卷 风起") gives the volume and the search goes on for the chapter; a heading with no
    // number (序章, 番外) ends it without one: the file is no numbered chapter, whatever its name.
    bool chapterFromHeading = false; // chapter is the heading's; else the name may give one
    std::optional<std::uint64_t> chapter;
    std::optional<std::uint64_t> volume; // a volume heading before the chapter's
    // The last volume heading anywhere in the text: the volume of the files that follow, until
    // one says otherwise.
    std::optional<std::uint64_t> lastVolume;
    // The text as lines (line breaks of any kind alike, a break at the end left out): its hash
    // and its size in stored bytes. Equal texts have equal pairs.
    std::uint64_t textHash = 0;
    std::uint64_t textBytes = 0;
    // The text was not read to its end: the pair stands for no text, and a volume heading in
    // the rest is not seen. A line too long (see DecodedText) ends the reading, and a file
    // larger than longestChapter is read only as far as its first heading: it holds a book or
    // a part of one, not a chapter, and reading it whole would only make a merge slower.
    bool incomplete = false;

    const TextEncoding* encoding = nullptr; // the one the text was read in

    static constexpr int topLines = 16;
    static constexpr std::uint64_t longestChapter = std::uint64_t(4) << 20;
};

// Reads the file at path once, whole, in encoding. Without one, in likely (the encoding of the
// file before, say) when that makes a heading outside ASCII of a line at the top: the bytes of
// another encoding do not come out as 第 and 章, so the heading confirms it, and the statistics
// of the detection, which cost a millisecond for a chapter in GBK, are spared. Else in the
// encoding detected in the file. Throws EFOpenError.
ChapterFileFacts ScanChapterFile(const QByteArray& path, const TextEncoding* encoding,
                                 const TextEncoding* likely, int ansiCodePage,
                                 HeadingFinder& headings);

} // namespace txtmerge
