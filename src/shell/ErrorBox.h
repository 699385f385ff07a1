#pragma once

#include <QString>

namespace txtmerge {

// A modal box with the text, the caption "错误", the critical icon and one OK button; returns when
// the user closes it. A carriage return in the text starts a new line.
void ShowErrorBox(const QString& text);

} // namespace txtmerge
