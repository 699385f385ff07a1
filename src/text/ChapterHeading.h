#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace txtmerge {

// Which lines of a book are chapter headings. Only a short line can be one: at most
// mostCharacters once blanks (spaces, tabs, ideographic spaces) are trimmed from both ends.
// By default a heading begins with
// - 第, a number (digits, full-width digits or Chinese numerals, read as NaturalOrder reads
//   them) and one of 章 回 节 節 卷 部 篇 集: "第一百零三回", "第12章 风起";
// - "Chapter" or "CHAPTER", a blank and a number (digits or Roman numerals): "Chapter 7";
// - 序章, 楔子, 番外, 后记 or 後記, 尾声 or 尾聲.
// A pattern given instead (an ICU regular expression) makes a heading of every short line it
// matches anywhere; anchor it with ^ to match at the start.
class ChapterHeading
{
public:
    static constexpr int mostCharacters = 40;

    ChapterHeading();  // the default rules
    ~ChapterHeading();
    ChapterHeading(ChapterHeading&&) noexcept;
    ChapterHeading& operator=(ChapterHeading&&) noexcept;

    // The rules of a pattern, or nothing with error set (ICU's words and the place).
    static std::optional<ChapterHeading> fromPattern(const QString& pattern, QString& error);

    // Whether line is a heading; title gets it with its blanks trimmed.
    bool matches(QStringView line, QString* title = nullptr) const;
    // Whether a line that begins with these bytes (its stored UTF-8, as the book gets it) may be
    // a heading at all: the cheap test that spares most lines their conversion to text.
    bool mayMatch(const char* bytes, std::size_t size) const;

private:
    bool matchesDefault(QStringView trimmed) const;

    struct Pattern;  // ICU's compiled pattern and its matcher
    std::unique_ptr<Pattern> m_pattern;  // none: the default rules
};

} // namespace txtmerge
