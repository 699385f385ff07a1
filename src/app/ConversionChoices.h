#pragma once

#include <QList>
#include <QString>

namespace txtmerge {

// One entry of the window's list of Simplified/Traditional conversions: the OpenCC
// configuration (empty for none) and its words, which the window translates in the context
// "txtmerge::TfrmMain".
struct ConversionChoice
{
    const char* name;
    const char* text;
};

// "不转换", then every conversion of Conversions() in its order.
const QList<ConversionChoice>& ConversionChoices();

} // namespace txtmerge
