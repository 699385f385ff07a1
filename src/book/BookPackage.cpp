/*
 * Writes the package document straight to the device: the metadata, the manifest's items, then the
 * spine in reading order. The manifest must be complete before the call, since the metadata and
 * the spine look up the cover image and the NCX in it, by property and by media type, instead of
 * relying on fixed ids. Each id in the spine must be that of an item in the manifest.
 */
#include "BookPackage.h"

#include "BookXml.h"

#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>

namespace txtmerge {

namespace {

// The id of the first item that has the property, or is of the media type; empty when none is.
QString idOf(const BookManifest& manifest,
             const std::function<bool(const BookManifest::Item&)>& wanted)
{
    const auto item = std::find_if(manifest.items.begin(), manifest.items.end(), wanted);
    return item == manifest.items.end() ? QString() : QString::fromUtf8(item->id);
}

QString idWithProperty(const BookManifest& manifest, const QByteArray& property)
{
    return idOf(manifest, [&](const BookManifest::Item& item) {
        // The properties are a list parted by spaces, compared word by word: "cover-image" is
        // found in "svg cover-image", but not in "cover-image-x".
        return item.properties.split(' ').contains(property);
    });
}

QString idOfType(const BookManifest& manifest, const QByteArray& mediaType)
{
    return idOf(manifest,
                [&](const BookManifest::Item& item) { return item.mediaType == mediaType; });
}

void writeMetadata(QXmlStreamWriter& xml, const BookDetails& details, const QString& language,
                   const QString& identifier, const BookManifest& manifest)
{
    xml.writeStartElement(QStringLiteral("metadata"));
    // The namespace is declared by hand, as a plain attribute, and the dc: names below are written
    // with their prefix. It has to be on this element for those prefixes to mean anything.
    xml.writeAttribute(QStringLiteral("xmlns:dc"),
                       QStringLiteral("http://purl.org/dc/elements/1.1/"));
    xml.writeStartElement(QStringLiteral("dc:identifier"));
    // The package element's unique-identifier refers to this id, so the two must change together.
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("book-id"));
    xml.writeCharacters(identifier);
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("dc:title"), bookxml::fit(details.title));
    xml.writeTextElement(QStringLiteral("dc:language"), bookxml::fit(language));
    if (!details.author.isEmpty())
        xml.writeTextElement(QStringLiteral("dc:creator"), bookxml::fit(details.author));
    if (!details.description.isEmpty()) {
        // Its paragraphs keep their line breaks, which XML holds.
        QStringList paragraphs = details.description.split(u'\n');
        for (QString& paragraph : paragraphs)
            paragraph = bookxml::fit(paragraph);
        xml.writeTextElement(QStringLiteral("dc:description"), paragraphs.join(u'\n'));
    }
    for (const QString& subject : details.subjects)
        xml.writeTextElement(QStringLiteral("dc:subject"), bookxml::fit(subject));
    // Without a series none of its entries is written, and seriesIndex is not looked at.
    if (!details.series.isEmpty()) {
        // EPUB 3's collection, and calibre's own, which calibre and the readers it feeds read.
        const QString index = QString::number(details.seriesIndex);
        xml.writeStartElement(QStringLiteral("meta"));
        xml.writeAttribute(QStringLiteral("property"), QStringLiteral("belongs-to-collection"));
        // The two entries that follow refine this one through "#series", so the id and their
        // reference must match.
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("series"));
        xml.writeCharacters(bookxml::fit(details.series));
        xml.writeEndElement();
        // For the third book of a series these say that the collection is a series and that the
        // book's position in it is 3; the same number goes into calibre's entry below.
        for (const auto& [property, value] :
             {std::pair{QStringLiteral("collection-type"), QStringLiteral("series")},
              std::pair{QStringLiteral("group-position"), index}}) {
            xml.writeStartElement(QStringLiteral("meta"));
            xml.writeAttribute(QStringLiteral("refines"), QStringLiteral("#series"));
            xml.writeAttribute(QStringLiteral("property"), property);
            xml.writeCharacters(value);
            xml.writeEndElement();
        }
        // This older form holds its value in attributes and has no text. Attributes go to the
        // element written last, so they must follow it at once.
        xml.writeEmptyElement(QStringLiteral("meta"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("calibre:series"));
        xml.writeAttribute(QStringLiteral("content"), bookxml::fit(details.series));
        xml.writeEmptyElement(QStringLiteral("meta"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("calibre:series_index"));
        xml.writeAttribute(QStringLiteral("content"), index);
    }
    // Readers of the older format find the cover by this.
    const QString cover = idWithProperty(manifest, QByteArrayLiteral("cover-image"));
    // The content is the id of the image's item, not its file name. A manifest without a cover
    // image gets no such entry.
    if (!cover.isEmpty()) {
        xml.writeEmptyElement(QStringLiteral("meta"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("cover"));
        xml.writeAttribute(QStringLiteral("content"), cover);
    }
    xml.writeStartElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("property"), QStringLiteral("dcterms:modified"));
    // In UTC, to the second, and ending in Z: 10:00:00 at two hours ahead of UTC comes out as
    // 08:00:00Z. The date must be valid, as Qt turns an invalid one into empty text.
    xml.writeCharacters(details.modified.toUTC().toString(Qt::ISODate));
    xml.writeEndElement();
    xml.writeEndElement(); // metadata
}

} // namespace

void WritePackage(QIODevice& device, const BookDetails& details, const QString& language,
                  const QString& identifier, const BookManifest& manifest)
{
    QXmlStreamWriter xml(&device);
    // An element a line, as in the other documents.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(0);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("package"));
    // The default namespace, which the elements without a prefix fall under.
    xml.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.idpf.org/2007/opf"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("3.0"));
    xml.writeAttribute(QStringLiteral("unique-identifier"), QStringLiteral("book-id"));
    xml.writeAttribute(QStringLiteral("xml:lang"), bookxml::fit(language));
    writeMetadata(xml, details, language, identifier, manifest);
    xml.writeStartElement(QStringLiteral("manifest"));
    for (const BookManifest::Item& item : manifest.items) {
        // The writer remembers a failed write, so a long manifest stops here at the next item. The
        // document then stays cut short, and nothing is thrown.
        if (xml.hasError())
            return; // the device takes no more
        // An empty element needs no writeEndElement(); the next element or end tag completes it.
        xml.writeEmptyElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("id"), QString::fromUtf8(item.id));
        xml.writeAttribute(QStringLiteral("href"), QString::fromUtf8(item.href));
        xml.writeAttribute(QStringLiteral("media-type"), QString::fromUtf8(item.mediaType));
        // The attribute is left out rather than written empty.
        if (!item.properties.isEmpty())
            xml.writeAttribute(QStringLiteral("properties"), QString::fromUtf8(item.properties));
    }
    xml.writeEndElement(); // manifest
    xml.writeStartElement(QStringLiteral("spine"));
    // The spine names the NCX by its id, for readers of the older format. This and the page
    // direction are attributes of the spine, so they must be written before its first itemref.
    const QString ncx = idOfType(manifest, QByteArrayLiteral("application/x-dtbncx+xml"));
    if (!ncx.isEmpty())
        xml.writeAttribute(QStringLiteral("toc"), ncx);
    // Vertical text turns its pages from right to left; otherwise the direction is left for the
    // reader to choose.
    if (details.vertical)
        xml.writeAttribute(QStringLiteral("page-progression-direction"), QStringLiteral("rtl"));
    for (const BookManifest::Reading& reading : manifest.spine) {
        if (xml.hasError())
            return;
        xml.writeEmptyElement(QStringLiteral("itemref"));
        xml.writeAttribute(QStringLiteral("idref"), QString::fromUtf8(reading.id));
        // EPUB takes an itemref as linear unless told otherwise, so only the exception is written.
        if (!reading.linear)
            xml.writeAttribute(QStringLiteral("linear"), QStringLiteral("no"));
    }
    // Closes the spine and the package, both still open here.
    xml.writeEndDocument();
}

} // namespace txtmerge
