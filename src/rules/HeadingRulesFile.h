#pragma once

#include "HeadingRuleSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace txtmerge {

// A heading rules file (--heading-rules): legado's TOC-rule JSON as readers pass it around, read
// whole through io (a regular file of at most mostBytes: a FIFO, a device, a link to /dev/zero
// is refused at once). Nothing with error set to the file's name, then the place and what is
// wrong ("rules.json: line 3, column 7: unterminated string") or why it cannot be read;
// skipped gets the rules left out (see HeadingRuleSet::ofJson).
constexpr std::uint64_t mostHeadingRulesBytes = std::uint64_t(4) << 20;
std::optional<HeadingRuleSet> ReadHeadingRulesFile(const QByteArray& path, QString& error,
                                                   QStringList& skipped);

} // namespace txtmerge
