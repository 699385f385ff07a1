#pragma once

#include <QString>

namespace txtmerge {

// Characters of which every match of a heading rule's pattern holds one, read from the pattern's
// form: a part of it that must match (not optional, not a look-around) begins with one of them.
// Of such parts, literal characters, plain classes ([第卷], [一-龥]) and groups whose every
// alternative has such a part, the one with the fewest characters is taken. For legado's "目录"
// rule, ^[ 　\t]{0,4}(?:序章|楔子|…|第\s{0,4}…), that is 序楔…第: a line holding none of them
// is no heading by it, and ICU need not be asked. Empty when the form tells nothing for sure
// (a pattern of ., \d, \s, \p{…} and optional parts alone; case-insensitive or free-spacing
// flags; a line break among the characters): such a rule is tried on every short line.
QString HeadingNeededCharacters(const QString& pattern);

} // namespace txtmerge
