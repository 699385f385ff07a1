#include "FileNameText.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "encoding/AnsiCodePage.h"
#include "encoding/CodePageEncodings.h"
#include "encoding/EncodingDetection.h"
#include "encoding/TextEncoding.h"

namespace txtmerge {

namespace {

bool isEastAsian(int codePage)
{
    return codePage == 936 || codePage == 950 || codePage == 932 || codePage == 949;
}

// Whether a single-byte code page's reading of a name makes sense: in words of Latin, Greek or
// Cyrillic letters an accented or foreign letter stands among plain ones, while a double-byte
// name read byte by byte gives runs of them ("µÚ3ÕÂ" for 第3章).
bool readsAsWords(const QString& text)
{
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].unicode() >= 0x80 && text[i - 1].unicode() >= 0x80)
            return false;
    return true;
}

// Whether a double-byte reading of a name is one a person would have typed: no private-use
// characters, control characters or half-width katakana, which a wrong code page's reading is
// full of (GBK's 第2章 read as Shift_JIS is "ｵﾚ2ﾕﾂ").
bool plausibleName(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0xE000 && u <= 0xF8FF) || (u >= 0xFF61 && u <= 0xFF9F) ||
            (u >= 0x80 && u <= 0x9F))
            return false;
    }
    return true;
}

} // namespace

QString FileNameText(QByteArrayView bytes)
{
    if (IsUtf8Name(bytes))
        return QString::fromUtf8(bytes);
    // A code page's decoder gives U+FFFD for bytes that form no character; no legacy code page
    // has U+FFFD of its own.
    const auto reading = [&](const TextEncoding& encoding) {
        const QString text = encoding.GetString(bytes);
        return text.contains(QChar::ReplacementCharacter) ? QString() : text;
    };
    const auto plausibleReading = [&](const TextEncoding& encoding) {
        const QString text = reading(encoding);
        return plausibleName(text) ? text : QString();
    };
    try {
        // The user's "ANSI" code page first (a GBK name under a Chinese locale), unless it is a
        // single-byte one whose reading makes no sense of the name.
        const int ansi = SystemAnsiCodePage();
        const QString local = reading(TextEncoding::ANSI());
        if (!local.isEmpty() && (isEastAsian(ansi) || readsAsWords(local)))
            return local;
        // A name from an archive made on Windows under another locale (a GBK name under
        // C.UTF-8): the East Asian code page detection finds in it, else the first that reads
        // every byte.
        const DetectedEncoding detected = DetectEncoding(bytes, true, 0);
        if (detected.encoding && !detected.ambiguous && isEastAsian(detected.encoding->CodePage()))
            if (const QString text = plausibleReading(*detected.encoding); !text.isEmpty())
                return text;
        for (const int codePage : {936, 950, 932, 949})
            if (const QString text = plausibleReading(CodePageEncoding(codePage)); !text.isEmpty())
                return text;
        if (!local.isEmpty())
            return local;
    } catch (const Exception&) {
        // No table for a code page: the name is shown with replacements.
    }
    return QString::fromUtf8(bytes);
}

} // namespace txtmerge
