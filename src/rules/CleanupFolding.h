#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <utility>
#include <vector>

namespace txtmerge {

// A line as the cleanup rules match it, so that the width of letters and digits does not count
// (ＵＵ看書 ｗｗw.ｕukanshu.ｃom reads as UU看書 www.uukanshu.com): folded by Unicode's NFKC,
// and for plain rules by NFKC_Casefold with the white space left out, so that letter case and
// spaces do not count either. Each folded unit keeps the units of the line it came from (a
// character and the marks that compose with it), so that what a rule finds is replaced in the
// line as it was and nothing else of the line changes.
//
// Most characters fold alone: a table made once from ICU's normalizer answers for them, and
// ICU folds the rest a segment (between two of its normalization boundaries) at a time.
class FoldedLine
{
public:
    enum class Form : std::uint8_t
    {
        Regex, // NFKC
        Plain, // NFKC_Casefold, white space left out
    };

    // Folds line into this, reusing its buffers; without sources, only the text (sourceOf is
    // then not to be asked).
    void fold(QStringView line, Form form, bool sources = true);

    QStringView text() const { return QStringView(m_text.data(), qsizetype(m_text.size())); }
    qsizetype size() const { return qsizetype(m_text.size()); }
    // The units of the line that the folded units from start to end came from: from the first
    // one's source to the last one's. An empty range stands for the place before start's source
    // (the line's end when start is the end).
    std::pair<qsizetype, qsizetype> sourceOf(qsizetype start, qsizetype end) const;

    // Bytes of memory its buffers hold.
    std::size_t memoryUsed() const;

private:
    void append(char16_t unit, qsizetype from, qsizetype to);

    std::vector<char16_t> m_text;
    std::vector<std::int32_t> m_from; // per folded unit, where its source starts in the line
    std::vector<std::int32_t> m_to;   // and where it ends
    qsizetype m_lineSize = 0;
    bool m_sources = true;
};

// A whole text folded as lines are: a plain rule's pattern, a title to compare.
QString FoldedText(QStringView text, FoldedLine::Form form);

// The quick fold of a line in its stored UTF-8 (see StoredText.h), for the scan that every line
// takes: each folded unit handed on as it comes, with no way back and no buffer. It serves a
// line whose every character folds alone and composes with nothing before it, as nearly every
// line of a novel is; on any other it stops and returns false, and the line is to be folded
// whole (FoldedLine::fold).
class QuickFold
{
public:
    explicit QuickFold(FoldedLine::Form form);

    template <typename Take> bool fold(const char* stored, std::size_t size, Take&& take) const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(stored);
        for (std::size_t i = 0; i < size;) {
            char32_t c = bytes[i];
            if (c < 0x80) {
                i += 1;
            } else if (c < 0xE0 && i + 1 < size) {
                c = ((c & 0x1F) << 6) | (bytes[i + 1] & 0x3F);
                i += 2;
            } else if (c < 0xF0 && i + 2 < size) {
                c = ((c & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
                i += 3;
                // The CJK Unified Ideographs, most of a Chinese novel, fold to themselves in
                // either form: spared the tables' loads (tst_linecleanup holds this to ICU).
                if (c >= 0x4E00 && c <= 0x9FFF) {
                    take(char16_t(c));
                    continue;
                }
            } else {
                return false; // past the Basic Multilingual Plane
            }
            const std::uint8_t flags = m_flags[c];
            if ((flags & (foldsAlone | boundaryBefore)) != (foldsAlone | boundaryBefore))
                return false;
            if (!(flags & dropped))
                take(m_folded[c]);
        }
        return true;
    }

    // What the fold's table knows of a unit of the Basic Multilingual Plane.
    enum : std::uint8_t
    {
        foldsAlone = 1,     // alone, it folds to one unit (or to none): folded[unit]
        dropped = 2,        // alone, it folds to nothing, or to white space in the plain form
        boundaryBefore = 4, // nothing before it composes with it
    };

private:
    const char16_t* m_folded;
    const std::uint8_t* m_flags;
};

} // namespace txtmerge
