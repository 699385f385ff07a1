/*
 * Reads volume and chapter numbers out of headings, file names and folder names. Each entry point
 * tries the 第N forms first through marksAfterDi, then falls back on looser forms: an English word
 * with its number, a bare run of digits for file names, or 卷 before its number for folders. The
 * order matters, since an earlier form that gives a number keeps the later, vaguer ones from being
 * tried. A number too large to name a chapter comes back as nothing, never cut down to a smaller
 * one.
 */
#include "NumberReading.h"

#include "ChapterNumber.h"
#include "text/NaturalOrder.h"
#include "text/NumeralDigits.h"
#include "text/NumeralValue.h"

namespace txtmerge {

namespace {

constexpr std::uint64_t largest = ChapterNumber::largestNumber;

using numerals::arabicDigit;

// a * b + c when it is at most largest; nothing otherwise. Never overflows: a, c <= largest.
std::optional<std::uint64_t> multiplyAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    // Dividing tests the bound without forming the product. Were largest 100, with b 10 and c 5,
    // the quotient is 9: an a of 9 passes with 95 and an a of 10 is refused before it makes 105.
    if (b != 0 && a > (largest - c) / b)
        return std::nullopt;
    return a * b + c;
}

// Builds the value from the left, so leading zeros fall away: "0012" goes 0, 0, 1, 12. An empty
// number would give 0, so callers pass at least one character.
std::optional<std::uint64_t> digitsValue(QStringView number)
{
    std::uint64_t value = 0;
    for (QChar c : number) {
        const int digit = arabicDigit(c);
        if (digit < 0)
            return std::nullopt;
        const std::optional<std::uint64_t> next = multiplyAdd(value, 10, std::uint64_t(digit));
        if (!next)
            return std::nullopt;
        value = *next;
    }
    return value;
}

// Adds each letter's value, or subtracts it when the next letter is worth more: XIV is 10 - 1 + 5
// = 14. Only the letters are checked, not their order, so IIX is read too, as 1 - 1 + 10 = 10.
std::optional<std::uint64_t> romanValue(QStringView number)
{
    auto value = [](QChar c) -> std::uint64_t {
        switch (c.toUpper().unicode()) {
        case u'I':
            return 1;
        case u'V':
            return 5;
        case u'X':
            return 10;
        case u'L':
            return 50;
        case u'C':
            return 100;
        case u'D':
            return 500;
        case u'M':
            return 1000;
        default:
            return 0;
        }
    };
    if (number.isEmpty() || number.size() > 32)
        return std::nullopt;
    std::uint64_t total = 0;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const std::uint64_t here = value(number[i]);
        if (here == 0)
            return std::nullopt;
        const std::uint64_t next = i + 1 < number.size() ? value(number[i + 1]) : 0;
        // A subtraction at the start wraps below zero, which unsigned arithmetic allows, and the
        // larger letter ending the rising run brings the total back: IV is 0 - 1 + 5 = 4.
        total = next > here ? total - here : total + here; // at most 32 * 1000: no overflow
    }
    return total;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000' || c == u'_';
}

qsizetype skipBlanks(QStringView text, qsizetype at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

bool isVolumeWord(QChar c)
{
    return QStringView(u"卷部集").contains(c);
}
bool isChapterWord(QChar c)
{
    return QStringView(u"章回节節篇").contains(c);
}

// The marks of the 第N… forms in text, in their order; a volume only before the chapter. end
// gets where the last form read ends, 0 when there is none.
ChapterMarks marksAfterDi(QStringView text, qsizetype& end)
{
    ChapterMarks marks;
    end = 0;
    for (qsizetype at = text.indexOf(u'第'); at >= 0 && !marks.chapter;
         at = text.indexOf(u'第', at + 1)) {
        const qsizetype start = skipBlanks(text, at + 1);
        const qsizetype length = NumberLength(text.mid(start));
        // The word may stand apart from its number, as in 第 3 章; text that ends before any word
        // makes no form.
        const qsizetype word = skipBlanks(text, start + length);
        if (length == 0 || word >= text.size())
            continue;
        const bool chapter = isChapterWord(text[word]);
        // The first volume with a value stands and later ones are passed over. A form skipped here
        // leaves end where the last one read put it.
        if (!chapter && !(isVolumeWord(text[word]) && !marks.volume))
            continue;
        const std::optional<std::uint64_t> value = NumberValue(text.mid(start, length));
        (chapter ? marks.chapter : marks.volume) = value;
        // Moved even when the value is too large, so that MarksOfName does not take the digits of
        // this form for a bare chapter number.
        end = word + 1;
        if (chapter && !value)
            break; // a chapter past every number: the file has none
    }
    return marks;
}

// The number after word in text ("Chapter 7", "Volume IV"), N in digits or Roman numerals; the
// word in any case when ignoreCase, else as written or in capitals.
std::optional<std::uint64_t> wordNumber(QStringView text, QStringView word, bool ignoreCase)
{
    const QString capitals = word.toString().toUpper();
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        if (!ignoreCase && text.mid(at, word.size()) != word &&
            text.mid(at, word.size()) != QStringView(capitals))
            continue;
        // A word of its own: "Bookcase 3" names no book.
        if ((at > 0 && text[at - 1].isLetter()) ||
            (at + word.size() < text.size() && text[at + word.size()].isLetter()))
            continue;
        qsizetype start = at + word.size();
        if (start < text.size() && text[start] == u'.')
            ++start; // "Vol. 3"
        start = skipBlanks(text, start);
        // Something must part the word from its number: "Chapter7" is not read here, though
        // MarksOfName still finds the 7 by its digits.
        if (start == at + word.size())
            continue;
        qsizetype end = start;
        while (end < text.size() && arabicDigit(text[end]) >= 0)
            ++end;
        // The first word followed by digits decides, even when their value is too large; no later
        // one is tried.
        if (end > start)
            return digitsValue(text.mid(start, end - start));
        while (end < text.size() && QStringView(u"IVXLCDMivxlcdm").contains(text[end]))
            ++end;
        // The letters must end the word, or "Part Idle" would give the number of its I, d and l.
        if (end > start && (end == text.size() || !text[end].isLetterOrNumber()))
            return romanValue(text.mid(start, end - start));
    }
    return std::nullopt;
}

std::optional<std::uint64_t> chapterWordNumber(QStringView text, bool ignoreCase)
{
    return wordNumber(text, u"Chapter", ignoreCase);
}

} // namespace

std::optional<std::uint64_t> NumberValue(QStringView number)
{
    if (number.isEmpty())
        return std::nullopt;
    // The first character chooses the reader for the whole number, so digits followed by a Chinese
    // numeral give nothing.
    return arabicDigit(number.front()) >= 0 ? digitsValue(number)
                                            : ChineseNumeralValue(number, largest);
}

ChapterMarks MarksOfHeading(QStringView heading)
{
    qsizetype end = 0;
    ChapterMarks marks = marksAfterDi(heading, end);
    // Any 第 mark read keeps the English word out, even a volume alone. MarksOfName differs: there
    // the word is tried whenever the chapter is lacking.
    if (!marks.chapter && !marks.volume)
        marks.chapter = chapterWordNumber(heading, false);
    return marks;
}

ChapterMarks MarksOfName(QStringView name)
{
    // Only the last extension goes, and a dot at the very start is kept, since dropping from there
    // would leave no name.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name = name.first(dot);
    qsizetype end = 0;
    ChapterMarks marks = marksAfterDi(name, end);
    if (!marks.chapter)
        marks.chapter = chapterWordNumber(name, true);
    if (marks.chapter)
        return marks;
    // Past a volume's form: "第2卷 013.txt" is chapter 13 of volume 2, "第1集.txt" no chapter.
    for (qsizetype at = end; at < name.size(); ++at) {
        if (arabicDigit(name[at]) < 0)
            continue;
        // Hides the outer end, which the loop has already used as its start.
        qsizetype end = at;
        while (end < name.size() && arabicDigit(name[end]) >= 0)
            ++end;
        // The first run of digits is the only one tried: if it is too large, the chapter stays
        // empty.
        marks.chapter = digitsValue(name.mid(at, end - at));
        break;
    }
    return marks;
}

std::optional<std::uint64_t> VolumeOfFolderName(QStringView name)
{
    qsizetype end = 0;
    // A name that gives a chapter as well is not settled here and goes on to the forms below.
    if (const ChapterMarks marks = marksAfterDi(name, end); marks.volume && !marks.chapter)
        return marks.volume;
    // 卷二, 卷 3: the word before its number.
    for (qsizetype at = name.indexOf(u'卷'); at >= 0; at = name.indexOf(u'卷', at + 1)) {
        const qsizetype start = skipBlanks(name, at + 1);
        if (const qsizetype length = NumberLength(name.mid(start)))
            return NumberValue(name.mid(start, length));
    }
    // The order of the words decides, not their place in the name: "Part 3 Book 2" gives 2.
    for (const QStringView word : {u"Volume", u"Vol", u"Book", u"Part"})
        if (const std::optional<std::uint64_t> number = wordNumber(name, word, true))
            return number;
    return std::nullopt;
}

} // namespace txtmerge
