#include "FileNameText.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "encoding/TextEncoding.h"

namespace txtmerge {

QString FileNameText(QByteArrayView bytes)
{
    if (IsUtf8Name(bytes))
        return QString::fromUtf8(bytes);
    try {
        // The code page's decoder gives U+FFFD for bytes that form no character; no legacy code
        // page has U+FFFD of its own.
        const QString ansi = TextEncoding::ANSI().GetString(bytes);
        if (!ansi.contains(QChar::ReplacementCharacter))
            return ansi;
    } catch (const Exception&) {
        // No table for the locale's code page: the name is shown with replacements.
    }
    return QString::fromUtf8(bytes);
}

} // namespace txtmerge
