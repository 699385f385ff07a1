#pragma once

#include "io/WholeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace txtmerge {

// A book's cover: an image the user gives, or one made from the title and the author.
struct CoverImage
{
    QByteArray bytes;
    QByteArray mediaType;  // image/jpeg, image/png or image/svg+xml
    QByteArray extension;  // jpg, png or svg
};

// The cover's type by its first bytes: JPEG or PNG; empty for anything else.
QByteArray CoverMediaTypeOf(QByteArrayView head);

// The image at path (the system's bytes), read as ReadWholeFile reads a file the origin chose,
// up to 32 MiB; nullopt with the reason when it cannot be read or is no JPEG or PNG image.
std::optional<CoverImage> ReadCoverImage(const QByteArray& path, QString& error,
                                         FileOrigin origin = FileOrigin::Named);

// A cover of large type: the title, and the author below it, on a plain page (SVG).
CoverImage MadeCover(const QString& title, const QString& author);

} // namespace txtmerge
