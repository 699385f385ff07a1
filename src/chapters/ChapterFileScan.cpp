#include "ChapterFileScan.h"

#include "DecodedText.h"
#include "NumberReading.h"
#include "rules/HeadingFinder.h"
#include "text/BlankBytes.h"
#include "text/LineHash.h"
#include "text/NaturalOrder.h"

#include <algorithm>

namespace txtmerge {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

// "Chapter 7", "CHAPTER XII": the word, a blank, a number in digits or Roman numerals, and
// nothing of a word or number right after it.
bool isChapterWordHeading(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    if (!text.startsWith(u"Chapter") && !text.startsWith(u"CHAPTER"))
        return false;
    QStringView number = text.mid(7);
    const qsizetype blanks = number.size();
    while (!number.isEmpty() && isBlank(number.front()))
        number = number.mid(1);
    if (number.size() == blanks)
        return false;
    qsizetype length = NumberLength(number);
    if (length == 0)
        while (length < number.size() && QStringView(u"IVXLCDMivxlcdm").contains(number[length]))
            ++length;
    return length > 0 && (length == number.size() || !number[length].isLetterOrNumber());
}

// The marks of a line when it is a heading: by the book's shipped rules for 第N章 and its like
// (a volume named 卷N too), or Chapter N.
std::optional<ChapterMarks> headingMarks(const LineList::Bytes& line, HeadingFinder& headings)
{
    if (const std::optional<QString> title = headings.titleByAnyRule(line.data, line.size)) {
        ChapterMarks marks = MarksOfHeading(*title);
        if (!marks.volume && !marks.chapter && HeadingKindOfText(*title) == HeadingKind::Volume)
            marks.volume = VolumeOfFolderName(*title);
        return marks;
    }
    constexpr std::size_t mostBytes = 4 * HeadingRuleSet::mostCharacters + 64;
    const std::size_t leading = blankbytes::leading(line.data, line.size);
    if (line.size > mostBytes || leading == line.size || line.data[leading] != 'C')
        return std::nullopt;
    const QString text = QString::fromUtf8(line.data, qsizetype(line.size));
    if (!isChapterWordHeading(text))
        return std::nullopt;
    return MarksOfHeading(text);
}

bool holdsNonAscii(const LineList::Bytes& line)
{
    return std::any_of(line.data, line.data + line.size, [](char c) { return c & 0x80; });
}

// The facts of the file read in encoding (null: the one detected in it); nothing when
// onlyWithHeading and no heading outside ASCII comes at the top: "Chapter 7" reads the same in
// many encodings, 第七章 in one.
std::optional<ChapterFileFacts> scan(const QByteArray& path, const TextEncoding* encoding,
                                     int ansiCodePage, HeadingFinder& headings,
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
                                 HeadingFinder& headings)
{
    if (!encoding && likely)
        if (std::optional<ChapterFileFacts> facts =
                scan(path, likely, ansiCodePage, headings, true))
            return *facts;
    return *scan(path, encoding, ansiCodePage, headings, false);
}

} // namespace txtmerge
