#pragma once

#include <QByteArray>
#include <QString>

namespace txtmerge {

// How the book's text is laid out, as its stylesheet says it.
struct BookTypography
{
    double firstLineIndent = 0;    // em
    double paragraphSpacing = 0.6; // em below each paragraph
    double lineHeight = 1.6;
    // Lines top to bottom, right to left.
    bool vertical = false;
};

// The layout a book in the language gets: Chinese and Japanese indent the first line of a
// paragraph by two characters and leave no space between paragraphs.
BookTypography TypographyFor(const QString& language, bool vertical);

// The book's stylesheet: the text's margins and lines, the headings of chapters (each from a new
// page) and sections, the lists of the contents, the paragraphs and the writing direction.
QByteArray Stylesheet(const BookTypography& typography);

} // namespace txtmerge
