#include "HeadingRuleSet.h"

#include "HeadingPrefilter.h"
#include "ShippedHeadingRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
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

// A place in a text, as an editor shows it, from a byte offset into its UTF-8.
QString placeOf(const QByteArray& text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const QByteArrayView before(text.constData(), offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = QString::fromUtf8(before.sliced(lineStart)).size() + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The text of a rule's entry under key: a string, or nothing when it has none (absent, null).
std::optional<QString> textOf(const QJsonObject& entry, const QString& key, bool& wrong)
{
    const QJsonValue value = entry.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        wrong = true;
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

HeadingRuleSet::HeadingRuleSet()
{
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
    if (!rules || !skipped.isEmpty())
        throw std::logic_error("the shipped heading rules do not load: " +
                               (error + skipped.join(u"; ")).toStdString());
    return std::move(*rules);
}

HeadingRuleSet HeadingRuleSet::shippedRules(const QStringList& names)
{
    HeadingRuleSet rules = shipped();
    std::erase_if(rules.m_rules, [&](const Rule& rule) { return !names.contains(rule.rule.name); });
    return rules;
}

std::optional<HeadingRuleSet> HeadingRuleSet::ofPattern(const QString& pattern, QString& error)
{
    std::optional<RulePattern> compiled = RulePattern::compile(pattern, error);
    if (!compiled)
        return std::nullopt;
    HeadingRuleSet rules;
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
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parsed);
    if (parsed.error != QJsonParseError::NoError) {
        error = placeOf(json, parsed.offset) + QStringLiteral(": ") + parsed.errorString();
        return std::nullopt;
    }
    if (!document.isArray()) {
        error = QStringLiteral("line 1: not a list of rules ([{\"name\": …, \"rule\": …}, …])");
        return std::nullopt;
    }
    struct Entry
    {
        HeadingRule rule;
        double serial;
        qsizetype index;
    };
    std::vector<Entry> entries;
    const QJsonArray list = document.array();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("rule %1").arg(i + 1);
        if (!list[i].isObject()) {
            error = where + QStringLiteral(": not an object");
            return std::nullopt;
        }
        const QJsonObject entry = list[i].toObject();
        bool wrong = false;
        HeadingRule rule;
        rule.name = textOf(entry, QStringLiteral("name"), wrong).value_or(QString());
        if (rule.name.isEmpty())
            rule.name = where; // a report and a warning name every rule
        rule.example = textOf(entry, QStringLiteral("example"), wrong).value_or(QString());
        rule.openings = textOf(entry, QStringLiteral("openings"), wrong).value_or(QString());
        const std::optional<QString> pattern = textOf(entry, QStringLiteral("rule"), wrong);
        if (wrong || !pattern) {
            error = where + QStringLiteral(" (%1): \"name\", \"rule\", \"example\" and "
                                           "\"openings\" are texts, and \"rule\" is there")
                                .arg(rule.name);
            return std::nullopt;
        }
        rule.pattern = *pattern;
        const QJsonValue enable = entry.value(QStringLiteral("enable"));
        if (!enable.isUndefined() && !enable.isBool()) {
            error = where + QStringLiteral(" (%1): \"enable\" is true or false").arg(rule.name);
            return std::nullopt;
        }
        rule.enabled = enable.toBool(true);
        const QJsonValue serial = entry.value(QStringLiteral("serialNumber"));
        if (!serial.isUndefined() && !serial.isDouble()) {
            error = where + QStringLiteral(" (%1): \"serialNumber\" is a number").arg(rule.name);
            return std::nullopt;
        }
        if (const std::optional<QString> kind = textOf(entry, QStringLiteral("kind"), wrong)) {
            const std::optional<HeadingKind> known = HeadingKindOfName(*kind);
            if (!known) {
                error =
                    where +
                    QStringLiteral(" (%1): \"kind\" is volume, chapter or section").arg(rule.name);
                return std::nullopt;
            }
            rule.kind = *known;
        } else if (wrong) {
            error = where + QStringLiteral(" (%1): \"kind\" is a text").arg(rule.name);
            return std::nullopt;
        }
        if (rule.enabled)
            entries.push_back({std::move(rule), serial.toDouble(double(i)), i});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.serial < b.serial; });
    HeadingRuleSet rules;
    for (Entry& entry : entries) {
        if (entry.rule.pattern.isEmpty()) {
            skipped.append(entry.rule.name + QStringLiteral(": an empty pattern"));
            continue;
        }
        QString why;
        std::optional<RulePattern> compiled =
            RulePattern::compile(entry.rule.pattern, why, RulePattern::MultiLine);
        if (!compiled) {
            skipped.append(entry.rule.name + QStringLiteral(": ") + why);
            continue;
        }
        const QStringList needed = HeadingNeededTexts(entry.rule.pattern);
        rules.m_rules.push_back({std::move(entry.rule), std::move(*compiled), needed});
    }
    return rules;
}

bool HeadingRuleSet::addExclusion(const QString& pattern, QString& error)
{
    std::optional<RulePattern> compiled = RulePattern::compile(
        pattern, error, m_trimmed ? std::uint32_t(0) : std::uint32_t(RulePattern::MultiLine));
    if (!compiled)
        return false;
    m_exclusions.push_back(std::move(*compiled));
    return true;
}

} // namespace txtmerge
