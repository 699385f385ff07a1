#include "BookCover.h"

#include "base/Errors.h"

#include <QStringList>

namespace txtmerge {

namespace {

// A cover larger than this is no cover but a mistake: it is refused rather than held.
constexpr std::uint64_t mostCoverBytes = std::uint64_t(32) << 20;

QByteArray svgText(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The title cut into lines that fit the page in large type: a Chinese, Japanese or Korean
// character takes about twice the room of a Latin letter.
QStringList linesOf(const QString& text, int room)
{
    QStringList lines;
    QString line;
    int used = 0;
    for (const QChar c : text) {
        const int width = c.unicode() >= 0x2E80 ? 2 : 1;
        if (used + width > room && !line.isEmpty()) {
            lines << line.trimmed();
            line.clear();
            used = 0;
        }
        line += c;
        used += width;
    }
    if (!line.trimmed().isEmpty())
        lines << line.trimmed();
    return lines.mid(0, 6);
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

std::optional<CoverImage> ReadCoverImage(const QByteArray& path, QString& error, FileOrigin origin)
{
    std::optional<QByteArray> bytes = ReadWholeFile(path, mostCoverBytes, error, origin);
    if (!bytes)
        return std::nullopt;
    CoverImage cover;
    cover.bytes = std::move(*bytes);
    cover.mediaType = CoverMediaTypeOf(cover.bytes);
    if (cover.mediaType.isEmpty()) {
        error = QStringLiteral("Not a JPEG or PNG image");
        return std::nullopt;
    }
    cover.extension = cover.mediaType == "image/png" ? "png" : "jpg";
    return cover;
}

CoverImage MadeCover(const QString& title, const QString& author)
{
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                     "width=\"600\" height=\"900\" viewBox=\"0 0 600 900\">\n"
                     "<rect width=\"600\" height=\"900\" fill=\"#f4efe6\"/>\n"
                     "<rect x=\"30\" y=\"30\" width=\"540\" height=\"840\" fill=\"none\" "
                     "stroke=\"#6b4f3a\" stroke-width=\"4\"/>\n";
    const QStringList lines = linesOf(title, 16);
    int y = 420 - (int(lines.size()) - 1) * 40;
    for (const QString& line : lines) {
        svg += "<text x=\"300\" y=\"" + QByteArray::number(y) +
               "\" font-size=\"64\" font-weight=\"bold\" text-anchor=\"middle\" "
               "fill=\"#2b2118\">" + svgText(line) + "</text>\n";
        y += 80;
    }
    if (!author.isEmpty())
        svg += "<text x=\"300\" y=\"" + QByteArray::number(y + 60) +
               "\" font-size=\"36\" text-anchor=\"middle\" fill=\"#4a3a2c\">" + svgText(author) +
               "</text>\n";
    svg += "</svg>\n";
    return {svg, "image/svg+xml", "svg"};
}

} // namespace txtmerge
