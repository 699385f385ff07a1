/*
 * Builds the window's list of conversions once, on the first call, with the entry for no
 * conversion at index 0; later calls return that same list.
 */
#include "ConversionChoices.h"

#include "conversion/ConversionList.h"

#include <QCoreApplication>

namespace txtmerge {

const QList<ConversionChoice>& ConversionChoices()
{
    static const QList<ConversionChoice> choices = [] {
        QList<ConversionChoice> list{{"", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "不转换")}};
        for (const Conversion& conversion : Conversions())
            list.append(ConversionChoice{conversion.name, conversion.words});
        return list;
    }();
    return choices;
}

} // namespace txtmerge
