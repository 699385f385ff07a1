#pragma once

#include "BookCover.h"
#include "BookFont.h"
#include "BookStylesheet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace txtmerge {

// The text before a book's first chapter that is no chapter: its blurb (简介) under a heading of
// its own, and the lines before that heading (a title, an author's line).
struct BookFrontMatter
{
    QStringList lead;   // lines before the heading, each a paragraph; often none
    QString heading;    // 内容简介, or a word in the text's language for a blurb unheaded
    QStringList blurb;  // its paragraphs: the book's description
};

// What a book says about itself.
struct BookDetails
{
    QString title;
    QString author; // none when empty
    // Where the text's script does not tell the language: the user's language (a BCP 47 tag).
    QString fallbackLanguage;
    QDateTime modified;
    // An image for the cover; without one a cover is made from the title and the author
    // (MadeCover).
    std::optional<CoverImage> cover;
    // Lines top to bottom, right to left, pages turned to the left (Chinese and Japanese books).
    bool vertical = false;
    // The layout the user chose, and a stylesheet of theirs (UTF-8 CSS) that follows the book's
    // own; none when empty.
    BookLayout layout;
    QByteArray extraStylesheet;
    // A font for the text, embedded cut to the characters the book uses; none when unset.
    std::optional<BookFontFile> font;
    // What the package says of the book (dc:description, dc:subject); without a description,
    // the front matter's blurb is one.
    QString description;
    QStringList subjects;
    // The series the book is a part of, and its place there (from 1); none when empty.
    QString series;
    int seriesIndex = 0;
};

} // namespace txtmerge
