#include "BookWriter.h"

#include "BookCoverPage.h"
#include "BookFiles.h"
#include "BookFrontPage.h"
#include "BookNavigation.h"
#include "BookStylesheet.h"
#include "BookXml.h"
#include "MadeCover.h"
#include "ZipEntryDevice.h"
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

using bookfiles::packageFolder;
const QByteArray xhtmlType = QByteArrayLiteral("application/xhtml+xml");

using bookxml::append;

QByteArray chapterFile(std::uint64_t chapter, int part)
{
    QByteArray name = "text/c" + QByteArray::number(qulonglong(chapter)).rightJustified(4, '0');
    if (part > 1)
        name += '-' + QByteArray::number(part);
    return name + ".xhtml";
}

} // namespace

BookWriter::BookWriter(ZipWriter& zip, BookDetails details)
    : m_zip(zip), m_details(std::move(details)),
      m_identifier(QStringLiteral("urn:uuid:") +
                   QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_language(m_details.fallbackLanguage)
{
    if (m_details.font)
        m_characters.emplace();
    // The mimetype comes first and stored, so that a reader knows the book by its first bytes.
    m_zip.beginEntry("mimetype", ZipWriter::Method::Stored, m_details.modified);
    m_zip.write("application/epub+zip", 20);
    m_zip.endEntry();
    addEntry("META-INF/container.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<container version=\"1.0\" "
             "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
             "  <rootfiles>\n"
             "    <rootfile full-path=\"" +
                 packageFolder + bookfiles::package +
                 "\" media-type=\"application/oebps-package+xml\"/>\n"
                 "  </rootfiles>\n"
                 "</container>\n");
}

void BookWriter::addEntry(const QByteArray& name, const QByteArray& content)
{
    m_zip.beginEntry(name, ZipWriter::Method::Deflated, m_details.modified);
    m_zip.write(content.constData(), std::size_t(content.size()));
    m_zip.endEntry();
}

void BookWriter::beginChapter(const QString& title, int level)
{
    m_chapterLevel = level;
    m_breakPending = false;
    m_paragraphSinceHeading = false;
    // A title must say something: an empty one would leave an empty entry in the contents. What
    // XML cannot hold is U+FFFD in the contents as in the text.
    m_chapterTitle = title.isEmpty() ? QStringLiteral("…") : bookxml::fit(title);
    ++m_chapters;
    m_part = 1;
    if (m_fileOpen && m_fileBytes < sharedBelow) {
        // Goes on in the open file, from a new page.
        addHeading(true, level, m_chapterTitle, "c" + QByteArray::number(qulonglong(m_chapters)));
        return;
    }
    closeFile();
    openFile(true);
}

void BookWriter::openFile(bool withTitle)
{
    m_file = chapterFile(m_chapters, m_part);
    if (withTitle)
        m_contents.add(true, m_chapterLevel, m_chapterTitle, m_file);
    // The manifest id of a chapter file: its name without folder and extension.
    const QByteArray id = m_file.mid(m_file.lastIndexOf('/') + 1).chopped(6);
    m_chapterFiles.push_back({id, m_file, xhtmlType, {}});
    m_entryBegun = false;  // begun with its first block, once it is known whether it is huge
    m_fileOpen = true;
    m_partFull = false;
    m_fileBytes = 0;
    // Until the first file's first block goes out the language is not known: a mark holds its
    // place in the block, and beginEntry() writes it in.
    bookxml::appendPageStart(m_out, m_language.attribute(), m_chapterTitle, false,
                             "<link rel=\"stylesheet\" type=\"text/css\" href=\"../" +
                                 bookfiles::stylesheet + "\"/>\n");
    append(m_out, "<body>\n");
    if (withTitle) {
        if (m_characters)
            m_characters->add(m_chapterTitle);
        append(m_out, "<h1>");
        bookxml::appendText(m_out, m_chapterTitle);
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
    m_zip.beginEntry(packageFolder + m_file, ZipWriter::Method::Deflated, m_details.modified, huge);
    m_entryBegun = true;
    m_entryHuge = huge;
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
    m_entryHuge = false;
}

void BookWriter::flush()
{
    if (m_out.size() >= blockBytes) {
        beginEntry(false);
        m_zip.write(m_out.data(), m_out.size());
        m_out.clear();
    }
}

void BookWriter::addFrontMatter(BookFrontMatter front)
{
    m_contents.add(true, 1, bookxml::fit(front.heading), bookfiles::frontPage);
    for (const QStringList* lines : {&front.lead, &front.blurb})
        for (const QString& line : *lines) {
            const QByteArray bytes = line.toUtf8();
            m_language.sample(bytes.constData(), std::size_t(bytes.size()));
            if (m_characters)
                m_characters->add(bytes.constData(), std::size_t(bytes.size()));
        }
    if (m_characters)
        m_characters->add(front.heading);
    if (m_details.description.isEmpty())
        m_details.description = front.blurb.join(u'\n');
    m_front = std::move(front);
}

void BookWriter::addSceneBreak()
{
    m_breakPending = m_paragraphSinceHeading;
}

void BookWriter::addSection(const QString& title, int level)
{
    if (m_chapters == 0)
        beginChapter(m_details.title);
    continueChapter();
    addHeading(false, level, bookxml::fit(title), "s" + QByteArray::number(++m_anchors));
}

// A heading in the open file at an anchor that the contents lead to: a chapter's from a new
// page, or a section's.
void BookWriter::addHeading(bool chapter, int level, const QString& title,
                            const QByteArray& anchor)
{
    if (m_characters)
        m_characters->add(title);
    m_breakPending = false;
    m_paragraphSinceHeading = false;
    m_contents.add(chapter, level, title, m_file + '#' + anchor);
    const std::size_t before = m_out.size();
    append(m_out, chapter ? "<h1 id=\"" + anchor + "\" class=\"next\">"
                               : "<h2 id=\"" + anchor + "\">");
    bookxml::appendText(m_out, title);
    append(m_out, chapter ? "</h1>\n" : "</h2>\n");
    m_fileBytes += m_out.size() - before;
    m_partFull = m_fileBytes >= fileBytes;
    flush();
}

void BookWriter::addParagraphPart(const char* stored, std::size_t size, bool last)
{
    if (!m_paragraphOpen) {
        const std::size_t leading = blankbytes::leading(stored, size);
        stored += leading;
        size -= leading;
    }
    const std::size_t trailing = blankbytes::trailing(stored, size);
    if (size > trailing) {
        if (!m_paragraphOpen) {
            if (m_chapters == 0)
                beginChapter(m_details.title);
            continueChapter();
            // A paragraph near 4 GiB takes a file of its own whose entry has zip64 fields.
            if (!m_entryHuge && m_fileBytes + size >= hugeParagraph) {
                if (m_entryBegun) {
                    m_partFull = true;
                    continueChapter();
                }
                beginEntry(true);
            }
            if (m_breakPending) {
                append(m_out, "<hr class=\"scene\"/>\n");
                m_fileBytes += 20;
                m_breakPending = false;
            }
            append(m_out, "<p>");
            m_fileBytes += 3;
            m_paragraphOpen = true;
            m_paragraphSinceHeading = true;
        } else if (m_heldBlanks.size()) {
            appendParagraphText(m_heldBlanks.data(), m_heldBlanks.size());
            m_heldBlanks.clear();
        }
        appendParagraphText(stored, size - trailing);
    }
    if (m_paragraphOpen && trailing) {
        m_heldBlanks.append(stored + size - trailing, trailing);
        // A run of blanks past this is text of the paragraph, however it ends.
        if (!last && m_heldBlanks.size() >= blockBytes) {
            appendParagraphText(m_heldBlanks.data(), m_heldBlanks.size());
            m_heldBlanks.clear();
        }
    }
    if (!last || !m_paragraphOpen)
        return;
    m_heldBlanks.clear();
    append(m_out, "</p>\n");
    m_fileBytes += 5;
    m_paragraphOpen = false;
    m_partFull = m_fileBytes >= fileBytes;
    flush();
}

void BookWriter::appendParagraphText(const char* stored, std::size_t size)
{
    // A file whose entry has no zip64 fields must stay under 4 GiB: before a paragraph would
    // take it past, the paragraph goes on in a file of its own whose entry has them.
    if (!m_entryHuge && m_fileBytes + size >= hugeParagraph) {
        append(m_out, "</p>\n");
        m_partFull = true;
        continueChapter();
        beginEntry(true);
        append(m_out, "<p>");
        m_fileBytes += 3;
    }
    m_language.sample(stored, size);
    if (m_characters)
        m_characters->add(stored, size);
    const std::size_t before = m_out.size();
    if (bookxml::plainLength(stored, size) == size)
        m_out.append(stored, size); // most text needs no escaping: one copy into the block
    else
        bookxml::appendText(m_out, stored, size);
    m_fileBytes += m_out.size() - before;
    flush();
}

void BookWriter::finish()
{
    closeFile();
    if (m_chapters == 0) {
        beginChapter(m_details.title);
        closeFile();
    }
    const QString& language = m_language.language();
    const BookManifest::Item coverImage = addCover();
    if (m_front)
        addEntry(packageFolder + bookfiles::frontPage,
                 FrontPage(*m_front, language, "../" + bookfiles::stylesheet));
    BookTypography typography = TypographyFor(language, m_details.vertical, m_details.layout);
    std::optional<BookManifest::Item> font;
    if (m_characters) {
        font = addFont(language);
        typography.font = font->href; // the stylesheet is in the package folder too
    }
    addEntry(packageFolder + bookfiles::stylesheet,
             Stylesheet(typography, m_details.extraStylesheet));
    addDocument(bookfiles::navigation, [&](QIODevice& device) {
        WriteNavigation(device, m_contents, m_details.title, language);
    });
    addDocument(bookfiles::ncx, [&](QIODevice& device) {
        WriteNcx(device, m_contents, m_details.title, m_identifier);
    });
    BookManifest manifest = takeManifest(coverImage);
    if (font)
        manifest.items.insert(manifest.items.begin() + 4, *font);
    addDocument(bookfiles::package, [&](QIODevice& device) {
        WritePackage(device, m_details, language, m_identifier, manifest);
    });
    m_zip.finish();
}

// The cover image and a page that shows it, first in the reading order. An image is stored as
// it is: JPEG and PNG are compressed already. Returns the image's manifest item.
BookManifest::Item BookWriter::addCover()
{
    const CoverImage cover = m_details.cover ? *m_details.cover
                                             : MadeCover(m_details.title, m_details.author,
                                                         m_language.language());
    const QByteArray image = bookfiles::coverImage + cover.extension;
    m_zip.beginEntry(packageFolder + image, ZipWriter::Method::Stored, m_details.modified);
    m_zip.write(cover.bytes.constData(), std::size_t(cover.bytes.size()));
    m_zip.endEntry();
    addEntry(packageFolder + bookfiles::coverPage,
             CoverPage(m_details.title, m_language.language(), image));
    return {"cover-image", image, cover.mediaType, "cover-image"};
}

// The font cut to the characters of every page it sets: the text, its headings, the contents'
// heading, and the book's title and author, which its cover page and contents show.
BookManifest::Item BookWriter::addFont(const QString& language)
{
    m_characters->add(m_details.title);
    m_characters->add(m_details.author);
    m_characters->add(ContentsHeading(language));
    m_characters->add(QStringLiteral("…\uFFFD"));
    const EmbeddedFont font = SubsetFont(*m_details.font, *m_characters);
    m_characters.reset();
    const QByteArray name = bookfiles::font + font.extension;
    addEntry(packageFolder + name, font.bytes);
    return {"font", name, font.mediaType, {}};
}

// What the package lists: the documents, the cover, then the chapter files; and the reading
// order: the cover, the chapters, and the contents, where the landmarks lead, outside it.
BookManifest BookWriter::takeManifest(const BookManifest::Item& coverImage)
{
    BookManifest manifest;
    manifest.items = {
        {"nav", bookfiles::navigation, xhtmlType, "nav"},
        {"ncx", bookfiles::ncx, "application/x-dtbncx+xml", {}},
        {"style", bookfiles::stylesheet, "text/css", {}},
        coverImage,
        {"cover", bookfiles::coverPage, xhtmlType, {}},
    };
    manifest.items.reserve(manifest.items.size() + m_chapterFiles.size());
    manifest.spine.reserve(m_chapterFiles.size() + 2);
    manifest.spine.push_back({"cover"});
    if (m_front) {
        manifest.items.push_back({"front", bookfiles::frontPage, xhtmlType, {}});
        manifest.spine.push_back({"front"});
    }
    for (BookManifest::Item& file : m_chapterFiles) {
        manifest.spine.push_back({file.id});
        manifest.items.push_back(std::move(file));
    }
    m_chapterFiles = {};
    manifest.spine.push_back({"nav", false});
    return manifest;
}

// A document of the package folder, written as it is made.
void BookWriter::addDocument(const QByteArray& name,
                             const std::function<void(QIODevice&)>& write)
{
    m_zip.beginEntry(packageFolder + name, ZipWriter::Method::Deflated, m_details.modified);
    ZipEntryDevice device(m_zip);
    write(device);
    device.rethrow();
    m_zip.endEntry();
}

} // namespace txtmerge
