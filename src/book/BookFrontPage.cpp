/*
 * Writes the front page into one buffer, in the order it is read; the heading serves as the page's
 * title too.
 */
#include "BookFrontPage.h"

#include "BookXml.h"

namespace txtmerge {

QByteArray FrontPage(const BookFrontMatter& front, const QString& language,
                     const QByteArray& stylesheet)
{
    using bookxml::append;
    PodBuffer<char> out;
    bookxml::appendPageStart(out, bookxml::attribute(language), front.heading, true,
                             "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + stylesheet +
                                 "\"/>\n");
    append(out, "<body epub:type=\"frontmatter\">\n<section epub:type=\"preamble\">\n");
    // The class lets a stylesheet tell these lines from the blurb's paragraphs. Without lead lines
    // the page opens with the heading.
    for (const QString& line : front.lead) {
        append(out, "<p class=\"lead\">");
        bookxml::appendText(out, line);
        append(out, "</p>\n");
    }
    append(out, "<h1>");
    bookxml::appendText(out, front.heading);
    append(out, "</h1>\n");
    // With no blurb the section ends after the heading.
    for (const QString& line : front.blurb) {
        append(out, "<p>");
        bookxml::appendText(out, line);
        append(out, "</p>\n");
    }
    append(out, "</section>\n</body>\n</html>\n");
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace txtmerge
