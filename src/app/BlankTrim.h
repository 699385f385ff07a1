#pragma once

#include <QString>

namespace txtmerge {

// The text without its leading and trailing characters U+0000 to U+0020. Only these count as
// blanks here: an ideographic space, for one, is kept.
QString TrimBlanks(const QString& text);

} // namespace txtmerge
