#include "ChapterHeading.h"

#include "BlankBytes.h"
#include "NaturalOrder.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstring>
#include <string_view>

namespace txtmerge {

struct ChapterHeading::Pattern
{
    // The matcher reads the compiled form and its input by reference: it is destroyed first.
    std::unique_ptr<icu::RegexPattern> compiled;
    icu::UnicodeString input;  // the line being matched, kept while the matcher may read it
    std::unique_ptr<icu::RegexMatcher> matcher;
};

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

QStringView trimBlanks(QStringView line)
{
    while (!line.isEmpty() && isBlank(line.front()))
        line = line.mid(1);
    while (!line.isEmpty() && isBlank(line.back()))
        line.chop(1);
    return line;
}

QStringView skipBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    return text;
}

bool isRomanDigit(QChar c) { return QStringView(u"IVXLCDMivxlcdm").contains(c); }

// What a line whose text starts with these bytes may open with, by the default rules.
constexpr std::string_view defaultOpenings[] = {
    "\xE7\xAC\xAC",  // 第
    "C",
    "\xE5\xBA\x8F",  // 序
    "\xE6\xA5\x94",  // 楔
    "\xE7\x95\xAA",  // 番
    "\xE5\x90\x8E",  // 后
    "\xE5\xBE\x8C",  // 後
    "\xE5\xB0\xBE",  // 尾
};

// A line longer than this in bytes holds more than mostCharacters characters, blanks aside: no
// character takes more than four bytes, and a line may start and end with a few blanks.
constexpr std::size_t mostBytes = 4 * ChapterHeading::mostCharacters + 64;

} // namespace

ChapterHeading::ChapterHeading() = default;
ChapterHeading::~ChapterHeading() = default;
ChapterHeading::ChapterHeading(ChapterHeading&&) noexcept = default;
ChapterHeading& ChapterHeading::operator=(ChapterHeading&&) noexcept = default;

std::optional<ChapterHeading> ChapterHeading::fromPattern(const QString& pattern, QString& error)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const icu::UnicodeString text(reinterpret_cast<const UChar*>(pattern.utf16()),
                                  int32_t(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(text, 0, where, status));
    if (U_FAILURE(status)) {
        error = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status)))
                    .arg(where.offset);
        return std::nullopt;
    }
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(status));
    if (U_FAILURE(status)) {
        error = QString::fromLatin1(u_errorName(status));
        return std::nullopt;
    }
    ChapterHeading heading;
    heading.m_pattern = std::make_unique<Pattern>();
    heading.m_pattern->compiled = std::move(compiled);
    heading.m_pattern->matcher = std::move(matcher);
    return heading;
}

bool ChapterHeading::mayMatch(const char* bytes, std::size_t size) const
{
    if (size > mostBytes)
        return false;
    if (m_pattern)
        return true;
    const std::size_t at = blankbytes::leading(bytes, size);
    // Most lines are settled by their first byte.
    if (at == size || (bytes[at] != 'C' && (unsigned char)bytes[at] < 0xE5))
        return false;
    for (const std::string_view opening : defaultOpenings)
        if (size - at >= opening.size() && std::memcmp(bytes + at, opening.data(), opening.size()) == 0)
            return true;
    return false;
}

bool ChapterHeading::matches(QStringView line, QString* title) const
{
    const QStringView trimmed = trimBlanks(line);
    if (trimmed.isEmpty() || trimmed.size() > mostCharacters)
        return false;
    bool found = false;
    if (m_pattern) {
        m_pattern->input.setTo(reinterpret_cast<const UChar*>(trimmed.utf16()),
                               int32_t(trimmed.size()));
        UErrorCode status = U_ZERO_ERROR;
        icu::RegexMatcher& matcher = *m_pattern->matcher;
        matcher.reset(m_pattern->input);
        found = matcher.find(status) && U_SUCCESS(status);
    } else {
        found = matchesDefault(trimmed);
    }
    if (found && title)
        *title = trimmed.toString();
    return found;
}

bool ChapterHeading::matchesDefault(QStringView text) const
{
    if (text.startsWith(u'第')) {
        const QStringView rest = skipBlanks(text.mid(1));
        const qsizetype number = NumberLength(rest);
        const QStringView after = skipBlanks(rest.mid(number));
        return number > 0 && !after.isEmpty() && QStringView(u"章回节節卷部篇集").contains(after.front());
    }
    if (text.startsWith(u"Chapter") || text.startsWith(u"CHAPTER")) {
        const QStringView rest = text.mid(7);
        const QStringView number = skipBlanks(rest);
        if (number.size() == rest.size())
            return false;  // no blank after the word
        qsizetype length = NumberLength(number);
        if (length == 0)
            while (length < number.size() && isRomanDigit(number[length]))
                ++length;
        return length > 0 && (length == number.size() || !number[length].isLetterOrNumber());
    }
    for (const char16_t* opening : {u"序章", u"楔子", u"番外", u"后记", u"後記", u"尾声", u"尾聲"})
        if (text.startsWith(QStringView(opening)))
            return true;
    return false;
}

} // namespace txtmerge
