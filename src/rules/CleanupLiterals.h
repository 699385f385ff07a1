#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace txtmerge {

// Literal text that every match of a regular expression must hold, so that ICU runs only on the
// lines that hold it: one of the returned texts is in every match (本章未完.* gives 本章未完;
// (请记住|天才一秒记住)本站 gives 本站, the longest that every branch shares, or else one from
// each branch). Nothing when no such text is known (.{500,}, \d+, [^。]*): the expression is
// then tried on every line. Read from the pattern's Java syntax: escapes, classes, groups,
// look-arounds, alternatives, quantifiers and \Q...\E; a construct it does not know stops the
// literal it was in, and (?x) or an unbalanced pattern gives nothing.
std::optional<QStringList> RequiredLiterals(QStringView pattern);

// The pattern of a rule written for lines as they are, made to match the same lines folded by
// NFKC (see FoldedLine): its literal characters folded, those that fold to a character the
// syntax reads (full-width parentheses, say) escaped, so that （加更） still means the text.
QString FoldedPattern(QStringView pattern);

} // namespace txtmerge
