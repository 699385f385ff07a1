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

bool isLetterOrMark(QChar c)
{
    return c.isLetter() || c.isMark();
}

// Whether the letters of a word are cased as words are: all small, all capitals, or a capital
// and then small ones; a name may join words in the ASCII way ("CaféCrème"). Letters of no case
// (Hebrew, Arabic) and marks fit any.
bool casedAsAWord(QStringView word)
{
    enum
    {
        Start,
        FirstCapital,
        Capitals,
        Small
    } state = Start;
    for (const QChar c : word) {
        if (c.isLower()) {
            if (state == Capitals)
                return false; // "ÕÅÈý"
            state = Small;
        } else if (c.isUpper() || c.isTitleCase()) {
            if (state == Small && c.unicode() >= 0x80)
                return false; // "µÚ", "ÕýÎÄ"
            state = state == FirstCapital || state == Capitals ? Capitals : FirstCapital;
        }
    }
    return true;
}

// Whether a single-byte code page's reading of a name reads as words of its script. A
// double-byte name read byte by byte gives runs of accented capitals, small letters, signs and
// punctuation mixed at random ("µÚÒ»ÕÂ" for 第一章, "ÕýÎÄ" for 正文), while in words of Latin,
// Greek or Cyrillic letters ("Größe", "Þórður", "Ñúñez", "Привет") the letters outside ASCII
// are cased as the rest of their word, and a sign or a mark stands alone ("© 2020", "«Titre»").
bool readsAsWords(const QString& text)
{
    for (qsizetype start = 0; start < text.size();) {
        if (text[start].unicode() < 0x80) {
            ++start;
            continue;
        }
        qsizetype end = start;
        bool lettersOnly = true;
        while (end < text.size() && text[end].unicode() >= 0x80) {
            lettersOnly = lettersOnly && isLetterOrMark(text[end]);
            ++end;
        }
        // A run of signs and letters: no word is made so.
        if (!lettersOnly && end - start > 1)
            return false;
        // A mark stands on a letter.
        if (text[start].isMark() && (start == 0 || !text[start - 1].isLetter()))
            return false;
        if (lettersOnly) {
            qsizetype wordStart = start, wordEnd = end;
            while (wordStart > 0 && isLetterOrMark(text[wordStart - 1]))
                --wordStart;
            while (wordEnd < text.size() && isLetterOrMark(text[wordEnd]))
                ++wordEnd;
            if (!casedAsAWord(QStringView(text).sliced(wordStart, wordEnd - wordStart)))
                return false;
        }
        start = end;
    }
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
        // The user's "ANSI" code page first (a GBK name under a Chinese locale, "Größe" under a
        // Western one), unless it is a single-byte one whose reading is shown to make no words
        // of the name.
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
