#pragma once

#include "TextEncoding.h"

#include <QStringList>

namespace txtmerge {

// The entries of the encoding list, in their order; the settings file stores the index.
const QStringList& EncodingListTexts();

// The last entry, "自动检测": each input is read in the encoding detected in it, and the output is
// UTF-8 with its mark, the one encoding that holds every input.
constexpr int autoDetectIndex = 6;
bool IsAutoDetectListText(const QString& text);

// The shared encoding for a list text: the whole text, compared exactly, first match ("自动检测"
// gives the output's UTF-8). Any other text, the empty one included, gives "ANSI".
const TextEncoding& EncodingForListText(const QString& text);

} // namespace txtmerge
