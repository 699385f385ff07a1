/*
 * Builds the cover's XHTML in one buffer, front to back: the page start with its inline style,
 * then a body holding a single image, whose name and alternative text go in as attribute values.
 */
#include "BookCoverPage.h"

#include "BookXml.h"

namespace txtmerge {

QByteArray CoverPage(const QString& title, const QString& language, const QByteArray& image)
{
    using bookxml::append;
    PodBuffer<char> out;
    bookxml::appendPageStart(out, bookxml::attribute(language), title, true,
                             "<style>html, body { margin: 0; padding: 0; height: 100%; "
                             "text-align: center; } img { max-width: 100%; max-height: 100%; }"
                             "</style>\n");
    append(out, "<body epub:type=\"cover\">\n<img src=\"");
    // appendAttribute is given a QString, so the UTF-8 name is converted first.
    bookxml::appendAttribute(out, QString::fromUtf8(image));
    append(out, "\" alt=\"");
    bookxml::appendAttribute(out, title);
    append(out, "\"/>\n</body>\n</html>\n");
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace txtmerge
