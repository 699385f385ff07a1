#include "BookWriter.h"

#include "base/AsciiRuns.h"
#include "text/BlankBytes.h"

#include <QLocale>
#include <QUuid>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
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
// The script of the book is told from this many bytes of its paragraphs.
constexpr std::uint64_t sampleBytes = std::uint64_t(1) << 20;
// Whether Chinese is in Traditional or Simplified characters is told from this many of them.
constexpr qsizetype hanSampleCharacters = 20000;

const QByteArray packageFolder = QByteArrayLiteral("EPUB/");
// Holds the place of the book's language in the first file's header until it is known.
const QByteArray languageMark = QByteArrayLiteral("\x01language\x01");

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

// libdeflate's level for a book in the language. Chinese gains from level 2 (and Japanese and
// Korean, three bytes a character as well, are taken to): on a 100 MB collection of Chinese chapters of 12 KB, in files of
// about 130 KiB, levels 1, 2 and 6 leave 50.1, 48.3 and 46.9 % of the XHTML at 109, 73 and
// 53 MB/s on one core, so that level 2 keeps the book under half the text's size at under twice
// its time. English prose gains a tenth of that (21.6 against 21.1 %) at half the speed, and
// text of random words loses (54.7 against 56.3 %): level 1.
int deflateLevelFor(const QString& language)
{
    return language.startsWith(u"zh") || language.startsWith(u"ja") || language.startsWith(u"ko")
               ? 2
               : 1;
}

// The manifest id of a chapter file: its name without folder and extension.
QByteArray idOf(const QString& file)
{
    return file.section(u'/', -1).section(u'.', 0, 0).toUtf8();
}

} // namespace

BookWriter::BookWriter(ZipWriter& zip, BookDetails details)
    : m_zip(zip), m_details(std::move(details)),
      m_identifier(QUuid::createUuid().toString(QUuid::WithoutBraces))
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
    const QByteArray language = m_language.isEmpty() ? languageMark : escapedAttribute(m_language);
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
    if (m_language.isEmpty()) {
        // Told by the text so far: at least a block of it, or the whole of a short first part.
        m_language = language();
        m_zip.setDeflateLevel(deflateLevelFor(m_language));
        const QByteArray value = escapedAttribute(m_language);
        for (int mark = 0; mark < 2; ++mark) {
            const std::string_view block(m_out.data(), m_out.size());
            const std::size_t at = block.find(std::string_view(languageMark.constData(),
                                                               std::size_t(languageMark.size())));
            if (at == std::string_view::npos)
                break;
            PodBuffer<char> rest;
            rest.append(m_out.data() + at + languageMark.size(),
                        m_out.size() - at - std::size_t(languageMark.size()));
            m_out.resize(at);
            m_out.append(value.constData(), std::size_t(value.size()));
            m_out.append(rest.data(), rest.size());
        }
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
    countScript(stored, size);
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

// Counts the letters of a sample of the text by script, by their code points.
void BookWriter::countScript(const char* data, std::size_t size)
{
    if (m_sampled >= sampleBytes)
        return;
    m_sampled += size;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size;) {
        const unsigned c = bytes[i];
        std::uint32_t cp = c;
        std::size_t length = 1;
        if (c >= 0xF0 && i + 3 < size) {
            cp = ((c & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) | ((bytes[i + 2] & 0x3F) << 6) |
                 (bytes[i + 3] & 0x3F);
            length = 4;
        } else if (c >= 0xE0 && i + 2 < size) {
            cp = ((c & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < size) {
            cp = ((c & 0x1F) << 6) | (bytes[i + 1] & 0x3F);
            length = 2;
        }
        i += length;
        if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
            (cp >= 0x20000 && cp <= 0x2FFFF)) {
            ++m_scripts[Han];
            if (m_hanSample.size() < hanSampleCharacters)
                m_hanSample += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        }
        else if (cp >= 0x3040 && cp <= 0x30FF)
            ++m_scripts[Kana];
        else if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF))
            ++m_scripts[Hangul];
        else if (cp >= 0x0400 && cp <= 0x04FF)
            ++m_scripts[Cyrillic];
        else if (cp >= 0x0370 && cp <= 0x03FF)
            ++m_scripts[Greek];
        else if (cp >= 0x0600 && cp <= 0x06FF)
            ++m_scripts[Arabic];
        else if (cp >= 0x0590 && cp <= 0x05FF)
            ++m_scripts[Hebrew];
        else if (cp >= 0x0E00 && cp <= 0x0E7F)
            ++m_scripts[Thai];
        else if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0xC0 && cp <= 0x24F))
            ++m_scripts[Latin];
    }
}

QString BookWriter::language() const
{
    if (!m_language.isEmpty())
        return m_language;
    // A Chinese, Japanese or Korean character says about as much as a word of three letters.
    std::array<std::uint64_t, scriptCount> weight = m_scripts;
    for (Script script : {Han, Kana, Hangul})
        weight[script] *= 3;
    const auto most = std::max_element(weight.begin(), weight.end());
    if (*most == 0)
        return m_details.fallbackLanguage;
    Script script = Script(most - weight.begin());
    // Japanese writes Han and kana; a tenth of kana among the Han tells it from Chinese.
    if (script == Han && m_scripts[Kana] * 10 >= m_scripts[Han])
        script = Kana;
    // The user's own language when it is written in that script, else the script's first.
    struct Choice
    {
        QLocale::Script script;
        const char* language;
    };
    const Choice choices[scriptCount] = {
        {QLocale::SimplifiedHanScript, "zh"}, {QLocale::JapaneseScript, "ja"},
        {QLocale::KoreanScript, "ko"},        {QLocale::CyrillicScript, "ru"},
        {QLocale::GreekScript, "el"},         {QLocale::ArabicScript, "ar"},
        {QLocale::HebrewScript, "he"},        {QLocale::ThaiScript, "th"},
        {QLocale::LatinScript, "en"},
    };
    const QLocale user(m_details.fallbackLanguage);
    const QLocale::Script userScript = user.script();
    const bool userHan = userScript == QLocale::SimplifiedHanScript ||
                         userScript == QLocale::TraditionalHanScript;
    if (script == Han)
        return hanLanguage(userHan ? &user : nullptr);
    if (userScript == choices[script].script ||
        (script == Kana && user.language() == QLocale::Japanese))
        return m_details.fallbackLanguage;
    return QString::fromLatin1(choices[script].language);
}

// Chinese in Traditional or in Simplified characters, as the text itself is written, whatever
// the user's locale: the characters that ICU's Traditional-Simplified transliteration would
// change are Traditional ones, and the other way round. Text that has neither takes the user's
// Chinese, else Simplified.
QString BookWriter::hanLanguage(const QLocale* userChinese) const
{
    const auto changed = [this](const char* id) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> transliterator(
            icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !transliterator)
            return qsizetype(0);
        icu::UnicodeString text(reinterpret_cast<const UChar*>(m_hanSample.utf16()),
                                int32_t(m_hanSample.size()));
        transliterator->transliterate(text);
        const QString after =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()), text.length());
        qsizetype count = 0;
        for (qsizetype i = 0; i < std::min(after.size(), m_hanSample.size()); ++i)
            count += after[i] != m_hanSample[i];
        return count;
    };
    const qsizetype traditional = changed("Traditional-Simplified");
    const qsizetype simplified = changed("Simplified-Traditional");
    if (traditional > simplified)
        return QStringLiteral("zh-Hant");
    if (simplified > traditional)
        return QStringLiteral("zh-Hans");
    if (userChinese)
        return userChinese->script() == QLocale::TraditionalHanScript ? QStringLiteral("zh-Hant")
                                                                      : QStringLiteral("zh-Hans");
    return QStringLiteral("zh-Hans");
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
    const QByteArray language = escapedAttribute(this->language());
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
    const QString language = this->language();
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
    const QString language = this->language();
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
    const QByteArray language = escapedAttribute(this->language());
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
    const QByteArray language = escapedAttribute(this->language());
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
