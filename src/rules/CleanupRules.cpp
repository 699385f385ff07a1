/*
 * Compiles sets of rules into one CleanupRules whose phrases are searched together. Sets keep the
 * order given, and rules within a set are sorted by their order. A regular expression passes
 * through RulePattern, FoldedPattern, partsOf and RequiredLiterals, while a plain pattern is only
 * folded. A rule's index in m_rules is the id its phrases carry, so that index is read just before
 * the rule is stored.
 */
#include "CleanupRules.h"

#include "CleanupFolding.h"
#include "CleanupLiterals.h"

#include <algorithm>

namespace txtmerge {

namespace {

// The replacement of a regular expression read as Java's Matcher reads it: \c is c; $n is group
// n, taking a further digit while that still names a group; ${name} the named group.
std::optional<std::vector<CleanupRules::Part>> partsOf(const QString& replacement,
                                                       const RulePattern& pattern, QString& problem)
{
    // Text and groups alternate as they are met: a$1b becomes the text a, group 1 and the text b.
    std::vector<CleanupRules::Part> parts;
    QString text;
    const int groups = pattern.groupCount();
    const auto flush = [&] {
        if (!text.isEmpty())
            parts.push_back({text});
        text.clear();
    };
    for (qsizetype i = 0; i < replacement.size();) {
        const QChar c = replacement[i++];
        if (c == u'\\') {
            if (i == replacement.size()) {
                problem = QStringLiteral("the replacement ends in a lone '\\'");
                return std::nullopt;
            }
            text += replacement[i++];
            continue;
        }
        if (c != u'$') {
            text += c;
            continue;
        }
        int group = -1;
        if (i < replacement.size() && replacement[i] == u'{') {
            // An unclosed brace and an unknown name both end as group -1; the message then quotes
            // "${" or the whole reference.
            const qsizetype close = replacement.indexOf(u'}', i);
            const QString name = close < 0 ? QString() : replacement.sliced(i + 1, close - i - 1);
            group = close < 0 ? -1 : pattern.groupNumber(name);
            if (group < 0) {
                problem = QStringLiteral("the replacement names a group the pattern has not: %1")
                              .arg(replacement.sliced(i - 1, close < 0 ? 2 : close - i + 2));
                return std::nullopt;
            }
            i = close + 1;
        } else if (i < replacement.size() && replacement[i].isDigit() &&
                   replacement[i].unicode() < 0x80) {
            group = replacement[i++].digitValue();
            // With 3 groups, $12 is group 1 followed by the text 2; with 12 groups it is group 12.
            // The first digit is taken whatever its value, so $5 with 3 groups is refused below.
            // The test against 0x80 keeps out other digits that isDigit accepts, such as
            // full-width ones.
            while (i < replacement.size() && replacement[i].unicode() < 0x80 &&
                   replacement[i].isDigit() && group * 10 + replacement[i].digitValue() <= groups)
                group = group * 10 + replacement[i++].digitValue();
            if (group > groups) {
                problem = QStringLiteral("the replacement names group $%1, and the pattern has %2")
                              .arg(group)
                              .arg(groups);
                return std::nullopt;
            }
        } else {
            problem = QStringLiteral("'$' in the replacement names no group (\\$ is a '$')");
            return std::nullopt;
        }
        // Text gathered so far must be stored before the group to keep the replacement's order.
        flush();
        parts.push_back({QString(), group});
    }
    flush();
    return parts;
}

// A regular expression that ends in '|' matches the empty text everywhere: legado refuses it as
// an edit left half done.
bool endsInBar(const QString& pattern)
{
    // An odd run of backslashes escapes the bar: a\| ends in a literal bar, while a\\| ends in an
    // escaped backslash and then a real alternative.
    qsizetype backslashes = 0;
    for (qsizetype i = pattern.size() - 2; i >= 0 && pattern[i] == u'\\'; --i)
        ++backslashes;
    return pattern.endsWith(u'|') && backslashes % 2 == 0;
}

} // namespace

// Returns null with error set at the first rule that can't be compiled or that exceeds the limit,
// so no partial result gets out. Rules with nothing to match only add a warning.
std::shared_ptr<const CleanupRules>
CleanupRules::compile(std::vector<std::vector<ReplaceRule>> sets, QString& error,
                      QStringList& warnings)
{
    auto compiled = std::make_shared<CleanupRules>();
    // The tables that fold lines, made once for the process.
    compiled->m_memory = 2 * (std::size_t(3) << 16);
    for (std::vector<ReplaceRule>& set : sets) {
        // The stable sort keeps rules of equal order in the sequence they were given.
        std::stable_sort(set.begin(), set.end(), [](const ReplaceRule& a, const ReplaceRule& b) {
            return a.order < b.order;
        });
        for (ReplaceRule& read : set) {
            if (!read.isEnabled)
                continue;
            // Rules turned off don't count towards the limit, nor do those left out before this
            // one.
            if (compiled->m_rules.size() == mostRules) {
                error =
                    QStringLiteral("'%1': more than %2 rules in all").arg(read.file).arg(mostRules);
                return nullptr;
            }
            const QString left = read.place() + QStringLiteral(": ");
            if (read.pattern.isEmpty()) {
                warnings << left + QStringLiteral("empty pattern, left out");
                continue;
            }
            Rule rule;
            if (read.isRegex) {
                if (endsInBar(read.pattern)) {
                    warnings << left +
                                    QStringLiteral(
                                        "the pattern ends in '|' and matches everywhere, left out");
                    continue;
                }
                QString problem;
                // The pattern as written first, so that the place of a mistake is the file's.
                if (!RulePattern::compile(read.pattern, problem)) {
                    error = left + QStringLiteral("the pattern: ") + problem;
                    return nullptr;
                }
                const QString folded = FoldedPattern(read.pattern);
                // This folded expression is the one kept, and the replacement's groups are checked
                // against it.
                rule.regex = RulePattern::compile(folded, problem);
                if (!rule.regex) {
                    error = left + QStringLiteral("the pattern, its width folded: ") + problem;
                    return nullptr;
                }
                std::optional<std::vector<Part>> parts =
                    partsOf(read.replacement, *rule.regex, problem);
                if (!parts) {
                    error = left + problem;
                    return nullptr;
                }
                rule.replacement = std::move(*parts);
                const std::optional<QStringList> literals = RequiredLiterals(folded);
                // The index this rule will have once stored. All its literals are added under it,
                // so whichever is found leads to the same rule.
                const auto number = std::uint32_t(compiled->m_rules.size());
                if (literals) {
                    for (const QString& literal : *literals)
                        compiled->m_phrases.add(literal, number);
                } else {
                    // With no literal to find, the phrase search could never bring this rule up,
                    // so it is listed apart.
                    rule.everywhere = true;
                    compiled->m_everywhere.push_back(number);
                }
                compiled->m_memory += 2048 + std::size_t(folded.size()) * 64;
            } else {
                rule.folded = FoldedText(read.pattern, FoldedLine::Form::Plain);
                // Checked after folding, as a pattern of spaces passes the earlier test. add
                // ignores an empty phrase, so the rule would be kept but never found.
                if (rule.folded.isEmpty()) {
                    warnings << left + QStringLiteral("a pattern of white space only, left out");
                    continue;
                }
                compiled->m_phrases.add(rule.folded, std::uint32_t(compiled->m_rules.size()));
            }
            // Only rules that are kept reach this point, so those left out don't affect the flags.
            // m_scopesDiffer becomes true once one rule covers titles but not content, or the
            // reverse.
            compiled->m_anyForTitles = compiled->m_anyForTitles || read.scopeTitle;
            compiled->m_scopesDiffer =
                compiled->m_scopesDiffer || read.scopeTitle != read.scopeContent;
            compiled->m_memory +=
                sizeof(Rule) + std::size_t(read.pattern.size() + read.replacement.size()) * 4;
            // read is moved from here, so its pattern, replacement and scopes have to be used
            // above.
            rule.read = std::move(read);
            compiled->m_rules.push_back(std::move(rule));
        }
    }
    // Built once after the last set, since no phrase can be added later. Its memory is counted
    // afterwards, when the packed arrays exist.
    compiled->m_phrases.build();
    compiled->m_memory += compiled->m_phrases.memoryUsed();
    return compiled;
}

} // namespace txtmerge
