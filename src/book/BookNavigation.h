#pragma once

#include "BookContents.h"

#include <QIODevice>
#include <QString>

namespace txtmerge {

// The book's table of contents for readers, both written as the contents are read back, so that
// a list of millions of headings takes no more memory than a short one: the navigation document
// of EPUB 3 (each entry nested under the one above its level, as volumes hold chapters and
// chapters sections; and the landmarks: the cover, the contents and the start of the text) and
// the NCX that readers of the older format read. Each throws what
// reading the contents back throws; a device that fails a write gets no more.

// The heading of the contents in the book's language: 目錄, 目录, 目次 or Contents.
QString ContentsHeading(const QString& language);

// title: the book's, shown in the landmarks for its cover.
void WriteNavigation(QIODevice& device, BookContents& contents, const QString& title,
                     const QString& language);

// identifier: the book's unique identifier, as its package says it.
void WriteNcx(QIODevice& device, BookContents& contents, const QString& title,
              const QString& identifier);

} // namespace txtmerge
