#pragma once

#include "ReplaceRule.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace txtmerge {

// Rules files in legado's replace-rule format, as its users export and share them: UTF-8 JSON,
// an array of rule objects (or a single object), each with the fields of ReplaceRule; fields
// it does not know (id, …) are left alone, a field missing or null takes its default.
//
// A name given without a '/' that is one of CleanupPresetNames() is that preset, whatever is
// in the working folder (a file of that name is read as ./watermarks); any other name is a
// file, read through ReadWholeFile: regular files only, without waiting, at most
// mostRuleFileBytes.
inline constexpr std::uint64_t mostRuleFileBytes = std::uint64_t(4) << 20;

// The rules of a file or preset in its order, disabled ones included; nothing when it cannot be
// read or is malformed, with error naming it and the place: "'my.json': line 3, column 7:
// missing value separator", "'my.json': rule 2 at line 9: \"isRegex\" is not true or false".
std::optional<std::vector<ReplaceRule>> ReadReplaceRules(const QByteArray& nameOrPath,
                                                         QString& error);
// The same for bytes read already; shown names them in messages.
std::optional<std::vector<ReplaceRule>> ParseReplaceRules(QByteArrayView json, const QString& shown,
                                                          QString& error);

// The rules as legado exports them, in their order, each with every field of ReplaceRule (their
// "order" as they have it): what ParseReplaceRules reads back as the same rules, apart from
// where they were read.
QByteArray ReplaceRulesJson(const std::vector<ReplaceRule>& rules);

// The rule sets that come with the program, named on the command line like files.
QStringList CleanupPresetNames();
// A preset's JSON, or nothing when name is none.
std::optional<QByteArrayView> CleanupPreset(QByteArrayView name);

} // namespace txtmerge
