#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace txtmerge {

// The letters at the start of a text by script, which tell the text's language: each character's
// script as ICU gives it (uscript_getScript), counted for the scripts below. Digits, punctuation
// and combining marks (ICU's Common and Inherited) and the other scripts are not counted. Only
// the first sampleBytes of the text are looked at, and its first hanCharacters Chinese
// characters are kept, which tell Traditional from Simplified writing.
class ScriptCount
{
public:
    enum Script
    {
        Han,
        Kana,
        Hangul,
        Cyrillic,
        Greek,
        Arabic,
        Hebrew,
        Thai,
        Latin,
        scriptCount
    };
    static constexpr std::uint64_t sampleBytes = std::uint64_t(1) << 20;
    static constexpr qsizetype hanCharacters = 20000;

    // Counts the characters of stored UTF-8 (see StoredText.h: a lone surrogate, as stored, is
    // no letter) while the sample is not taken; a piece past its end is counted up to it.
    void add(const char* stored, std::size_t size);
    std::uint64_t count(Script script) const { return m_counts[script]; }
    // The first Chinese characters of the text.
    const QString& hanSample() const { return m_hanSample; }

private:
    std::array<std::uint64_t, scriptCount> m_counts{};
    std::uint64_t m_sampled = 0;
    QString m_hanSample;
};

} // namespace txtmerge
