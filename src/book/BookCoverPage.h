#pragma once

#include <QByteArray>
#include <QString>

namespace txtmerge {

// The book's first page: the cover image alone, as large as the page lets it be, with the title
// as its text for readers that show no image. image: the image's name, from the page's folder.
QByteArray CoverPage(const QString& title, const QString& language, const QByteArray& image);

} // namespace txtmerge
