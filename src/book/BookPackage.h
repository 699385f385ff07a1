#pragma once

#include "BookDetails.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <vector>

namespace txtmerge {

// The book's files as its package lists them, and its reading order.
struct BookManifest
{
    struct Item
    {
        QByteArray id;
        QByteArray href; // from the package folder
        QByteArray mediaType;
        QByteArray properties; // none when empty; cover-image marks the cover for libraries
    };
    struct Reading
    {
        QByteArray id;
        bool linear = true; // else outside the reading order, reached only by links
    };
    std::vector<Item> items;    // in the order the package lists them
    std::vector<Reading> spine; // in reading order
};

// The package document: the book's metadata (its identifier, title, language, author, its
// description and subjects, time of making, and the cover for readers of the older format), its
// manifest and its spine, which the NCX heads and which a vertical book turns right to left. Written as it goes, for a book of any
// number of files; a device that fails a write gets no more.
void WritePackage(QIODevice& device, const BookDetails& details, const QString& language,
                  const QString& identifier, const BookManifest& manifest);

} // namespace txtmerge
