#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace txtmerge {

// What a heading or a file name tells of a file's place in a book.
struct ChapterMarks
{
    std::optional<std::uint64_t> volume;
    std::optional<std::uint64_t> chapter;
};

// The value of a number: ASCII or full-width digits ("0012", "１２"), or Chinese numerals
// ("十一", "一百零三", "两千", "三万五千", "二〇一六" digit by digit; Traditional 兩 and 萬 too).
// Nothing when number is none of these, or its value is past ChapterNumber::largestNumber: such a
// number names no chapter, and reading it as a smaller one would invent a repeat.
std::optional<std::uint64_t> NumberValue(QStringView number);

// The marks of a heading's text: 第N卷, 第N部 or 第N集 a volume, 第N章, 回, 节, 節 or 篇 and
// "Chapter N" (digits or Roman numerals) a chapter. A volume counts only before the chapter
// ("第二卷 第三章"): "第3章 第二部分" is chapter 3 and no volume.
ChapterMarks MarksOfHeading(QStringView heading);

// The marks of a file's name (its last part, without the folder): its extension dropped, read as
// a heading, or else the first run of digits after any volume ("0012 风起.txt", "book_12.txt",
// "第2卷 013.txt"). Chinese numerals
// count only after 第: in other places they are words ("一个人").
ChapterMarks MarksOfName(QStringView name);

// The volume a folder's name gives the files in it, where neither their names nor their texts
// name one: 第一卷, 卷二, "Volume 3", "Vol. 4", "Book 5", "Part VI". Nothing for any other name.
std::optional<std::uint64_t> VolumeOfFolderName(QStringView name);

} // namespace txtmerge
