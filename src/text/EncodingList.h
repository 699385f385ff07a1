#pragma once

#include "TextEncoding.h"

#include <QStringList>

namespace txtmerge {

// The entries of the encoding list, in their order; the settings file stores the index.
const QStringList& EncodingListTexts();

// The shared encoding for a list text: the whole text, compared exactly, first match. Any other
// text, the empty one included, gives "ANSI".
const TextEncoding& EncodingForListText(const QString& text);

} // namespace txtmerge
