#pragma once

#include <QByteArray>

namespace txtmerge {

// Where the book's files lie in the archive: the package folder, and in it the documents the
// others refer to.
namespace bookfiles {

inline const QByteArray packageFolder = QByteArrayLiteral("EPUB/");
inline const QByteArray package = QByteArrayLiteral("content.opf");
inline const QByteArray navigation = QByteArrayLiteral("nav.xhtml");
inline const QByteArray ncx = QByteArrayLiteral("toc.ncx");
inline const QByteArray stylesheet = QByteArrayLiteral("style.css");
inline const QByteArray coverPage = QByteArrayLiteral("cover.xhtml");
inline const QByteArray frontPage = QByteArrayLiteral("text/front.xhtml");
// The embedded font's name but its extension.
inline const QByteArray font = QByteArrayLiteral("fonts/book.");
// The cover image's name but its extension.
inline const QByteArray coverImage = QByteArrayLiteral("images/cover.");

} // namespace bookfiles

} // namespace txtmerge
