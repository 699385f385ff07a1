#pragma once

#include "book/BookDetails.h"
#include "text/LineList.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace txtmerge {

// The lines of a book's first file before its first heading, held while they may be the book's
// front matter rather than a chapter named after the file: downloaded novels keep their blurb
// there, headed 简介, 内容简介, 文案 or 作品简介 (簡介, 內容簡介, 作品簡介; in brackets, with a
// colon and the text after it, as they come). Held text is a blurb when such a heading is among
// it and the first heading or the file's end follows, or, unheaded, when it is short (at most
// shortLines lines of text and shortCharacters characters) and a heading follows; lines that
// name the book or its author (书名：…, 作者：…, 《书名》) are then its lead, and alone they are
// no front matter. Past
// mostBytes, or on a line longer than a piece, it is no front matter. Which lines are headings
// is the caller's to tell (the book's heading rules).
class FrontMatter
{
public:
    static constexpr std::size_t mostBytes = std::size_t(64) << 10;
    static constexpr int shortLines = 12;
    static constexpr qsizetype shortCharacters = 800;

    // A line before the first heading (a blank one too); false once the held lines can no
    // longer be front matter: they are then to be taken back (held()) as the book's text.
    bool hold(const LineList::Bytes& line);
    // The first heading came (atHeading), or the first file ended: the front matter, or none,
    // when the held lines are to be taken back as text. fallback: the language to word the
    // heading of a blurb without one in, when its own script does not tell.
    std::optional<BookFrontMatter> decide(bool atHeading, const QString& fallback) const;
    const LineList& held() const& { return m_held; }
    LineList held() && { return std::move(m_held); }
    bool empty() const { return m_held.Count() == 0; }

    // The heading of a blurb: the line's word, when the line is one (a bracket, a colon and
    // text after it aside); empty for any other line. rest: the text after the colon.
    static QString BlurbHeading(const QString& line, QString* rest = nullptr);

private:
    LineList m_held;
    qsizetype m_marker = -1; // the held line that heads the blurb
};

} // namespace txtmerge
