#include "ScriptCount.h"

#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace txtmerge {

namespace {

// The counted script of a character; scriptCount for the others.
ScriptCount::Script countedScript(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    switch (uscript_getScript(c, &status)) {
    case USCRIPT_HAN:
        return ScriptCount::Han;
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
        return ScriptCount::Kana;
    case USCRIPT_HANGUL:
        return ScriptCount::Hangul;
    case USCRIPT_CYRILLIC:
        return ScriptCount::Cyrillic;
    case USCRIPT_GREEK:
        return ScriptCount::Greek;
    case USCRIPT_ARABIC:
        return ScriptCount::Arabic;
    case USCRIPT_HEBREW:
        return ScriptCount::Hebrew;
    case USCRIPT_THAI:
        return ScriptCount::Thai;
    case USCRIPT_LATIN:
        return ScriptCount::Latin;
    default:
        return ScriptCount::scriptCount;
    }
}

} // namespace

void ScriptCount::add(const char* stored, std::size_t size)
{
    if (m_sampled >= sampleBytes)
        return;
    // The sample ends inside a piece as well: a single line of megabytes is no longer read whole.
    // A character cut there is no letter.
    const auto length = int32_t(std::min<std::uint64_t>(size, sampleBytes - m_sampled));
    m_sampled += std::uint64_t(length);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stored);
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            continue; // ill-formed, a lone surrogate among them
        const Script script = countedScript(c);
        if (script == scriptCount)
            continue;
        ++m_counts[script];
        if (script == Han && m_hanSample.size() < hanCharacters) {
            const char32_t character = char32_t(c);
            m_hanSample += QString::fromUcs4(&character, 1);
        }
    }
}

} // namespace txtmerge
