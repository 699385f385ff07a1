/*
 * Maps encoding list texts to shared encodings by position: a text's index in the list picks the
 * kind at that index.
 */
#include "EncodingList.h"

namespace txtmerge {

const QStringList& EncodingListTexts()
{
    static const QStringList texts = {
        QStringLiteral("ANSI"),  QStringLiteral("Unicode"), QStringLiteral("Unicode big endian"),
        QStringLiteral("ASCII"), QStringLiteral("UTF-8"),   QStringLiteral("UTF-7"),
        QStringLiteral("自动检测"),
    };
    return texts;
}

bool IsAutoDetectListText(const QString& text)
{
    return text == EncodingListTexts()[autoDetectIndex];
}

const TextEncoding& EncodingForListText(const QString& text)
{
    using Kind = TextEncoding::Kind;
    // Runs parallel to the list texts, so both must change together. "自动检测", at index 6, gives the
    // second Utf8; an unknown text gives index -1, caught before the lookup.
    static constexpr Kind kinds[] = {Kind::Ansi,  Kind::Unicode, Kind::BigEndianUnicode,
                                     Kind::Ascii, Kind::Utf8,    Kind::Utf7, Kind::Utf8};
    const qsizetype index = EncodingListTexts().indexOf(text);
    return TextEncoding::shared(index < 0 ? Kind::Ansi : kinds[index]);
}

} // namespace txtmerge
