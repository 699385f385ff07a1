#pragma once

#include "BookCover.h"
#include "BookFont.h"
#include "BookStylesheet.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace txtmerge {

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
};

} // namespace txtmerge
