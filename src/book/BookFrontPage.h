#pragma once

#include "BookDetails.h"

#include <QByteArray>
#include <QString>

namespace txtmerge {

// The front page, after the cover and before the first chapter: the lines before the blurb's
// heading, the heading, and the blurb. stylesheet: the book's, from the page's folder.
QByteArray FrontPage(const BookFrontMatter& front, const QString& language,
                     const QByteArray& stylesheet);

} // namespace txtmerge
