#pragma once

#include <QString>
#include <QStringList>

namespace txtmerge {

// Texts of which every match of a heading rule's pattern holds one, read from the pattern's form:
// each part of it that must match (not optional, not a look-around) holds one of its texts, and
// so does each run of single characters that must match one after the other. Parts are literal
// characters, plain classes ([第卷], [一-龥]) and groups whose every alternative has such a part
// (their texts together); of a sequence's parts and runs, the one whose shortest text is longest
// is taken, then the one with the fewest texts. For legado's "目录" rule,
// ^[ 　\t]{0,4}(?:序章|楔子|…|第\s{0,4}…), that is 序章 楔子 … 第: a line holding none of them is
// no heading by it, and ICU need not be asked. Empty when the form tells nothing for sure (a
// pattern of ., \d, \s, \p{…} and optional parts alone; case-insensitive or free-spacing flags;
// a line break in a text): such a rule is tried on every short line.
QStringList HeadingNeededTexts(const QString& pattern);

} // namespace txtmerge
