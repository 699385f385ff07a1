#pragma once

#include "base/PodBuffer.h"
#include "text/ScriptCount.h"

#include <QByteArray>
#include <QString>

namespace txtmerge {

// The language of a text whose letters are counted: the script most of them are in, a Chinese,
// Japanese or Korean character weighing as a word of three letters, as a BCP 47 tag. The user's
// own language (fallback) where it is written in that script, else the script's first language;
// Chinese as zh-Hant or zh-Hans by the characters themselves. fallback when no letter was
// counted.
QString LanguageOfText(const ScriptCount& count, const QString& fallback);

// libdeflate's level for a book in the language.
int DeflateLevelFor(const QString& language);

// The book's language as its first paragraphs tell it, decided once: before it is, the first
// file's header holds a mark where the language goes, which fillIn() replaces.
class BookLanguage
{
public:
    explicit BookLanguage(QString fallback) : m_fallback(std::move(fallback)) {}

    // A paragraph's stored bytes, counted while the language is not decided.
    void sample(const char* stored, std::size_t size);
    bool decided() const { return !m_language.isEmpty(); }
    // Decides from the paragraphs sampled so far; later calls change nothing.
    void decide();
    // The decided language; empty before.
    const QString& language() const { return m_language; }
    // The language as an attribute's value, or while it is not decided the mark for it.
    QByteArray attribute() const;
    // The decided language in place of each mark in block.
    void fillIn(PodBuffer<char>& block) const;

private:
    ScriptCount m_count;
    QString m_fallback;
    QString m_language;
};

} // namespace txtmerge
