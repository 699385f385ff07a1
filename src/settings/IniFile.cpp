/*
 * Splits the bytes of a settings file into lines once, on construction, and answers lookups and
 * changes by classifying those lines again on each call; no index of sections or keys is kept.
 * Each line carries its bytes beside their decoded text: lookups read the text, while bytes()
 * joins the mark, contents and breaks. A change therefore has to set both, which setValue() does
 * in place for a line it finds and newLine() does for one it adds.
 */
#include "IniFile.h"

#include "IniValue.h"

#include <QStringDecoder>

namespace txtmerge {

namespace {

const QByteArray utf16LEMark("\xFF\xFE", 2);
const QByteArray utf8Mark("\xEF\xBB\xBF", 3);

enum class LineKind
{
    Blank,
    Comment,
    Section,
    Key,
    Other
};

// The views point into the text given to classify(), so they hold only while that text is neither
// changed nor freed.
struct ParsedLine
{
    LineKind kind;
    QStringView name;  // section or key name, blanks removed
    QStringView value; // what follows the equals sign of a key line
};

// The order of the tests matters: ";a=b" is a comment and "[a=b]" a section, though both hold an
// equals sign.
ParsedLine classify(QStringView text)
{
    const QStringView line = trimIniBlanks(text);
    if (line.isEmpty())
        return {LineKind::Blank, {}, {}};
    if (line.front() == u';' || line.front() == u'#')
        return {LineKind::Comment, {}, {}};
    if (line.front() == u'[') {
        // "[a]b]" names the section "a]b"; "[a" without a closing bracket names "a".
        const qsizetype close = line.lastIndexOf(u']');
        const QStringView name = close > 0 ? line.sliced(1, close - 1) : line.sliced(1);
        return {LineKind::Section, trimIniBlanks(name), {}};
    }
    // The first equals sign parts key and value, so "a = b=c" gives the key "a" and the value "
    // b=c", its blanks kept.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return {LineKind::Other, {}, {}};
    return {LineKind::Key, trimIniBlanks(line.first(equals)), line.sliced(equals + 1)};
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool holdsLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

IniFile::IniFile(const QByteArray& bytes)
{
    if (bytes.startsWith(utf16LEMark)) {
        m_encoding = Encoding::Utf16LE;
        m_mark = utf16LEMark;
    } else if (bytes.startsWith(utf8Mark)) {
        m_mark = utf8Mark;
    }
    // Needs the encoding and the mark set above: they give the width of a unit and where the first
    // line starts.
    split(bytes, m_mark.size());
}

void IniFile::split(const QByteArray& bytes, qsizetype start)
{
    const qsizetype width = m_encoding == Encoding::Utf16LE ? 2 : 1;
    // Rounded down to whole units, so that unitAt() never reads past the end: 7 bytes with a
    // 2-byte mark in UTF-16LE give 2 + 5 / 2 * 2 = 6.
    const qsizetype end = start + (bytes.size() - start) / width * width;
    const auto unitAt = [&](qsizetype at) -> char16_t {
        const auto low = static_cast<unsigned char>(bytes[at]);
        return width == 1 ? low : char16_t(low | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const auto addLine = [&](qsizetype lineStart, qsizetype contentEnd, qsizetype lineEnd) {
        Line line;
        line.content = bytes.sliced(lineStart, contentEnd - lineStart);
        line.lineBreak = bytes.sliced(contentEnd, lineEnd - contentEnd);
        line.text = decode(line.content);
        m_lines.append(std::move(line));
    };

    bool firstBreak = true;
    qsizetype lineStart = start;
    qsizetype at = start;
    while (at < end) {
        const char16_t unit = unitAt(at);
        if (unit != u'\n' && unit != u'\r') {
            at += width;
            continue;
        }
        const qsizetype contentEnd = at;
        at += width;
        // CR LF counts as one break, while LF CR makes two, with an empty line between them.
        const bool crlf = unit == u'\r' && at < end && unitAt(at) == u'\n';
        if (crlf)
            at += width;
        if (firstBreak) {
            m_lineBreak = crlf ? QStringLiteral("\r\n") : QString(QChar(unit));
            firstBreak = false;
        }
        addLine(lineStart, contentEnd, at);
        lineStart = at;
    }
    // Only a last line without a break is left here; a file that ends in a break gets no extra
    // empty line.
    if (lineStart < end)
        addLine(lineStart, end, end);
}

QByteArray IniFile::encode(QStringView text) const
{
    if (m_encoding == Encoding::Utf8)
        return text.toUtf8();
    // Unit by unit, low byte first whatever the machine's byte order: U+20AC becomes AC 20.
    // Surrogates pass through unpaired or not.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        bytes[2 * i] = char(unit & 0xFF);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    return bytes;
}

QString IniFile::decode(const QByteArray& content) const
{
    if (m_encoding == Encoding::Utf8) {
        // QString::fromUtf8 would drop a U+FEFF at the start of each line; the file's own mark
        // is already set apart, so any other one belongs to the line.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                           QStringConverter::Flag::Stateless);
        return decoder.decode(content);
    }
    QString text(content.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(static_cast<unsigned char>(content[2 * i]) |
                                 static_cast<unsigned char>(content[2 * i + 1]) << 8));
    return text;
}

QByteArray IniFile::bytes() const
{
    QByteArray bytes = m_mark;
    for (const Line& line : m_lines)
        bytes += line.content + line.lineBreak;
    return bytes;
}

bool IniFile::isUsableSectionName(QStringView name)
{
    return !name.isEmpty() && !holdsLineBreak(name) && trimIniBlanks(name).size() == name.size();
}

bool IniFile::isUsableKeyName(QStringView name)
{
    if (name.isEmpty() || holdsLineBreak(name) || trimIniBlanks(name).size() != name.size())
        return false;
    const QChar first = name.front();
    // classify() would take a line with such a first character for a comment or a section, and
    // would cut the name at an equals sign: "a=b" stored with 1 reads back as the key "a" with the
    // value "b=1".
    return first != u';' && first != u'#' && first != u'[' && !name.contains(u'=');
}

bool IniFile::canStore(QStringView storedValue) const
{
    // UTF-8 has no form for a lone surrogate; UTF-16 keeps any unit as it is.
    return !holdsLineBreak(storedValue) &&
           (m_encoding == Encoding::Utf16LE || storedValue.isValidUtf16());
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    bool inSection = false;
    for (const Line& line : m_lines) {
        const ParsedLine parsed = classify(line.text);
        // Set anew at each header, so a section that occurs twice is searched in both places, and
        // keys before the first header never match.
        if (parsed.kind == LineKind::Section)
            inSection = sameName(parsed.name, section);
        else if (inSection && parsed.kind == LineKind::Key && sameName(parsed.name, key))
            return parsed.value.toString();
    }
    return std::nullopt;
}

// Names and value are written unchecked; the caller tests them first with isUsableSectionName(),
// isUsableKeyName() and canStore().
void IniFile::setValue(QStringView section, QStringView key, QStringView storedValue)
{
    qsizetype firstSection = -1; // header line of the first section of this name
    qsizetype endOfFirst = -1;   // its last line that is neither blank nor a comment
    bool inSection = false;
    bool inFirstSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const ParsedLine parsed = classify(m_lines[i].text);
        if (parsed.kind == LineKind::Section) {
            inSection = sameName(parsed.name, section);
            inFirstSection = inSection && firstSection < 0;
            if (inFirstSection)
                firstSection = endOfFirst = i;
            continue;
        }
        if (!inSection)
            continue;
        if (parsed.kind == LineKind::Key && sameName(parsed.name, key)) {
            // Copied before the line's text is replaced below, since parsed.name is a view of it.
            const QString text = parsed.name.toString() + u'=' + storedValue.toString();
            m_lines[i].content = encode(text);
            m_lines[i].text = text;
            return;
        }
        // Blanks and comments do not move the end, so those before the next header stay next to
        // it: with the header at 3, a key at 4 and a blank at 5, the new key goes in at 5.
        if (inFirstSection && (parsed.kind == LineKind::Key || parsed.kind == LineKind::Other))
            endOfFirst = i;
    }
    const QString keyLine = key.toString() + u'=' + storedValue.toString();
    if (firstSection >= 0) {
        insertLine(endOfFirst + 1, keyLine);
        return;
    }
    // A blank line sets the new section apart, unless the file is empty or already ends in one.
    if (!m_lines.isEmpty() && classify(m_lines.last().text).kind != LineKind::Blank)
        insertLine(m_lines.size(), QString());
    insertLine(m_lines.size(), u'[' + section.toString() + u']');
    insertLine(m_lines.size(), keyLine);
}

IniFile::Line IniFile::newLine(const QString& text) const
{
    return Line{encode(text), encode(m_lineBreak), text};
}

void IniFile::insertLine(qsizetype at, const QString& text)
{
    // The line before may be a last line without a break; it needs one now.
    if (at > 0 && m_lines[at - 1].lineBreak.isEmpty())
        m_lines[at - 1].lineBreak = encode(m_lineBreak);
    m_lines.insert(at, newLine(text));
}

} // namespace txtmerge
