/*
 * Holds the table of OpenCC conversions and a list of names drawn from it. Both are function
 * statics, built at the first call and kept until the program ends, so callers may hold on to the
 * references.
 */
#include "ConversionList.h"

#include <QtGlobal>

namespace txtmerge {

// The words follow OpenCC's meaning of each configuration: 台湾 and 香港 are their standard
// characters, 用词 adds their usual phrases, 日文新字体 is Japanese Shinjitai.
const QList<Conversion>& Conversions()
{
    // QT_TRANSLATE_NOOP only marks the words for the translation tools and yields the literal
    // unchanged. Whoever shows them must translate them in the same context, or they stay as
    // written here.
    static const QList<Conversion> conversions = {
        {"s2t", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "简体→繁体")},
        {"t2s", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "繁体→简体")},
        {"s2twp", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "简体→繁体（台湾用词）")},
        {"tw2s", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "繁体（台湾）→简体")},
        {"s2hk", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "简体→繁体（香港）")},
        {"hk2s", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "繁体（香港）→简体")},
        {"s2tw", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "简体→繁体（台湾）")},
        {"tw2sp", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "繁体（台湾用词）→简体")},
        {"t2tw", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "繁体→繁体（台湾）")},
        {"tw2t", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "繁体（台湾）→繁体")},
        {"t2hk", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "繁体→繁体（香港）")},
        {"hk2t", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "繁体（香港）→繁体")},
        {"t2jp", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "繁体→日文新字体")},
        {"jp2t", QT_TRANSLATE_NOOP("txtmerge::TfrmMain", "日文新字体→繁体")},
    };
    return conversions;
}

const QStringList& ConversionNames()
{
    // Copied from the table in its order, so a conversion added there needs no second entry here.
    static const QStringList names = [] {
        QStringList list;
        for (const Conversion& conversion : Conversions())
            list << QString::fromLatin1(conversion.name);
        return list;
    }();
    return names;
}

} // namespace txtmerge
