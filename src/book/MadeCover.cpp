#include "MadeCover.h"

#include "base/Errors.h"
#include "BookXml.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <array>

namespace txtmerge {

namespace {

constexpr int margin = 90;        // from the edge to the frame
constexpr int inset = 150;        // from the edge to the text
constexpr int largestTitle = 160; // pixels
constexpr int smallestTitle = 40;
constexpr int jpegQuality = 88;

// A colour a cover, as pairs of ground and ink, chosen by the title: all quiet, all readable.
struct Palette
{
    QRgb ground, ink, frame;
};
constexpr std::array<Palette, 8> palettes{{
    {0xf4efe6, 0x2b2118, 0x6b4f3a}, // paper
    {0x23384f, 0xf2ede3, 0xc9a86a}, // night blue
    {0x5b2a2a, 0xf6eee2, 0xd8b47a}, // cinnabar
    {0x2f4a3a, 0xf1efe4, 0xc2b280}, // pine
    {0xe9e4d8, 0x1f2a36, 0x8a6d3b}, // rice
    {0x3b3145, 0xf3ece6, 0xb99fc9}, // plum
    {0xdfe7e4, 0x22343a, 0x4f7a74}, // celadon
    {0x1e1e1e, 0xf0e6d2, 0xb08d57}, // ink stone
}};

// The families to draw in, for the language's forms of the Chinese characters: the font the
// package depends on, then the Noto CJK fonts where they are installed.
QStringList familiesFor(const QString& language)
{
    const QString noto = language.startsWith(u"ja")        ? QStringLiteral("JP")
                         : language.startsWith(u"ko")      ? QStringLiteral("KR")
                         : language.startsWith(u"zh-Hant") ? QStringLiteral("TC")
                                                           : QStringLiteral("SC");
    QStringList families{QStringLiteral("Noto Serif CJK ") + noto,
                         QStringLiteral("Noto Sans CJK ") + noto,
                         QStringLiteral("WenQuanYi Micro Hei")};
    // Chinese is drawn in the font the package brings first; Japanese and Korean want their
    // own forms where a font has them.
    if (!language.startsWith(u"ja") && !language.startsWith(u"ko"))
        families.move(2, 0);
    return families;
}

// What XML cannot hold no font draws either: U+FFFD stands in for it, as in the book's pages. A
// line break is a blank.
QString drawable(const QString& text)
{
    QString shown = text;
    shown.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
    return bookxml::fit(shown).simplified();
}

// The largest pixel size, from largestTitle down, at which the text wraps into the box.
QFont fitted(QFont font, const QString& text, const QRect& box, int largest)
{
    for (int size = largest; size >= smallestTitle; size -= 4) {
        font.setPixelSize(size);
        const QRect needed =
            QFontMetrics(font).boundingRect(box, Qt::AlignHCenter | Qt::TextWordWrap, text);
        if (needed.width() <= box.width() && needed.height() <= box.height())
            return font;
    }
    font.setPixelSize(smallestTitle);
    return font;
}

} // namespace

CoverImage MadeCover(const QString& title, const QString& author, const QString& language,
                     const QString& part)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Exception(QStringLiteral("A cover can only be made in a program with a "
                                       "QGuiApplication"));
    const QString shownTitle = drawable(title).isEmpty() ? QStringLiteral("…") : drawable(title);
    const QString shownAuthor = drawable(author);
    const QString shownPart = drawable(part);
    const Palette& colours = palettes[qHash(shownTitle, 0) % palettes.size()];

    // Three bytes a pixel: the image that is encoded is no larger than it must be.
    QImage image(madeCoverWidth, madeCoverHeight, QImage::Format_RGB888);
    image.fill(QColor::fromRgb(colours.ground));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(QPen(QColor::fromRgb(colours.frame), 6));
        painter.drawRect(
            QRect(margin, margin, madeCoverWidth - 2 * margin, madeCoverHeight - 2 * margin));
        painter.setPen(QPen(QColor::fromRgb(colours.frame), 2));
        painter.drawRect(QRect(margin + 18, margin + 18, madeCoverWidth - 2 * margin - 36,
                               madeCoverHeight - 2 * margin - 36));

        QFont font;
        font.setFamilies(familiesFor(language));
        font.setStyleHint(QFont::SansSerif);
        const int width = madeCoverWidth - 2 * inset;
        // The title in the upper part, centred there; the author and the part's label below.
        const QRect titleBox(inset, 330, width, 760);
        QFont titleFont = fitted(font, shownTitle, titleBox, largestTitle);
        titleFont.setBold(true);
        titleFont = fitted(titleFont, shownTitle, titleBox, titleFont.pixelSize());
        painter.setPen(QColor::fromRgb(colours.ink));
        painter.setFont(titleFont);
        painter.drawText(titleBox, Qt::AlignCenter | Qt::TextWordWrap, shownTitle);
        painter.setPen(QPen(QColor::fromRgb(colours.frame), 4));
        painter.drawLine(madeCoverWidth / 2 - 80, 1150, madeCoverWidth / 2 + 80, 1150);
        painter.setPen(QColor::fromRgb(colours.ink));
        if (!shownPart.isEmpty()) {
            const QRect partBox(inset, 1190, width, 150);
            painter.setFont(fitted(font, shownPart, partBox, 80));
            painter.drawText(partBox, Qt::AlignCenter | Qt::TextWordWrap, shownPart);
        }
        if (!shownAuthor.isEmpty()) {
            const QRect authorBox(inset, 1380, width, 200);
            painter.setFont(fitted(font, shownAuthor, authorBox, 64));
            painter.drawText(authorBox, Qt::AlignCenter | Qt::TextWordWrap, shownAuthor);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image))
        throw Exception(QStringLiteral("The cover cannot be encoded as JPEG: ") +
                        writer.errorString());
    return {bytes, "image/jpeg", "jpg"};
}

} // namespace txtmerge
