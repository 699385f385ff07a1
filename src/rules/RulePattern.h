#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
class RegexMatcher;
class UnicodeString;
U_NAMESPACE_END

namespace txtmerge {

// A rule's regular expression, compiled once by ICU. ICU reads the Java syntax that the rules
// readers share are written in (legado's TOC and replace rules): look-behind, (?m), (?i), \s,
// \p{...}, $1 in replacements. Compiled patterns are immutable: any number of threads may
// share one, each matching through a RuleMatcher of its own.
class RulePattern
{
public:
    enum Flag : std::uint32_t
    {
        CaseInsensitive = 1,
        MultiLine = 2, // ^ and $ at every line's ends, as legado applies its TOC rules
    };

    // The pattern compiled, or nothing with error set to ICU's words and the place
    // ("U_REGEX_RULE_SYNTAX at offset 3").
    static std::optional<RulePattern> compile(const QString& pattern, QString& error,
                                              std::uint32_t flags = 0);

    RulePattern(const RulePattern&);
    RulePattern& operator=(const RulePattern&);
    RulePattern(RulePattern&&) noexcept;
    RulePattern& operator=(RulePattern&&) noexcept;
    ~RulePattern();

    const QString& text() const { return m_text; }
    // The pattern's capturing groups, and the number of the one named so; -1 when none is.
    int groupCount() const;
    int groupNumber(const QString& name) const;

private:
    friend class RuleMatcher;
    RulePattern() = default;
    QString m_text;
    std::shared_ptr<const icu::RegexPattern> m_compiled;
};

// Matches one rule's pattern, a text at a time, under ICU's limits: a match that takes more
// than its time (steps of ICU's engine, about milliseconds) or more than its backtracking
// stack stops with Exceeded, so that a pattern built to backtrack, on any line, ends within its
// limit. One thread's; cheap to make once per rule and thread.
class RuleMatcher
{
public:
    enum class Outcome
    {
        Found,
        NotFound,
        Exceeded
    };

    // timeLimit: ICU's steps, 0 for the default; stackBytes: the backtracking stack's bound.
    explicit RuleMatcher(const RulePattern& pattern, std::int32_t timeLimit = 0,
                         std::int32_t stackBytes = 0);
    ~RuleMatcher();
    RuleMatcher(const RuleMatcher&) = delete;
    RuleMatcher& operator=(const RuleMatcher&) = delete;
    RuleMatcher(RuleMatcher&&) noexcept;
    RuleMatcher& operator=(RuleMatcher&&) noexcept;

    // The default limits: enough for any sane rule on a line of a novel, and a backtracking
    // pattern on a long line gives up within a fraction of a second.
    static constexpr std::int32_t defaultTimeLimit = 200;
    static constexpr std::int32_t defaultStackBytes = 1 << 20;

    // The first match in text, from from on; start and length of it (in UTF-16 units) in
    // *start and *length.
    Outcome find(QStringView text, qsizetype* start = nullptr, qsizetype* length = nullptr,
                 qsizetype from = 0);
    // Whether the whole text matches.
    Outcome matchesWhole(QStringView text);
    // The captured group of the last match (0 the whole match); empty when it took no part.
    QString captured(int group = 0) const;
    // Every match in text replaced by replacement, read as Java reads it ($1 a group, \$ a
    // dollar sign); outcome tells whether any was found, or Exceeded (out is then text).
    QString replaceAll(QStringView text, const QString& replacement, Outcome& outcome);

    // The matches of one text in turn: setText, then findNext until it finds none. After an
    // empty match the next starts one character further, as Java's find() does. Each findNext
    // runs under the limits of its own.
    void setText(QStringView text);
    Outcome findNext();
    // Where a group of the last match found (0 the whole match) starts and ends, in UTF-16
    // units; -1 for a group that took no part in it.
    qsizetype start(int group = 0) const;
    qsizetype end(int group = 0) const;

private:
    void setInput(QStringView text);
    Outcome outcomeOf(bool found, int status) const;

    std::shared_ptr<const icu::RegexPattern> m_compiled; // kept while the matcher reads it
    std::unique_ptr<icu::UnicodeString> m_input;         // kept while the matcher reads it
    std::unique_ptr<icu::RegexMatcher> m_matcher;
};

} // namespace txtmerge
