/*
 * Compiles regular expressions with ICU and matches them against Qt's text. A RulePattern holds
 * the compiled pattern, which its copies and the matchers made from it share; a RuleMatcher adds
 * the state of a search and its own copy of the text. find, matchesWhole and replaceAll each load
 * their text first, while findNext goes on in what setText loaded. start, end and captured then
 * read the latest match, so they mean something only after a call that found one. Running past a
 * time or stack limit is reported as Exceeded, apart from finding nothing.
 */
#include "RulePattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace txtmerge {

namespace {

// Both sides hold UTF-16, so the units are copied as they are and ICU's offsets are valid in the
// QStringView without conversion.
icu::UnicodeString unicodeOf(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// The length is passed along because ICU's buffer need not end in a null.
QString qStringOf(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

std::optional<RulePattern> RulePattern::compile(const QString& pattern, QString& error,
                                                std::uint32_t flags)
{
    // Only these two flags are passed on; other bits are ignored.
    std::uint32_t icuFlags = 0;
    if (flags & CaseInsensitive)
        icuFlags |= UREGEX_CASE_INSENSITIVE;
    if (flags & MultiLine)
        icuFlags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(unicodeOf(pattern), icuFlags, where, status));
    // error is written only here, as ICU's name for the failure and the offset where it gave up on
    // the pattern.
    if (U_FAILURE(status) || !compiled) {
        error = QStringLiteral("%1 at offset %2")
                    .arg(QString::fromLatin1(u_errorName(status)))
                    .arg(where.offset);
        return std::nullopt;
    }
    RulePattern rule;
    rule.m_text = pattern;
    rule.m_compiled = std::move(compiled);
    return rule;
}

// ICU tells the number of groups through a matcher, so one is made just to ask, which makes this
// too costly for a loop over lines. The whole match is not counted: "(a)(b)" gives 2.
int RulePattern::groupCount() const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->matcher(status));
    return U_SUCCESS(status) ? matcher->groupCount() : 0;
}

// -1 when the pattern has no group of that name.
int RulePattern::groupNumber(const QString& name) const
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t number = m_compiled->groupNumberFromName(unicodeOf(name), status);
    return U_SUCCESS(status) ? number : -1;
}

// Copies are cheap: they share the compiled pattern, which is not changed after compile().
RulePattern::RulePattern(const RulePattern&) = default;
RulePattern& RulePattern::operator=(const RulePattern&) = default;
RulePattern::RulePattern(RulePattern&&) noexcept = default;
RulePattern& RulePattern::operator=(RulePattern&&) noexcept = default;
RulePattern::~RulePattern() = default;

// m_compiled keeps the pattern alive as long as the matcher that refers to it, even when the
// RulePattern is gone. m_input is on the heap so that its address, which ICU's matcher holds,
// stays the same when the RuleMatcher is moved.
RuleMatcher::RuleMatcher(const RulePattern& pattern, std::int32_t timeLimit,
                         std::int32_t stackBytes)
    : m_compiled(pattern.m_compiled), m_input(std::make_unique<icu::UnicodeString>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_matcher.reset(m_compiled->matcher(status));
    if (U_FAILURE(status) || !m_matcher)
        throw std::bad_alloc(); // a compiled pattern fails to make a matcher only for memory
    // To ICU a limit of 0 means none at all, so zero and negative values take the defaults, and a
    // caller cannot switch the limits off.
    m_matcher->setTimeLimit(timeLimit > 0 ? timeLimit : defaultTimeLimit, status);
    m_matcher->setStackLimit(stackBytes > 0 ? stackBytes : defaultStackBytes, status);
}

// Defined where ICU's headers are included, since deleting the objects held needs their full
// types.
RuleMatcher::~RuleMatcher() = default;
RuleMatcher::RuleMatcher(RuleMatcher&&) noexcept = default;
RuleMatcher& RuleMatcher::operator=(RuleMatcher&&) noexcept = default;

// ICU's matcher refers to its input instead of copying it, hence the copy in m_input; the caller's
// text may go once this returns. The reset also drops the previous match.
void RuleMatcher::setInput(QStringView text)
{
    m_input->setTo(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    m_matcher->reset(*m_input);
}

RuleMatcher::Outcome RuleMatcher::outcomeOf(bool found, int status) const
{
    // The limits are looked at first, because a search they stop also returns false and would pass
    // for NotFound. Other errors do count as NotFound.
    const auto code = UErrorCode(status);
    if (code == U_REGEX_TIME_OUT || code == U_REGEX_STACK_OVERFLOW)
        return Outcome::Exceeded;
    return found && U_SUCCESS(code) ? Outcome::Found : Outcome::NotFound;
}

// Offsets are in UTF-16 units. start and length may be null and are written only when something is
// found: "b+" in "abbc" gives 1 and 2. A from past the end of the text is an ICU error and so
// NotFound.
RuleMatcher::Outcome RuleMatcher::find(QStringView text, qsizetype* start, qsizetype* length,
                                       qsizetype from)
{
    setInput(text);
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m_matcher->find(int64_t(from), status);
    const Outcome outcome = outcomeOf(found, status);
    if (outcome == Outcome::Found) {
        UErrorCode where = U_ZERO_ERROR;
        const int32_t begin = m_matcher->start(where), end = m_matcher->end(where);
        if (start)
            *start = begin;
        if (length)
            *length = end - begin;
    }
    return outcome;
}

// The pattern has to cover all of the text: "ab" does not match "abc".
RuleMatcher::Outcome RuleMatcher::matchesWhole(QStringView text)
{
    setInput(text);
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m_matcher->matches(status);
    return outcomeOf(found, status);
}

// Empty both for a group that took no part in the match and for one that matched nothing; start()
// tells them apart, with -1 for the first.
QString RuleMatcher::captured(int group) const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = m_matcher->group(group, status);
    return U_SUCCESS(status) ? qStringOf(text) : QString();
}

QString RuleMatcher::replaceAll(QStringView text, const QString& replacement, Outcome& outcome)
{
    setInput(text);
    const icu::UnicodeString with = unicodeOf(replacement);
    icu::UnicodeString out;
    outcome = Outcome::NotFound;
    UErrorCode status = U_ZERO_ERROR;
    // Each round appends the text since the last match and then the replacement, with its $1
    // filled in. "a(\d)" replaced by "$1" in "xa1ya2z" builds "x1", then "x1y2", and appendTail
    // adds the "z".
    while (m_matcher->find(status) && U_SUCCESS(status)) {
        outcome = Outcome::Found;
        m_matcher->appendReplacement(out, with, status);
        if (U_FAILURE(status))
            break;
    }
    // The limit may be reached after some matches were replaced. The half-built out is dropped, so
    // the caller gets either every replacement or the text unchanged.
    if (outcomeOf(false, status) == Outcome::Exceeded) {
        outcome = Outcome::Exceeded;
        return text.toString();
    }
    if (U_FAILURE(status)) { // a replacement naming a group the pattern has not
        outcome = Outcome::NotFound;
        return text.toString();
    }
    m_matcher->appendTail(out);
    return qStringOf(out);
}

void RuleMatcher::setText(QStringView text)
{
    setInput(text);
}

// Call setText first; each call then goes on after the match before it, and start() and end() give
// its place.
RuleMatcher::Outcome RuleMatcher::findNext()
{
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m_matcher->find(status);
    return outcomeOf(found, status);
}

// -1 also when the group took no part in the match, so check it before slicing the text.
qsizetype RuleMatcher::start(int group) const
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t at = m_matcher->start(group, status);
    return U_SUCCESS(status) ? at : -1;
}

// One past the group's last unit, so end(group) - start(group) is its length.
qsizetype RuleMatcher::end(int group) const
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t at = m_matcher->end(group, status);
    return U_SUCCESS(status) ? at : -1;
}

} // namespace txtmerge
