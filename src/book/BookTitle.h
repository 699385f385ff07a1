#pragma once

#include <QString>

namespace txtmerge {

// What a book's file name says of it, the way novels are named where they are shared:
// "《书名》作者：某某", "《书名》" or "书名 作者：某某" give the title and the author; any other
// name is the title whole, with no author.
struct TitleAndAuthor
{
    QString title;
    QString author;  // empty when the name gives none
};

// name: the file's name without its extension.
TitleAndAuthor TitleAndAuthorOfName(const QString& name);

} // namespace txtmerge
