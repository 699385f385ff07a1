#pragma once

#include "BookOptions.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace txtmerge {

// What a book's cover will be, as the merge would choose it, shrunk for a dialog: the image
// chosen, else the one found beside the first file (read as the merge reads it: another user's,
// a FIFO, a damaged one is refused, and the next name tried), else the one made from the title
// and the author, drawn as the merge draws it. Reads files through io and draws with Qt's
// painter: any thread, off the window's.
struct CoverPreviewRequest
{
    BookOptions::Cover cover = BookOptions::Cover::Found;
    QByteArray image;     // the chosen image, the system's bytes
    QByteArray firstFile; // the first listed file, the system's bytes; none when empty
    QString title;
    QString author;
};

struct CoverPreviewImage
{
    // Where the cover comes from: the image chosen, one found beside the first file, or made.
    BookOptions::Cover source = BookOptions::Cover::Made;
    QString file;  // the image's name, for one chosen or found
    QImage image;  // within the size asked for; null when the chosen image cannot be used
    QString error; // why the chosen image cannot be used, in the program's words
    // The images found beside the first file that cannot be used: "cover.jpg: Not a regular
    // file".
    QStringList refused;
};

CoverPreviewImage PreviewCover(const CoverPreviewRequest& request, QSize size);

} // namespace txtmerge
