/*
 * Turns heading rules JSON into checked HeadingRule values, writes such values back, and loads a
 * rules file from disk. Parsing is all or nothing: the first wrong entry ends it with an error
 * that names its place. ReadHeadingRulesFile passes the file's bytes to HeadingRuleSet::ofJson,
 * which calls ParseHeadingRules here and then compiles the patterns. HeadingRulesJson has to use
 * the same keys as the parser for rules to survive a round trip.
 */
#include "HeadingRulesFile.h"

#include "io/WholeFile.h"
#include "text/FileNameText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace txtmerge {

namespace {

// A place in a text, as an editor shows it, from a byte offset into its UTF-8.
QString placeOf(const QByteArray& text, qsizetype offset)
{
    // Clamping keeps the view and the slice below within the text whatever offset comes in.
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const QByteArrayView before(text.constData(), offset);
    // Without a line break before the offset lastIndexOf gives -1, so the line starts at 0. For
    // "[\n  x" and offset 4, lineStart is 2, the line is 2 and the column 3.
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype line = before.count('\n') + 1;
    // The bytes are decoded before counting, so 第, three bytes in UTF-8, moves the column by one
    // and not by three.
    const qsizetype column = QString::fromUtf8(before.sliced(lineStart)).size() + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The text of a rule's entry under key: a string, or nothing when it has none (absent, null).
std::optional<QString> textOf(const QJsonObject& entry, const QString& key, bool& wrong)
{
    // wrong is only ever set here, never cleared, so a caller can read several keys and test it
    // once afterwards.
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

std::optional<std::vector<HeadingRule>> ParseHeadingRules(const QByteArray& json, QString& error)
{
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parsed);
    if (parsed.error != QJsonParseError::NoError) {
        error = placeOf(json, parsed.offset) + QStringLiteral(": ") + parsed.errorString();
        return std::nullopt;
    }
    // An object at the top is valid JSON too, so passing the parser does not yet mean there is a
    // list.
    if (!document.isArray()) {
        error = QStringLiteral("line 1: not a list of rules ([{\"name\": …, \"rule\": …}, …])");
        return std::nullopt;
    }
    struct Entry
    {
        HeadingRule rule;
        double serial;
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
        // The name is filled in before the checks below, since their messages quote it.
        if (rule.name.isEmpty())
            rule.name = where; // a report and a warning name every rule
        rule.example = textOf(entry, QStringLiteral("example"), wrong).value_or(QString());
        rule.openings = textOf(entry, QStringLiteral("openings"), wrong).value_or(QString());
        const std::optional<QString> pattern = textOf(entry, QStringLiteral("rule"), wrong);
        // One test covers the four texts read above. An empty "rule" passes here and is left to
        // HeadingRuleSet::ofRules, which skips it by name.
        if (wrong || !pattern) {
            error = where + QStringLiteral(" (%1): \"name\", \"rule\", \"example\" and "
                                           "\"openings\" are texts, and \"rule\" is there")
                                .arg(rule.name);
            return std::nullopt;
        }
        rule.pattern = *pattern;
        const QJsonValue enable = entry.value(QStringLiteral("enable"));
        // A null is not undefined, so "enable": null is refused, whereas a null text counts as
        // absent; "serialNumber" is treated the same way.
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
        // wrong is still false at this point, because the check above returned otherwise, so the
        // else branch speaks of "kind" alone. An absent kind leaves the rule a chapter.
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
        // The place in the list, from 0, stands in for a missing serial number: serials 5, none
        // and 0 sort as 5, 1 and 0, which reverses the three entries.
        entries.push_back({std::move(rule), serial.toDouble(double(i))});
    }
    // The sort must be stable, so that entries with equal serial numbers keep the order of the
    // file.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.serial < b.serial; });
    std::vector<HeadingRule> rules;
    rules.reserve(entries.size());
    for (Entry& entry : entries)
        rules.push_back(std::move(entry.rule));
    return rules;
}

QByteArray HeadingRulesJson(const std::vector<HeadingRule>& rules)
{
    QJsonArray list;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const HeadingRule& rule = rules[i];
        // The serial number written is the rule's position, not the one it was read with; sorting
        // by it on reading gives back this order.
        QJsonObject entry{{QStringLiteral("name"), rule.name},
                          {QStringLiteral("kind"), HeadingKindName(rule.kind)},
                          {QStringLiteral("rule"), rule.pattern},
                          {QStringLiteral("example"), rule.example},
                          {QStringLiteral("enable"), rule.enabled},
                          {QStringLiteral("serialNumber"), qint64(i)}};
        // The parser reads an absent "openings" as empty, so leaving the key out loses nothing.
        if (!rule.openings.isEmpty())
            entry.insert(QStringLiteral("openings"), rule.openings);
        list.append(entry);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

std::optional<HeadingRuleSet> ReadHeadingRulesFile(const QByteArray& path, QString& error,
                                                   QStringList& skipped)
{
    // Both steps write to reason, and the second runs only if the first succeeded, so it holds the
    // cause of whichever failed.
    QString reason;
    const std::optional<QByteArray> text = ReadWholeFile(path, mostHeadingRulesBytes, reason);
    std::optional<HeadingRuleSet> rules;
    if (text)
        rules = HeadingRuleSet::ofJson(*text, reason, skipped);
    if (!rules)
        error = FileNameText(path) + QStringLiteral(": ") + reason;
    return rules;
}

} // namespace txtmerge
