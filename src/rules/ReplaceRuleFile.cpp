/*
 * Turns replace rules from JSON into ReplaceRule values and back. A name is tried as a preset
 * first and as a file after that, and either way the bytes end in ParseReplaceRules. That parses
 * them with Qt and then scans the same bytes again by hand, because Qt's JSON values do not tell
 * where they stood in the text and messages need a line. The two results are joined by index. One
 * malformed rule fails the whole set, with the reason in error, so a caller gets the full list or
 * nothing.
 */
#include "ReplaceRuleFile.h"

#include "CleanupPresetData.h"

#include "io/WholeFile.h"
#include "text/FileNameText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <type_traits>

namespace txtmerge {

QString ReplaceRule::place() const
{
    const QString named = name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name);
    return QStringLiteral("rule %1%2 at line %3 of '%4'")
        .arg(number)
        .arg(named)
        .arg(line)
        .arg(file);
}

namespace {

// "line 3, column 7" of a byte offset, the column in characters.
QString placeOf(QByteArrayView json, qsizetype offset)
{
    // Keeps first() below within the bytes, wherever the parser says it stopped.
    offset = std::clamp<qsizetype>(offset, 0, json.size());
    const QByteArrayView before = json.first(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2")
        .arg(before.count('\n') + 1)
        .arg(QString::fromUtf8(before.sliced(lineStart)).size() + 1);
}

// The line each rule's object begins on: the objects at the top level, or in the array there.
std::vector<int> ruleLines(QByteArrayView json)
{
    // Relies on JSON that has already parsed, as it checks no nesting itself. Bytes can be
    // compared one by one because no byte of a longer UTF-8 character equals a quote, bracket or
    // backslash.
    std::vector<int> lines;
    int line = 1, depth = 0;
    bool inString = false, escaped = false, inArray = false;
    for (const char c : json) {
        if (c == '\n')
            ++line;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The outermost bracket decides at which depth rules begin: 1 inside an array, 0 for a
            // single object. Objects nested deeper, in fields that are not read, add no line.
            // "[\n{},\n{}]" gives 2 and 3.
            if (depth == 0)
                inArray = c == '[';
            if (c == '{' && depth == (inArray ? 1 : 0))
                lines.push_back(line);
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return lines;
}

// Reads one field into to, when it is there and not null; false when it is of another kind.
template <typename Value>
bool readField(const QJsonObject& object, const char* field, Value& to)
{
    const QJsonValue value = object.value(QLatin1String(field));
    // Leaves to untouched, so the default that ReplaceRule gave the field stands.
    if (value.isUndefined() || value.isNull())
        return true;
    // Kinds are not converted: the text "true" or the number 1 is refused for a bool.
    if constexpr (std::is_same_v<Value, QString>) {
        if (!value.isString())
            return false;
        to = value.toString();
    } else if constexpr (std::is_same_v<Value, bool>) {
        if (!value.isBool())
            return false;
        to = value.toBool();
    } else {
        const double number = value.toDouble(std::nan(""));
        // JSON numbers are checked as doubles. The bound lies just under 2^53 (about 9.007e15), up
        // to which a double holds whole numbers exactly, so the cast below neither rounds nor
        // overflows. 2.5 fails because its floor is 2; -3 passes.
        if (!value.isDouble() || number != std::floor(number) || std::abs(number) > 9.0e15)
            return false;
        to = std::int64_t(number);
    }
    return true;
}

// The rule of one object; the field that is wrong in problem when it is not one.
std::optional<ReplaceRule> ruleOf(const QJsonObject& object, QString& problem)
{
    ReplaceRule rule;
    // Three loops, one per type, since a braced list needs all its pairs to be of one type. A new
    // field of ReplaceRule has to be added to the list of its type here and to ReplaceRulesJson,
    // or it is lost between writing and reading.
    for (const auto& [field, to] :
         {std::pair{"name", &rule.name}, std::pair{"group", &rule.group},
          std::pair{"pattern", &rule.pattern}, std::pair{"replacement", &rule.replacement},
          std::pair{"scope", &rule.scope}, std::pair{"excludeScope", &rule.excludeScope}}) {
        if (!readField(object, field, *to)) {
            problem = QStringLiteral("\"%1\" is not text").arg(QLatin1String(field));
            return std::nullopt;
        }
    }
    for (const auto& [field, to] :
         {std::pair{"isRegex", &rule.isRegex}, std::pair{"scopeTitle", &rule.scopeTitle},
          std::pair{"scopeContent", &rule.scopeContent}, std::pair{"isEnabled", &rule.isEnabled}}) {
        if (!readField(object, field, *to)) {
            problem = QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(field));
            return std::nullopt;
        }
    }
    for (const auto& [field, to] : {std::pair{"order", &rule.order},
                                    std::pair{"timeoutMillisecond", &rule.timeoutMillisecond}}) {
        if (!readField(object, field, *to)) {
            problem = QStringLiteral("\"%1\" is not a whole number").arg(QLatin1String(field));
            return std::nullopt;
        }
    }
    return rule;
}

} // namespace

std::optional<std::vector<ReplaceRule>> ParseReplaceRules(QByteArrayView json, const QString& shown,
                                                          QString& error)
{
    qsizetype skipped = 0;
    if (json.startsWith("\xEF\xBB\xBF")) // a mark that an editor on Windows may have put
        skipped = 3;
    // Without the mark. The count in skipped is kept so that offsets in body can be turned back
    // into offsets in json.
    const QByteArrayView body = json.sliced(skipped);
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &parsed);
    if (parsed.error != QJsonParseError::NoError) {
        error = QStringLiteral("'%1': %2: %3")
                    .arg(shown, placeOf(json, skipped + parsed.offset), parsed.errorString());
        return std::nullopt;
    }
    // A single object becomes a list of one, so the loop below serves both forms. An empty array
    // is no error: it gives an empty list of rules.
    QJsonArray items;
    if (document.isArray())
        items = document.array();
    else
        items.append(document.object());
    const std::vector<int> lines = ruleLines(body);
    std::vector<ReplaceRule> rules;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Item i pairs with lines[i] because both follow the text and the items before it were all
        // objects: the first that is not ends the loop. The 1 keeps the index in range when fewer
        // objects were found, as for "[5]".
        const int line = std::size_t(i) < lines.size() ? lines[std::size_t(i)] : 1;
        const QString where =
            QStringLiteral("'%1': rule %2 at line %3").arg(shown).arg(i + 1).arg(line);
        if (!items[i].isObject()) {
            error = where + QStringLiteral(": not an object of a rule's fields");
            return std::nullopt;
        }
        QString problem;
        std::optional<ReplaceRule> rule = ruleOf(items[i].toObject(), problem);
        if (!rule) {
            error = where + QStringLiteral(": ") + problem;
            return std::nullopt;
        }
        // Set here and not by ruleOf, so fields called "file", "number" or "line" in the JSON have
        // no effect.
        rule->file = shown;
        rule->number = int(i + 1);
        rule->line = line;
        rules.push_back(std::move(*rule));
    }
    return rules;
}

std::optional<std::vector<ReplaceRule>> ReadReplaceRules(const QByteArray& nameOrPath,
                                                         QString& error)
{
    // The view goes straight to the parser, and the rules hold strings of their own, so nothing
    // refers to these bytes afterwards. The same goes for a file's bytes below, which end with
    // this call.
    if (const std::optional<QByteArrayView> preset = CleanupPreset(nameOrPath))
        return ParseReplaceRules(*preset, QString::fromUtf8(nameOrPath), error);
    const QString shown = FileNameText(nameOrPath);
    QString reason;
    const std::optional<QByteArray> bytes = ReadWholeFile(nameOrPath, mostRuleFileBytes, reason);
    if (!bytes) {
        error = QStringLiteral("'%1': %2").arg(shown, reason);
        return std::nullopt;
    }
    return ParseReplaceRules(*bytes, shown, error);
}

// Leaves out file, number and line, which tell only where a rule was read. QJsonObject sorts its
// keys, so the order they are listed in here does not show in the text. The casts to qint64 pick
// one QJsonValue constructor where std::int64_t is another type, such as long, and the call would
// be ambiguous.
QByteArray ReplaceRulesJson(const std::vector<ReplaceRule>& rules)
{
    QJsonArray list;
    for (const ReplaceRule& rule : rules)
        list.append(QJsonObject{{QStringLiteral("name"), rule.name},
                                {QStringLiteral("group"), rule.group},
                                {QStringLiteral("pattern"), rule.pattern},
                                {QStringLiteral("replacement"), rule.replacement},
                                {QStringLiteral("isRegex"), rule.isRegex},
                                {QStringLiteral("scope"), rule.scope},
                                {QStringLiteral("excludeScope"), rule.excludeScope},
                                {QStringLiteral("scopeTitle"), rule.scopeTitle},
                                {QStringLiteral("scopeContent"), rule.scopeContent},
                                {QStringLiteral("isEnabled"), rule.isEnabled},
                                {QStringLiteral("order"), qint64(rule.order)},
                                {QStringLiteral("timeoutMillisecond"),
                                 qint64(rule.timeoutMillisecond)}});
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

// In the order of the embedded table, the one CleanupPreset searches, so each name listed here is
// found there.
QStringList CleanupPresetNames()
{
    QStringList names;
    for (std::size_t i = 0; i < cleanuppresets::fileCount; ++i)
        names << QString::fromLatin1(cleanuppresets::files[i].name);
    return names;
}

std::optional<QByteArrayView> CleanupPreset(QByteArrayView name)
{
    // The bytes must be equal, case included. The result points into the table; nothing is copied.
    for (std::size_t i = 0; i < cleanuppresets::fileCount; ++i) {
        const cleanuppresets::Embedded& preset = cleanuppresets::files[i];
        if (name == QByteArrayView(preset.name))
            return QByteArrayView(preset.bytes, qsizetype(preset.size));
    }
    return std::nullopt;
}

} // namespace txtmerge
