#include "BookCover.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace txtmerge {

namespace {

// A cover larger than this is no cover but a mistake: it is refused rather than held.
constexpr std::uint64_t mostCoverBytes = std::uint64_t(32) << 20;
// The quality of a scaled JPEG cover: no loss a reader's screen shows.
constexpr int jpegQuality = 90;

QString megabytes(std::uint64_t bytes)
{
    return QString::number((bytes + (1u << 20) - 1) >> 20);
}

} // namespace

QByteArray CoverMediaTypeOf(QByteArrayView head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return "image/jpeg";
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return "image/png";
    return {};
}

std::optional<CoverImage> CoverOfImage(QByteArray bytes, QString& error, std::uint64_t scalingBytes,
                                       bool scale)
{
    CoverImage cover;
    cover.mediaType = CoverMediaTypeOf(bytes);
    if (cover.mediaType.isEmpty()) {
        error = QStringLiteral("Not a JPEG or PNG image");
        return std::nullopt;
    }
    const bool png = cover.mediaType == "image/png";
    cover.extension = png ? "png" : "jpg";
    // The size from the header alone: nothing is decoded for an image that is kept as it is,
    // nor for one too large to decode.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, png ? "png" : "jpeg");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        error = QStringLiteral("A damaged image: its header gives no size");
        return std::nullopt;
    }
    if (std::max(size.width(), size.height()) <= largestCoverSide) {
        buffer.close();
        cover.bytes = std::move(bytes);
        return cover;
    }
    // Decoding holds the image in 32-bit pixels, and the scaled one beside it; a JPEG image is
    // decoded at no more than twice the scaled size on a side (libjpeg scales as it decodes).
    const QSize scaled = size.scaled(largestCoverSide, largestCoverSide, Qt::KeepAspectRatio)
                             .expandedTo(QSize(1, 1));
    const auto pixels = [](QSize s) {
        return std::uint64_t(s.width()) * std::uint64_t(s.height());
    };
    const std::uint64_t decoded = png ? pixels(size) : std::min(pixels(size), 4 * pixels(scaled));
    const std::uint64_t needed = 4 * (decoded + pixels(scaled));
    if (needed > scalingBytes) {
        error = QStringLiteral("An image of %1 × %2 pixels, which would take %3 MiB to scale "
                               "down to %4 pixels on a side: more than the %5 MiB it may")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(megabytes(needed))
                    .arg(largestCoverSide)
                    .arg(megabytes(scalingBytes));
        return std::nullopt;
    }
    if (!scale)
        return cover; // only checked: the bytes are not wanted
    if (!png)
        reader.setScaledSize(scaled);
    reader.setAllocationLimit(int(std::min<std::uint64_t>((scalingBytes >> 20) + 1, 1 << 20)));
    QImage image = reader.read();
    if (image.isNull()) {
        error = QStringLiteral("A damaged image: ") + reader.errorString();
        return std::nullopt;
    }
    if (image.size() != scaled)
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, png ? "png" : "jpeg");
    if (!png)
        writer.setQuality(jpegQuality);
    if (!writer.write(image)) {
        error = QStringLiteral("The image cannot be encoded again: ") + writer.errorString();
        return std::nullopt;
    }
    cover.bytes = std::move(encoded);
    return cover;
}

QImage CoverThumbnail(const CoverImage& cover, QSize size)
{
    QByteArray bytes = cover.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, cover.extension == "png" ? "png" : "jpeg");
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty())
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

std::optional<CoverImage> ReadCoverImage(const QByteArray& path, QString& error, FileOrigin origin,
                                         std::uint64_t scalingBytes, bool scale)
{
    std::optional<QByteArray> bytes = ReadWholeFile(path, mostCoverBytes, error, origin);
    if (!bytes)
        return std::nullopt;
    return CoverOfImage(std::move(*bytes), error, scalingBytes, scale);
}

} // namespace txtmerge
