#include "BookXml.h"

#include "base/AsciiRuns.h"

#include <string_view>

namespace txtmerge::bookxml {

namespace {

// Lists are handed to their device in blocks of about this size.
constexpr std::size_t blockBytes = std::size_t(64) << 10;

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

// The vector scan stops at every EF and ED lead byte; most of those start characters that need
// nothing (full-width punctuation is EF BC xx, Hangul from U+D000 is ED 80..9F xx), so only EF
// BF (U+FFFE, U+FFFF and U+FFFD's neighbours) and ED A0..BF (a lone surrogate as stored) end the
// run.
std::size_t plainRun(const unsigned char* bytes, std::size_t size)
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

} // namespace

QString fit(const QString& text)
{
    const auto unfit = [&text](qsizetype i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c))
            return i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1].unicode());
        if (QChar::isLowSurrogate(c))
            return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
        return (c < 0x20 && c != u'\t') || c >= 0xFFFE;
    };
    QString fitted = text; // copied only when a character is replaced
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (unfit(i))
            fitted[i] = QChar::ReplacementCharacter;
    }
    return fitted;
}

std::size_t plainLength(const char* stored, std::size_t size)
{
    return plainRun(reinterpret_cast<const unsigned char*>(stored), size);
}

void appendText(PodBuffer<char>& out, const char* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t plain = 0; // start of the run not yet copied
    for (std::size_t i = 0; i < size;) {
        i += plainRun(bytes + i, size - i);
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
        out.append(replacement.data(), replacement.size());
        i += length;
        plain = i;
    }
    out.append(data + plain, size - plain);
}

void appendText(PodBuffer<char>& out, const QString& text)
{
    // Qt would make a lone surrogate "?".
    const QByteArray utf8 = fit(text).toUtf8();
    appendText(out, utf8.constData(), std::size_t(utf8.size()));
}

void appendAttribute(PodBuffer<char>& out, const QString& text)
{
    PodBuffer<char> escaped;
    appendText(escaped, text);
    // A tab kept as it is would read back as a space.
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped.data()[i] == '"')
            append(out, "&quot;");
        else if (escaped.data()[i] == '\t')
            append(out, "&#9;");
        else
            out.push_back(escaped.data()[i]);
    }
}

QByteArray attribute(const QString& text)
{
    PodBuffer<char> out;
    appendAttribute(out, text);
    return QByteArray(out.data(), qsizetype(out.size()));
}

void appendPageStart(PodBuffer<char>& out, QByteArrayView language, const QString& title,
                     bool epubPrefix, QByteArrayView head)
{
    append(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                "<html xmlns=\"http://www.w3.org/1999/xhtml\" ");
    if (epubPrefix)
        append(out, "xmlns:epub=\"http://www.idpf.org/2007/ops\" ");
    append(out, "lang=\"");
    append(out, language);
    append(out, "\" xml:lang=\"");
    append(out, language);
    append(out, "\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>");
    appendText(out, title);
    append(out, "</title>\n");
    append(out, head);
    append(out, "</head>\n");
}

bool send(QIODevice& device, PodBuffer<char>& out, bool last)
{
    if (!last && out.size() < blockBytes)
        return true;
    const bool taken = device.write(out.data(), qint64(out.size())) == qint64(out.size());
    out.clear();
    return taken;
}

} // namespace txtmerge::bookxml
