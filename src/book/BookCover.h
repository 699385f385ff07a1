#pragma once

#include "io/WholeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

class QImage;
class QSize;

namespace txtmerge {

// A book's cover: an image the user gives, or one made from the title and the author. Always a
// JPEG or PNG image, which every reader and every store takes (many show no SVG cover).
struct CoverImage
{
    QByteArray bytes;
    QByteArray mediaType; // image/jpeg or image/png
    QByteArray extension; // jpg or png
};

// A cover larger than this on a side is scaled down to it.
constexpr int largestCoverSide = 4000;
// What decoding an image to scale it may hold, unless a memory limit leaves less.
constexpr std::uint64_t coverScalingBytes = std::uint64_t(512) << 20;

// The names a book's cover is looked for by beside its first file, in this order, when none is
// given.
inline constexpr const char* coverNamesBeside[] = {"cover.jpg", "cover.jpeg", "cover.png",
                                                   "Cover.jpg", "Cover.png"};

// The cover's type by its first bytes: JPEG or PNG; empty for anything else.
QByteArray CoverMediaTypeOf(QByteArrayView head);

// An image's bytes as a cover: kept as they are when the image is at most largestCoverSide
// pixels on a side (only its header is read), else decoded, scaled down to that and encoded
// again in its own format, holding at most scalingBytes while it does; without scale it is only
// checked, and the bytes of one that needs scaling are not kept. nullopt with the reason when it is
// no JPEG or PNG image, its header is damaged, it declares no size, or scaling it would take more
// than scalingBytes (a PNG that declares 100000 × 100000 pixels is refused before a byte of it is
// decoded).
std::optional<CoverImage> CoverOfImage(QByteArray bytes, QString& error,
                                       std::uint64_t scalingBytes = coverScalingBytes,
                                       bool scale = true);

// A cover's pixels, decoded no larger than size (a JPEG decoder scales as it decodes), for a
// preview of it; null when they do not decode.
QImage CoverThumbnail(const CoverImage& cover, QSize size);

// The image at path (the system's bytes), read as ReadWholeFile reads a file the origin chose,
// up to 32 MiB, then taken as CoverOfImage takes it; nullopt with the reason when it cannot be.
std::optional<CoverImage> ReadCoverImage(const QByteArray& path, QString& error,
                                         FileOrigin origin = FileOrigin::Named,
                                         std::uint64_t scalingBytes = coverScalingBytes,
                                         bool scale = true);

} // namespace txtmerge
