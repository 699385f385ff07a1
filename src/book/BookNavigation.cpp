/*
 * Writes the contents twice over, as nested XHTML lists with landmarks and as nested NCX points.
 * Both walk the entries once, keeping just the number of open elements and a buffer that goes to
 * the device through bookxml::send along the way. The nesting comes from comparing an entry's
 * level with the one before, and it relies on levels that start at 1 and go down by one step at a
 * time.
 */
#include "BookNavigation.h"

#include "BookFiles.h"
#include "BookXml.h"

#include <algorithm>
#include <cstdint>

namespace txtmerge {

using bookxml::append;

namespace {

// <a href="target">title</a>, of a type among the landmarks when type is given.
void appendLink(PodBuffer<char>& out, QByteArrayView target, const QString& title,
                QByteArrayView type = {})
{
    append(out, "<a ");
    if (!type.isEmpty()) {
        append(out, "epub:type=\"");
        append(out, type);
        append(out, "\" ");
    }
    append(out, "href=\"");
    // Unlike the title, the target goes in as it is, so it must already be fit for an attribute's
    // value.
    append(out, target);
    append(out, "\">");
    bookxml::appendText(out, title);
    append(out, "</a>");
}

// The same for an entry of the contents, whose title is UTF-8 already.
void appendEntryLink(PodBuffer<char>& out, const BookContents::Entry& entry)
{
    append(out, "<a href=\"");
    append(out, entry.target);
    append(out, "\">");
    bookxml::appendText(out, entry.title.constData(), std::size_t(entry.title.size()));
    append(out, "</a>");
}

void appendLandmark(PodBuffer<char>& out, QByteArrayView type, QByteArrayView target,
                    const QString& title)
{
    append(out, "<li>");
    appendLink(out, target, title, type);
    append(out, "</li>\n");
}

} // namespace

QString ContentsHeading(const QString& language)
{
    // The Traditional tags come before the plain zh test, which they would pass as well: zh-HK
    // gives 目錄, zh-Hans 目录, and ko falls through to Contents.
    return language.startsWith(u"zh-Hant") || language.startsWith(u"zh-TW") ||
                   language.startsWith(u"zh-HK") || language.startsWith(u"zh-MO")
               ? QStringLiteral("目錄")
           : language.startsWith(u"zh") ? QStringLiteral("目录")
           : language.startsWith(u"ja") ? QStringLiteral("目次")
                                        : QStringLiteral("Contents");
}

void WriteNavigation(QIODevice& device, BookContents& contents, const QString& title,
                     const QString& language)
{
    const QString heading = ContentsHeading(language);
    PodBuffer<char> out;
    bookxml::appendPageStart(out, bookxml::attribute(language), heading, true,
                             "<link rel=\"stylesheet\" type=\"text/css\" href=\"" +
                                 bookfiles::stylesheet + "\"/>\n");
    append(out, "<body>\n<nav epub:type=\"toc\" id=\"toc\">\n<h1>");
    bookxml::appendText(out, heading);
    append(out, "</h1>\n<ol>\n");
    // Each entry an item, nested in a list inside the item of the entry above its level.
    int depth = 0;     // items open
    bool taken = true; // by the device, so far
    contents.forEach([&](const BookContents::Entry& entry) {
        // After a failed write the remaining entries are still visited, but nothing more is built
        // for them.
        if (!taken)
            return;
        // A deeper entry leaves the item above open and starts a list inside it. The first entry
        // needs none, as the outermost list is already open.
        if (entry.level > depth) {
            if (depth > 0)
                append(out, "\n<ol>\n");
        } else {
            // On the same level or higher, the last item closes first, then a list and the item
            // around it for each level left. For levels 1, 2, 2, 1 the third entry closes one
            // item; the fourth closes one item, then one list with its item.
            append(out, "</li>\n");
            for (; depth > entry.level; --depth)
                append(out, "</ol>\n</li>\n");
        }
        depth = entry.level;
        append(out, "<li>");
        appendEntryLink(out, entry);
        // The last argument is false while more of the document follows, and true for its end.
        taken = bookxml::send(device, out, false);
    });
    // Closes what the last entry left open. From depth 2 this writes an item's and a list's end,
    // then the outer item's end; the outermost list is closed below. Without entries it writes
    // nothing.
    for (; depth > 0; --depth)
        append(out, depth > 1 ? "</li>\n</ol>\n" : "</li>\n");
    append(out, "</ol>\n</nav>\n");
    // Where a reader's "go to" menu leads: the cover, the contents and the start of the text.
    append(out, "<nav epub:type=\"landmarks\" hidden=\"hidden\">\n<ol>\n");
    appendLandmark(out, "cover", bookfiles::coverPage, title);
    // The fragment is the id of the contents' nav element above; the two must stay the same.
    appendLandmark(out, "toc", bookfiles::navigation + "#toc", heading);
    // first() is asked for only when there is an entry; a book without contents has no landmark
    // for its text.
    if (!contents.empty())
        appendLandmark(out, "bodymatter", contents.first().target,
                       QString::fromUtf8(contents.first().title));
    append(out, "</ol>\n</nav>\n</body>\n</html>\n");
    bookxml::send(device, out, true);
}

void WriteNcx(QIODevice& device, BookContents& contents, const QString& title,
              const QString& identifier)
{
    PodBuffer<char> out;
    append(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
                "<head>\n<meta name=\"dtb:uid\" content=\"");
    bookxml::appendAttribute(out, identifier);
    append(out, "\"/>\n<meta name=\"dtb:depth\" content=\"");
    // At least 1, even when the contents are empty.
    append(out, QByteArray::number(std::max(contents.depth(), 1)));
    append(out, "\"/>\n"
                "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
                "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n</head>\n<docTitle><text>");
    bookxml::appendText(out, title);
    append(out, "</text></docTitle>\n<navMap>\n");
    // Numbers the points from 1 in reading order, and makes their ids unique; the n is there
    // because an XML id cannot start with a digit.
    std::uint64_t order = 0;
    int depth = 0; // points open
    bool taken = true;
    contents.forEach([&](const BookContents::Entry& entry) {
        if (!taken)
            return;
        // Points nest directly in one another, so an entry first closes each open point at its own
        // level or deeper. For levels 1, 2, 1 the third entry closes two points. The indent is two
        // spaces for each level below the first.
        for (; depth >= entry.level; --depth)
            append(out, QByteArray(2 * (depth - 1), ' ') + "</navPoint>\n");
        depth = entry.level;
        const QByteArray number = QByteArray::number(++order);
        append(out, QByteArray(2 * (depth - 1), ' ') + "<navPoint id=\"n");
        append(out, number);
        append(out, "\" playOrder=\"");
        append(out, number);
        append(out, "\"><navLabel><text>");
        bookxml::appendText(out, entry.title.constData(), std::size_t(entry.title.size()));
        append(out, "</text></navLabel><content src=\"");
        append(out, entry.target);
        append(out, "\"/>\n");
        taken = bookxml::send(device, out, false);
    });
    // Closes the points still open, innermost first, each with the indent of its start.
    for (; depth > 0; --depth)
        append(out, QByteArray(2 * (depth - 1), ' ') + "</navPoint>\n");
    append(out, "</navMap>\n</ncx>\n");
    bookxml::send(device, out, true);
}

} // namespace txtmerge
