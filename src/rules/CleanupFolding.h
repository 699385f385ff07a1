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

    // Folds line into this, reusing its buffers.
    void fold(QStringView line, Form form);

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
};

// A whole text folded as lines are: a plain rule's pattern, a title to compare.
QString FoldedText(QStringView text, FoldedLine::Form form);

} // namespace txtmerge
