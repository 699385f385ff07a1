#include "BookWriter.h"

#include "base/AsciiRuns.h"
#include "text/BlankBytes.h"

#include <QUuid>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace txtmerge {

namespace {

// Readers load one file at a time: a chapter goes on in a new one past this many bytes.
constexpr std::uint64_t fileBytes = std::uint64_t(256) << 10;
// A chapter begins in the file before it while that file holds less than this: each file is
// compressed on its own, and short chapters (a few KiB each, as downloaded novels come) cost a
// fifth more bytes a file apiece than a file of several of them.
constexpr std::uint64_t sharedBelow = std::uint64_t(128) << 10;
// A paragraph this large could take its part past 4 GiB.
constexpr std::size_t hugeParagraph = std::size_t(std::min<std::uint64_t>(
    (std::uint64_t(4) << 30) - (std::uint64_t(1) << 20), std::numeric_limits<std::size_t>::max()));
// The XHTML is handed to the archive in blocks of about this size.
constexpr std::size_t blockBytes = std::size_t(64) << 10;

const QByteArray packageFolder = QByteArrayLiteral("EPUB/");

void append(PodBuffer<char>& out, std::string_view text) { out.append(text.data(), text.size()); }

void appendBytes(PodBuffer<char>& out, const QByteArray& bytes)
{
    out.append(bytes.constData(), std::size_t(bytes.size()));
}

// Whether a stored character at bytes[i] can stand in XML 1.0: not a control character other
// than tab, not a lone surrogate (ED A0..BF in the stored form), not U+FFFE or U+FFFF.
std::size_t unfitLength(const unsigned char* bytes, std::size_t i, std::size_t size)
{
    const unsigned char c = bytes[i];
    if (c < 0x20)
        return c == '\t' ? 0 : 1;
    if (c == 0xED && size - i >= 3 && bytes[i + 1] >= 0xA0)
        return 3;
    if (c == 0xEF && size - i >= 3 && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE)
        return 3;
    return 0;
}

// How many bytes from the start can stand in XML text as they are. The vector scan stops at
// every EF and ED lead byte; most of those start characters that need nothing (full-width
// punctuation is EF BC xx, Hangul from U+D000 is ED 80..9F xx), so only EF BF (U+FFFE, U+FFFF
// and U+FFFD's neighbours) and ED A0..BF (a lone surrogate as stored) end the run.
std::size_t plainXmlText(const unsigned char* bytes, std::size_t size)
{
    std::size_t i = 0;
    for (;;) {
        i += asciiruns::xmlTextPrefix(bytes + i, size - i);
        if (i + 1 >= size)
            return i;
        const unsigned char lead = bytes[i], next = bytes[i + 1];
        if (!((lead == 0xEF && next != 0xBF) || (lead == 0xED && next < 0xA0)))
            return i;
        i += 2;
    }
}

// Appends stored UTF-8 as XML text: markup characters escaped, what XML cannot hold as U+FFFD.
void appendEscaped(PodBuffer<char>& out, const char* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t plain = 0;  // start of the run not yet copied
    for (std::size_t i = 0; i < size;) {
        i += plainXmlText(bytes + i, size - i);
        if (i == size)
            break;
        const unsigned char c = bytes[i];
        std::string_view replacement;
        std::size_t length = 1;
        if (c == '&')
            replacement = "&amp;";
        else if (c == '<')
            replacement = "&lt;";
        else if (c == '>')
            replacement = "&gt;";
        else if ((length = unfitLength(bytes, i, size)))
            replacement = "\xEF\xBF\xBD";
        if (replacement.empty()) {
            ++i;
            continue;
        }
        out.append(data + plain, i - plain);
        append(out, replacement);
        i += length;
        plain = i;
    }
    out.append(data + plain, size - plain);
}

QByteArray escaped(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    PodBuffer<char> out;
    appendEscaped(out, utf8.constData(), std::size_t(utf8.size()));
    return QByteArray(out.data(), qsizetype(out.size()));
}

// The same for an attribute's value in double quotes.
QByteArray escapedAttribute(const QString& text)
{
    return escaped(text).replace('"', "&quot;");
}

// The stored bytes without the blanks at either end.
void trimBlanks(const char*& data, std::size_t& size)
{
    const std::size_t leading = blankbytes::leading(data, size);
    data += leading;
    size -= leading;
    size -= blankbytes::trailing(data, size);
}

QByteArray chapterFile(std::uint64_t chapter, int part)
{
    QByteArray name = "text/c" + QByteArray::number(qulonglong(chapter)).rightJustified(4, '0');
    if (part > 1)
        name += '-' + QByteArray::number(part);
    return name + ".xhtml";
}

// The manifest id of a chapter file: its name without folder and extension.
QByteArray idOf(const QString& file)
{
    return file.section(u'/', -1).section(u'.', 0, 0).toUtf8();
}

} // namespace

BookWriter::BookWriter(ZipWriter& zip, BookDetails details)
    : m_zip(zip), m_details(std::move(details)),
      m_identifier(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_language(m_details.fallbackLanguage)
{
    // The mimetype comes first and stored, so that a reader knows the book by its first bytes.
    m_zip.beginEntry("mimetype", ZipWriter::Method::Stored, m_details.modified);
    m_zip.write("application/epub+zip", 20);
    m_zip.endEntry();
    addEntry("META-INF/container.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
             "  <rootfiles>\n"
             "    <rootfile full-path=\"EPUB/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
             "  </rootfiles>\n"
             "</container>\n");
}

void BookWriter::addEntry(const QByteArray& name, const QByteArray& content)
{
    m_zip.beginEntry(name, ZipWriter::Method::Deflated, m_details.modified);
    m_zip.write(content.constData(), std::size_t(content.size()));
    m_zip.endEntry();
}

void BookWriter::beginChapter(const QString& title)
{
    // A title must say something: an empty one would leave an empty entry in the contents.
    m_chapterTitle = title.isEmpty() ? QStringLiteral("…") : title;
    ++m_chapters;
    m_part = 1;
    if (m_fileOpen && m_fileBytes < sharedBelow) {
        // Goes on in the open file, from a new page.
        addHeading(true, m_chapterTitle, "c" + QByteArray::number(qulonglong(m_chapters)));
        return;
    }
    closeFile();
    openFile(true);
}

void BookWriter::openFile(bool withTitle)
{
    const QByteArray file = chapterFile(m_chapters, m_part);
    if (withTitle)
        m_contents.add(true, m_chapterTitle, file);
    m_files << QString::fromLatin1(file);
    m_fileName = packageFolder + file;
    m_entryBegun = false;  // begun with its first block, once it is known whether it is huge
    m_fileOpen = true;
    m_partFull = false;
    m_fileBytes = 0;
    const QByteArray title = escaped(m_chapterTitle);
    append(m_out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                  "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"");
    // Until the first file's first block goes out the language is not known: a mark holds its
    // place in the block, and beginEntry() writes it in.
    const QByteArray language = m_language.attribute();
    appendBytes(m_out, language + "\" xml:lang=\"" + language + "\">\n");
    append(m_out, "<head>\n<meta charset=\"UTF-8\"/>\n<title>");
    appendBytes(m_out, title);
    append(m_out, "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"../style.css\"/>\n"
                  "</head>\n<body>\n");
    if (withTitle) {
        append(m_out, "<h1>");
        appendBytes(m_out, title);
        append(m_out, "</h1>\n");
    }
}

void BookWriter::beginEntry(bool huge)
{
    if (m_entryBegun)
        return;
    if (!m_language.decided()) {
        // Told by the text so far: at least a block of it, or the whole of a short first part.
        m_language.decide();
        m_zip.setDeflateLevel(DeflateLevelFor(m_language.language()));
        m_language.fillIn(m_out);
    }
    // Only an entry that may pass 4 GiB gets zip64 fields, which some readers do not take.
    m_zip.beginEntry(m_fileName, ZipWriter::Method::Deflated, m_details.modified, huge);
    m_entryBegun = true;
}

// A part past its size goes on in a new file, made only when more of its chapter comes, so that
// no part is left empty.
void BookWriter::continueChapter()
{
    if (!m_partFull)
        return;
    closeFile();
    ++m_part;
    openFile(false);
}

void BookWriter::closeFile()
{
    if (!m_fileOpen)
        return;
    append(m_out, "</body>\n</html>\n");
    beginEntry(false);
    m_zip.write(m_out.data(), m_out.size());
    m_out.clear();
    m_zip.endEntry();
    m_fileOpen = false;
}

void BookWriter::flush()
{
    if (m_out.size() >= blockBytes) {
        beginEntry(false);
        m_zip.write(m_out.data(), m_out.size());
        m_out.clear();
    }
}

void BookWriter::addSection(const QString& title)
{
    if (m_chapters == 0)
        beginChapter(m_details.title);
    continueChapter();
    addHeading(false, title, "s" + QByteArray::number(++m_anchors));
}

// A heading in the open file at an anchor that the contents lead to: a chapter's from a new
// page, or a section's.
void BookWriter::addHeading(bool chapter, const QString& title, const QByteArray& anchor)
{
    m_contents.add(chapter, title, m_files.last().toLatin1() + '#' + anchor);
    const std::size_t before = m_out.size();
    appendBytes(m_out, chapter ? "<h1 id=\"" + anchor + "\" class=\"next\">"
                               : "<h2 id=\"" + anchor + "\">");
    appendBytes(m_out, escaped(title));
    append(m_out, chapter ? "</h1>\n" : "</h2>\n");
    m_fileBytes += m_out.size() - before;
    m_partFull = m_fileBytes >= fileBytes;
    flush();
}

void BookWriter::addParagraph(const char* stored, std::size_t size)
{
    trimBlanks(stored, size);
    if (size == 0)
        return;
    if (m_chapters == 0)
        beginChapter(m_details.title);
    continueChapter();
    // A paragraph near 4 GiB takes a part of its own whose entry has zip64 fields.
    if (size >= hugeParagraph) {
        if (m_entryBegun) {
            m_partFull = true;
            continueChapter();
        }
        beginEntry(true);
    }
    m_language.sample(stored, size);
    const std::size_t before = m_out.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(stored);
    if (plainXmlText(bytes, size) == size) {
        // Most paragraphs need no escaping: one copy into the block.
        char* at = m_out.appendSpace(size + 8);
        std::memcpy(at, "<p>", 3);
        std::memcpy(at + 3, stored, size);
        std::memcpy(at + 3 + size, "</p>\n", 5);
        m_out.commit(size + 8);
    } else {
        append(m_out, "<p>");
        appendEscaped(m_out, stored, size);
        append(m_out, "</p>\n");
    }
    m_fileBytes += m_out.size() - before;
    m_partFull = m_fileBytes >= fileBytes;
    flush();
}

void BookWriter::finish()
{
    closeFile();
    if (m_chapters == 0) {
        beginChapter(m_details.title);
        closeFile();
    }
    addCover();
    addEntry(packageFolder + "style.css", stylesheet());
    addNavigation();
    addNcx();
    addEntry(packageFolder + "content.opf", package());
    m_zip.finish();
}

// The cover image and a page that shows it, first in the reading order. An image is stored as
// it is: JPEG and PNG are compressed already.
void BookWriter::addCover()
{
    m_cover = m_details.cover ? *m_details.cover : MadeCover(m_details.title, m_details.author);
    m_zip.beginEntry(packageFolder + "images/cover." + m_cover.extension,
                     m_cover.extension == "svg" ? ZipWriter::Method::Deflated
                                                : ZipWriter::Method::Stored,
                     m_details.modified);
    m_zip.write(m_cover.bytes.constData(), std::size_t(m_cover.bytes.size()));
    m_zip.endEntry();
    const QByteArray language = escapedAttribute(m_language.language());
    addEntry(packageFolder + "cover.xhtml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
             "xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"" + language +
                 "\" xml:lang=\"" + language + "\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
                 escaped(m_details.title) +
                 "</title>\n<style>html, body { margin: 0; padding: 0; height: 100%; "
                 "text-align: center; } img { max-width: 100%; max-height: 100%; }</style>\n"
                 "</head>\n<body epub:type=\"cover\">\n<img src=\"images/cover." +
                 m_cover.extension + "\" alt=\"" + escapedAttribute(m_details.title) +
                 "\"/>\n</body>\n</html>\n");
}

QByteArray BookWriter::stylesheet() const
{
    QByteArray css = "body { margin: 0 5%; line-height: 1.6; }\n"
                     "h1 { font-size: 1.4em; text-align: center; margin: 2em 0 1.5em; }\n"
                     // A chapter that shares a file begins a page: readers that lay a file
                     // out in columns (WebKit's) break at a column, the others at a page.
                     "h1.next { page-break-before: always; break-before: column; }\n"
                     "h1, h2 { page-break-after: avoid; break-after: avoid; }\n"
                     "h2 { font-size: 1.15em; text-align: center; margin: 1.5em 0 1em; }\n"
                     "nav ol { list-style: none; padding-left: 1em; }\n";
    // Chinese and Japanese indent the first line of a paragraph by two characters, and leave no
    // space between paragraphs.
    const QString language = m_language.language();
    if (language.startsWith(u"zh") || language.startsWith(u"ja"))
        css += "p { text-indent: 2em; margin: 0; }\n";
    else
        css += "p { margin: 0 0 0.6em; }\n";
    if (m_details.vertical)
        css += "html { writing-mode: vertical-rl; -epub-writing-mode: vertical-rl; "
               "-webkit-writing-mode: vertical-rl; }\n";
    return css;
}

QString BookWriter::contentsHeading() const
{
    const QString language = m_language.language();
    return language.startsWith(u"zh-Hant") || language.startsWith(u"zh-TW") ||
                   language.startsWith(u"zh-HK") || language.startsWith(u"zh-MO")
               ? QStringLiteral("目錄")
           : language.startsWith(u"zh") ? QStringLiteral("目录")
           : language.startsWith(u"ja") ? QStringLiteral("目次")
                                        : QStringLiteral("Contents");
}

// Hands the list built so far to the archive once it fills a block, and the rest at the end.
void BookWriter::writeOut(PodBuffer<char>& out, bool last)
{
    if (last || out.size() >= blockBytes) {
        m_zip.write(out.data(), out.size());
        out.clear();
    }
}

// The navigation document: the contents, chapters with their sections under them, written as
// the entries are read back.
void BookWriter::addNavigation()
{
    const QByteArray language = escapedAttribute(m_language.language());
    const QByteArray heading = escaped(contentsHeading());
    m_zip.beginEntry(packageFolder + "nav.xhtml", ZipWriter::Method::Deflated,
                     m_details.modified);
    PodBuffer<char> out;
    appendBytes(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                     "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                     "xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"" +
                     language + "\" xml:lang=\"" + language +
                     "\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" + heading +
                     "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n"
                     "</head>\n<body>\n<nav epub:type=\"toc\" id=\"toc\">\n<h1>" + heading +
                     "</h1>\n<ol>\n");
    bool open = false;      // a chapter's item
    bool sections = false;  // and its list of sections
    m_contents.forEach([&](const BookContents::Entry& entry) {
        if (entry.chapter) {
            if (sections)
                append(out, "</ol>\n");
            if (open)
                append(out, "</li>\n");
            append(out, "<li><a href=\"");
            appendBytes(out, entry.target);
            append(out, "\">");
            appendBytes(out, escaped(QString::fromUtf8(entry.title)));
            append(out, "</a>");
            open = true;
            sections = false;
        } else {
            if (!sections)
                append(out, "\n<ol>\n");
            sections = true;
            append(out, "<li><a href=\"");
            appendBytes(out, entry.target);
            append(out, "\">");
            appendBytes(out, escaped(QString::fromUtf8(entry.title)));
            append(out, "</a></li>\n");
        }
        writeOut(out, false);
    });
    if (sections)
        append(out, "</ol>\n");
    if (open)
        append(out, "</li>\n");
    append(out, "</ol>\n</nav>\n");
    // Where a reader's "go to" menu leads: the contents and the start of the text.
    appendBytes(out, "<nav epub:type=\"landmarks\" hidden=\"hidden\">\n<ol>\n"
                     "<li><a epub:type=\"cover\" href=\"cover.xhtml\">" +
                     escaped(m_details.title) + "</a></li>\n"
                     "<li><a epub:type=\"toc\" href=\"nav.xhtml#toc\">" + heading +
                     "</a></li>\n");
    if (!m_contents.empty())
        appendBytes(out, "<li><a epub:type=\"bodymatter\" href=\"" + m_contents.first().target +
                         "\">" + escaped(QString::fromUtf8(m_contents.first().title)) +
                         "</a></li>\n");
    append(out, "</ol>\n</nav>\n</body>\n</html>\n");
    writeOut(out, true);
    m_zip.endEntry();
}

// The NCX, for readers of the older format: the same contents as nested navigation points.
void BookWriter::addNcx()
{
    m_zip.beginEntry(packageFolder + "toc.ncx", ZipWriter::Method::Deflated, m_details.modified);
    PodBuffer<char> out;
    appendBytes(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
                     "<head>\n<meta name=\"dtb:uid\" content=\"urn:uuid:" +
                     m_identifier.toLatin1() + "\"/>\n<meta name=\"dtb:depth\" content=\"2\"/>\n"
                     "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
                     "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n</head>\n"
                     "<docTitle><text>" + escaped(m_details.title) +
                     "</text></docTitle>\n<navMap>\n");
    std::uint64_t order = 0;
    bool open = false;  // a chapter's point
    m_contents.forEach([&](const BookContents::Entry& entry) {
        if (entry.chapter && open)
            append(out, "</navPoint>\n");
        const QByteArray number = QByteArray::number(++order);
        append(out, entry.chapter ? "<navPoint id=\"n" : "  <navPoint id=\"n");
        appendBytes(out, number + "\" playOrder=\"" + number + "\"><navLabel><text>" +
                             escaped(QString::fromUtf8(entry.title)) +
                             "</text></navLabel><content src=\"" + entry.target + "\"/>");
        append(out, entry.chapter ? "\n" : "</navPoint>\n");
        open = open || entry.chapter;
        writeOut(out, false);
    });
    if (open)
        append(out, "</navPoint>\n");
    append(out, "</navMap>\n</ncx>\n");
    writeOut(out, true);
    m_zip.endEntry();
}

QByteArray BookWriter::package() const
{
    const QByteArray language = escapedAttribute(m_language.language());
    QByteArray opf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                     "unique-identifier=\"book-id\" xml:lang=\"" + language + "\">\n"
                     "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                     "<dc:identifier id=\"book-id\">urn:uuid:" + m_identifier.toLatin1() +
                     "</dc:identifier>\n<dc:title>" + escaped(m_details.title) + "</dc:title>\n"
                     "<dc:language>" + language + "</dc:language>\n";
    if (!m_details.author.isEmpty())
        opf += "<dc:creator>" + escaped(m_details.author) + "</dc:creator>\n";
    // Readers of the older format find the cover by this.
    opf += "<meta name=\"cover\" content=\"cover-image\"/>\n";
    opf += "<meta property=\"dcterms:modified\">" +
           m_details.modified.toUTC().toString(Qt::ISODate).toLatin1() + "</meta>\n</metadata>\n"
           "<manifest>\n"
           "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
           "properties=\"nav\"/>\n"
           "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
           "<item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>\n"
           "<item id=\"cover-image\" href=\"images/cover." + m_cover.extension +
           "\" media-type=\"" + m_cover.mediaType + "\" properties=\"cover-image\"/>\n"
           "<item id=\"cover\" href=\"cover.xhtml\" media-type=\"application/xhtml+xml\"/>\n";
    for (const QString& file : m_files)
        opf += "<item id=\"" + idOf(file) + "\" href=\"" + file.toLatin1() +
               "\" media-type=\"application/xhtml+xml\"/>\n";
    opf += m_details.vertical ? "</manifest>\n<spine toc=\"ncx\" page-progression-direction=\"rtl\">\n"
                              : "</manifest>\n<spine toc=\"ncx\">\n";
    opf += "<itemref idref=\"cover\"/>\n";
    for (const QString& file : m_files)
        opf += "<itemref idref=\"" + idOf(file) + "\"/>\n";
    // The contents, where the landmarks lead, outside the reading order.
    opf += "<itemref idref=\"nav\" linear=\"no\"/>\n";
    return opf + "</spine>\n</package>\n";
}

} // namespace txtmerge
