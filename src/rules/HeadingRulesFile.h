#pragma once

#include "HeadingRuleSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace txtmerge {

// The rules of legado's TOC-rule JSON, as readers share it: a list of {"name", "rule",
// "example", "enable", "serialNumber"}, with "kind" and "openings" where it is ours. Every
// entry, disabled ones too, in the order of their serial numbers (an entry without one where it
// stands in the list), a rule with no name named by its place ("rule 4"). Nothing with error set
// to what is wrong and where ("line 3, column 7: …", "rule 4 (名字): …") when the text is no such
// list. Patterns are not compiled here.
std::optional<std::vector<HeadingRule>> ParseHeadingRules(const QByteArray& json, QString& error);

// The rules as a rules file holds them, in their order (their serial numbers from 0), with their
// kinds and openings: what ParseHeadingRules reads back as the same rules, and legado reads as
// its TOC rules.
QByteArray HeadingRulesJson(const std::vector<HeadingRule>& rules);

// A heading rules file (--heading-rules): legado's TOC-rule JSON as readers pass it around, read
// whole through io (a regular file of at most mostBytes: a FIFO, a device, a link to /dev/zero
// is refused at once). Nothing with error set to the file's name, then the place and what is
// wrong ("rules.json: line 3, column 7: unterminated string") or why it cannot be read;
// skipped gets the rules left out (see HeadingRuleSet::ofJson).
constexpr std::uint64_t mostHeadingRulesBytes = std::uint64_t(4) << 20;
std::optional<HeadingRuleSet> ReadHeadingRulesFile(const QByteArray& path, QString& error,
                                                   QStringList& skipped);

} // namespace txtmerge
