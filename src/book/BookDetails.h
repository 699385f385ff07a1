#pragma once

#include "BookCover.h"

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
};

} // namespace txtmerge
