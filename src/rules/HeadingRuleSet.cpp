/*
 * Builds compiled rule sets from the shipped JSON, a user's JSON, a list of rules or a single
 * pattern. Each way goes through the private constructor, which puts the shipped exclusion in
 * first, so no set lacks it. JSON passes from ofJson through ParseHeadingRules to ofRules, where
 * patterns are compiled. A user's bad pattern comes back as error or in skipped, while a bad
 * shipped one throws.
 */
#include "HeadingRuleSet.h"

#include "HeadingPrefilter.h"
#include "HeadingRulesFile.h"
#include "ShippedHeadingRules.h"

#include <stdexcept>

namespace txtmerge {

namespace {

// What the shipped rules find that is still no heading: 第 + a number + a word that only begins
// with the mark of a heading (第三部分, 第九部队, 第二集合, 第一节课, 第三回合, 第二篇文章).
constexpr char16_t shippedExclusion[] =
    u"^[ \\t\u3000]{0,4}(?:正文[ \\t\u3000]{0,4})?第[ \\t\u3000]{0,4}"
    u"[0-9\uFF10-\uFF19〇零一二两兩三四五六七八九十百千万萬壹贰貳叁參肆伍陆陸柒捌玖拾佰仟]{1,12}"
    u"[ \\t\u3000]{0,4}"
    u"(?:部(?:分|队|隊|门|門|落|位|长|長|下|件|首|署|属|屬|族)"
    u"|集(?:合|团|團|体|體|市|中|结|結|会|會|资|資)"
    u"|节(?:课|目|日|奏|省|约|制|点)|節(?:課|目|日|奏|約|制|點)"
    u"|回(?:合|来|來|去|家|事|答|头|頭|应|應|忆|憶|到|过|過|想)"
    u"|章(?:程|法)|篇(?:文|章|论|論|幅|报|報))";

RulePattern compiledOrThrow(const QString& pattern, std::uint32_t flags)
{
    QString error;
    std::optional<RulePattern> compiled = RulePattern::compile(pattern, error, flags);
    if (!compiled)
        throw std::logic_error("a shipped heading pattern does not compile: " +
                               error.toStdString());
    return std::move(*compiled);
}

} // namespace

HeadingRuleSet::HeadingRuleSet()
{
    // The exclusion starts with ^, and a line may be handed over after a line break; without
    // MultiLine it would then match at no line's start.
    m_exclusions.push_back(
        compiledOrThrow(QString::fromUtf16(shippedExclusion), RulePattern::MultiLine));
}

QByteArray HeadingRuleSet::shippedJson()
{
    return QByteArray(shipped::headingRulesJson);
}

HeadingRuleSet HeadingRuleSet::shipped()
{
    QString error;
    QStringList skipped;
    std::optional<HeadingRuleSet> rules = ofJson(shippedJson(), error, skipped);
    // ofJson succeeds even when it leaves rules out, so skipped is tested too; otherwise a broken
    // shipped rule would vanish unnoticed.
    if (!rules || !skipped.isEmpty())
        throw std::logic_error("the shipped heading rules do not load: " +
                               (error + skipped.join(u"; ")).toStdString());
    return std::move(*rules);
}

HeadingRuleSet HeadingRuleSet::shippedRules(const QStringList& names)
{
    HeadingRuleSet rules = shipped();
    // A name that fits no rule is passed over without an error, so the set may end up with no
    // rules; its exclusions stay.
    std::erase_if(rules.m_rules, [&](const Rule& rule) { return !names.contains(rule.rule.name); });
    return rules;
}

std::optional<HeadingRuleSet> HeadingRuleSet::ofPattern(const QString& pattern, QString& error)
{
    std::optional<RulePattern> compiled = RulePattern::compile(pattern, error);
    if (!compiled)
        return std::nullopt;
    HeadingRuleSet rules;
    // Besides telling users of the set to trim the line, this makes addExclusion compile later
    // patterns without MultiLine, as the rule itself was.
    rules.m_trimmed = true;
    rules.m_rules.push_back({HeadingRule{.name = QStringLiteral("--chapter-pattern"),
                                         .kind = HeadingKind::Chapter,
                                         .pattern = pattern,
                                         .example = {},
                                         .enabled = true,
                                         .openings = {}},
                             std::move(*compiled), HeadingNeededTexts(pattern)});
    return rules;
}

std::optional<HeadingRuleSet> HeadingRuleSet::ofJson(const QByteArray& json, QString& error,
                                                     QStringList& skipped)
{
    const std::optional<std::vector<HeadingRule>> list = ParseHeadingRules(json, error);
    if (!list)
        return std::nullopt;
    return ofRules(*list, skipped);
}

HeadingRuleSet HeadingRuleSet::ofRules(const std::vector<HeadingRule>& list, QStringList& skipped)
{
    HeadingRuleSet rules;
    for (const HeadingRule& rule : list) {
        // Disabled rules are dropped before compiling, so a faulty pattern in one is not reported
        // in skipped.
        if (!rule.enabled)
            continue;
        // An empty regular expression compiles and matches at any place, which would make a
        // heading of every line the rule is tried on.
        if (rule.pattern.isEmpty()) {
            skipped.append(rule.name + QStringLiteral(": an empty pattern"));
            continue;
        }
        QString why;
        std::optional<RulePattern> compiled =
            RulePattern::compile(rule.pattern, why, RulePattern::MultiLine);
        if (!compiled) {
            skipped.append(rule.name + QStringLiteral(": ") + why);
            continue;
        }
        rules.m_rules.push_back({rule, std::move(*compiled), HeadingNeededTexts(rule.pattern)});
    }
    return rules;
}

bool HeadingRuleSet::addExclusion(const QString& pattern, QString& error)
{
    // The flags follow m_trimmed so that ^ and $ mean the same in an exclusion as in the rules
    // beside it. A pattern that fails to compile leaves the set as it was.
    std::optional<RulePattern> compiled = RulePattern::compile(
        pattern, error, m_trimmed ? std::uint32_t(0) : std::uint32_t(RulePattern::MultiLine));
    if (!compiled)
        return false;
    m_exclusions.push_back(std::move(*compiled));
    return true;
}

} // namespace txtmerge
