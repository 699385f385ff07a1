#include "ChapterFileScan.h"

#include "DecodedText.h"
#include "NumberReading.h"
#include "text/BlankBytes.h"
#include "text/ChapterHeading.h"
#include "text/LineHash.h"

#include <algorithm>

namespace txtmerge {

namespace {

// The marks of a line when it is a heading.
std::optional<ChapterMarks> headingMarks(const LineList::Bytes& line,
                                         const ChapterHeading& headings)
{
    if (!headings.mayMatch(line.data, line.size))
        return std::nullopt;
    QString title;
    if (!headings.matches(QString::fromUtf8(line.data, qsizetype(line.size)), &title))
        return std::nullopt;
    return MarksOfHeading(title);
}

bool holdsNonAscii(const LineList::Bytes& line)
{
    return std::any_of(line.data, line.data + line.size, [](char c) { return c & 0x80; });
}

// The facts of the file read in encoding (null: the one detected in it); nothing when
// onlyWithHeading and no heading outside ASCII comes at the top: "Chapter 7" reads the same in
// many encodings, 第七章 in one.
std::optional<ChapterFileFacts> scan(const QByteArray& path, const TextEncoding* encoding,
                                     int ansiCodePage, const ChapterHeading& headings,
                                     bool onlyWithHeading)
{
    ChapterFileFacts facts;
    DecodedText text(path, encoding, ansiCodePage);
    facts.encoding = &text.encoding();
    bool confirmed = false; // a heading outside ASCII came at the top
    auto headingMissed = [&] { return onlyWithHeading && !confirmed; };
    XXH3_state_t hash;
    XXH3_64bits_reset(&hash);
    int topLinesLeft = ChapterFileFacts::topLines;
    const bool whole = text.fileSize() <= ChapterFileFacts::longestChapter;
    while ((whole || topLinesLeft > 0) && text.next()) {
        const LineList& lines = text.lines();
        XXH3_64bits_update(&hash, lines.storedText(0), lines.storedSize());
        facts.textBytes += lines.storedSize();
        for (qsizetype i = 0; i < lines.Count(); ++i) {
            const LineList::Bytes line = lines.storedBytes(i);
            const bool searching = topLinesLeft > 0;
            if (searching && blankbytes::leading(line.data, line.size) < line.size)
                --topLinesLeft;
            const std::optional<ChapterMarks> marks = headingMarks(line, headings);
            if (!marks)
                continue;
            if (marks->volume)
                facts.lastVolume = marks->volume;
            if (!searching)
                continue;
            confirmed = confirmed || holdsNonAscii(line);
            if (!facts.volume)
                facts.volume = marks->volume;
            if (marks->chapter || !marks->volume) {
                // A chapter, or a heading that names none: the search ends here.
                facts.chapterFromHeading = true;
                facts.chapter = marks->chapter;
                topLinesLeft = 0;
            }
        }
        if (topLinesLeft == 0 && headingMissed())
            return std::nullopt;
    }
    if (headingMissed())
        return std::nullopt;
    facts.textHash = XXH3_64bits_digest(&hash);
    facts.incomplete = text.incomplete() || !whole;
    return facts;
}

} // namespace

ChapterFileFacts ScanChapterFile(const QByteArray& path, const TextEncoding* encoding,
                                 const TextEncoding* likely, int ansiCodePage,
                                 const ChapterHeading& headings)
{
    if (!encoding && likely)
        if (std::optional<ChapterFileFacts> facts =
                scan(path, likely, ansiCodePage, headings, true))
            return *facts;
    return *scan(path, encoding, ansiCodePage, headings, false);
}

} // namespace txtmerge
