// Saves a list of arbitrary lines in each of the six encodings and loads the file back. The
// input after its first byte is read as UTF-16 units and cut at every CR and LF, so that the
// lines are lines a list can hold; the first byte picks the ANSI code page. What comes back must
// be the lines themselves, up to the replacements that a lossy encoding makes.

#include "FuzzSupport.h"
#include "LineFile.h"

#include "encoding/IcuCodePageEncoding.h"
#include "text/LineList.h"
#include "encoding/TextEncoding.h"

#include <unicode/ucnv.h>

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

using namespace txtmerge;

namespace {

using Kind = TextEncoding::Kind;

constexpr int ansiCodePages[] = {1252, 936,  932,  949,  950,  874,  1250,
                                 1251, 1253, 1254, 1255, 1256, 1257, 1258};

// The selector wraps around the 14 entries, so 15 picks entry 1, code page 936. The encodings are
// made once and live for the whole run, which keeps the returned reference valid.
const TextEncoding& ansiEncoding(unsigned char selector)
{
    static const std::vector<std::unique_ptr<TextEncoding>> ansi = [] {
        std::vector<std::unique_ptr<TextEncoding>> made;
        for (int codePage : ansiCodePages)
            made.push_back(IcuCodePageEncoding::create(Kind::Ansi, codePage));
        return made;
    }();
    return *ansi[selector % ansi.size()];
}

// Reads each pair of bytes low byte first and ignores an odd last byte. CR and LF each cut on
// their own, so CR LF leaves an empty line between them: "a\r\nb" gives "a", "" and "b". Fewer
// than two bytes give no lines, which tests saving an empty list.
QStringList splitUnits(const std::uint8_t* data, std::size_t size)
{
    QStringList lines;
    if (size < 2)
        return lines;
    QString line;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
        if (unit == u'\r' || unit == u'\n') {
            lines << line;
            line.clear();
        } else {
            line += QChar(unit);
        }
    }
    // Added even when empty, so input that ends in a break also tests an empty last line.
    lines << line;
    return lines;
}

// Every code point that is not ASCII, a lone surrogate included, becomes one "?".
QString asciiReplaced(const QString& line)
{
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t unit = line[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < line.size() &&
            QChar::isLowSurrogate(line[i + 1].unicode()))
            ++i;
        out += unit < 0x80 ? QChar(unit) : QChar(u'?');
    }
    return out;
}

// Every lone surrogate becomes U+FFFD.
QString loneSurrogatesReplaced(const QString& line)
{
    QString out = line;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t unit = out[i].unicode();
        // A pair is stepped over whole, so its low half is not taken for a lone one. In D800 D83D
        // DE00 only the first unit is replaced, and the length stays the same.
        if (QChar::isHighSurrogate(unit) && i + 1 < out.size() &&
            QChar::isLowSurrogate(out[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(unit))
            out[i] = QChar(0xFFFD);
    }
    return out;
}

// ICU's UTF-8 converter, which writes EF BF BD for a lone surrogate.
QByteArray icuUtf8(const QString& text)
{
    static UConverter* converter = [] {
        UErrorCode error = U_ZERO_ERROR;
        UConverter* opened = ucnv_open("UTF-8", &error);
        FUZZ_CHECK(U_SUCCESS(error), QStringLiteral("ICU has no UTF-8 converter"));
        return opened;
    }();
    ucnv_resetFromUnicode(converter);
    // One unit takes at most three bytes in UTF-8, and a surrogate pair takes four for its two
    // units. The extra byte is room for the terminating zero.
    QByteArray bytes(3 * text.size() + 1, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length =
        ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
                        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &error);
    FUZZ_CHECK(U_SUCCESS(error), QStringLiteral("ICU UTF-8 conversion failed"));
    bytes.truncate(length);
    return bytes;
}

// Builds the exact file a UTF-16 save must produce: byte order mark, then each line with CR LF,
// the last one included. A single line "A" in big-endian order is FE FF 00 41 00 0D 00 0A, and an
// empty list is the mark alone.
QByteArray utf16Bytes(const QStringList& lines, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    auto put = [&](char16_t unit) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    for (const QString& line : lines) {
        for (QChar unit : line)
            put(unit.unicode());
        put(u'\r');
        put(u'\n');
    }
    return bytes;
}

QString describe(const TextEncoding& encoding)
{
    return QStringLiteral("code page %1").arg(encoding.CodePage());
}

void expectLines(const LineList& loaded, const QStringList& expected, const TextEncoding& encoding)
{
    // Comparing the counts first keeps loaded[i] in range, since a failed check does not return.
    FUZZ_CHECK(loaded.Count() == expected.size(), QStringLiteral("%1: %2 lines back, %3 saved")
                                                      .arg(describe(encoding))
                                                      .arg(loaded.Count())
                                                      .arg(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i)
        FUZZ_CHECK(loaded[i] == expected[i],
                   QStringLiteral("%1: line %2 came back as %3, expected %4")
                       .arg(describe(encoding))
                       .arg(i)
                       .arg(unitsHex(loaded[i]), unitsHex(expected[i])));
}

} // namespace

// Builds one list from the input and sends it through all six encodings in turn. Each pass saves
// the list, checks the raw bytes where an independent reference exists, loads the file and
// compares the lines with what that encoding can preserve.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QStringList lines = splitUnits(data + 1, size - 1);
    LineList list;
    bool valid = true;
    for (const QString& line : lines) {
        list.Add(line);
        // One lone surrogate in any line clears the flag for the whole input; only the UTF-7 case
        // reads it.
        valid = valid && !hasLoneSurrogate(line);
    }

    const TextEncoding* encodings[] = {
        &ansiEncoding(data[0]), &TextEncoding::Unicode(), &TextEncoding::BigEndianUnicode(),
        &TextEncoding::ASCII(), &TextEncoding::UTF8(),    &TextEncoding::UTF7(),
    };
    // The encodings share one path, so each save must fully replace the file of the pass before.
    static const QString path = fuzzScratchPath(QStringLiteral("saved.txt"));
    LineList loaded;
    for (const TextEncoding* encoding : encodings) {
        SaveToFile(list, path, *encoding);
        const QByteArray saved = fuzzReadFile(path);
        // Gives the loader something to discard even on the first pass, when loaded would
        // otherwise be empty. A load that appended would fail the count check.
        loaded.Add(u"stale");
        LoadFromFile(loaded, path, *encoding);

        QStringList expected;
        switch (encoding->kind()) {
        case Kind::Unicode:
        case Kind::BigEndianUnicode:
            FUZZ_CHECK(saved == utf16Bytes(lines, encoding->kind() == Kind::BigEndianUnicode),
                       describe(*encoding) + QStringLiteral(": saved bytes differ"));
            expected = lines;
            break;
        case Kind::Utf8: {
            // The expected file is the mark EF BB BF, then each line as ICU encodes it, followed
            // by CR LF.
            QByteArray reference("\xEF\xBB\xBF");
            for (const QString& line : lines)
                reference += icuUtf8(line) + "\r\n";
            FUZZ_CHECK(saved == reference, QStringLiteral("UTF-8: saved bytes differ from ICU's"));
            // The file holds EF BF BD in place of a lone surrogate, so U+FFFD is what must be read
            // back.
            for (const QString& line : lines)
                expected << loneSurrogatesReplaced(line);
            break;
        }
        case Kind::Utf7:
            // With no lone surrogate the lines must come back exactly. Otherwise UTF-7 is held
            // only to its own in-memory round trip, like the encodings below.
            if (valid) {
                expected = lines;
                break;
            }
            [[fallthrough]];
        case Kind::Ansi:
        case Kind::CodePage:
        case Kind::Ascii:
            // The encoding serves as its own reference here: going through the file must give the
            // same as encoding and decoding each line in memory.
            for (const QString& line : lines)
                expected << encoding->GetString(encoding->GetBytes(line));
            // For ASCII the replacements are known, so the round trip is also checked against a
            // separate implementation.
            if (encoding->kind() == Kind::Ascii)
                for (qsizetype i = 0; i < lines.size(); ++i)
                    FUZZ_CHECK(expected[i] == asciiReplaced(lines[i]),
                               QStringLiteral("ASCII: line %1 replaced as %2")
                                   .arg(i)
                                   .arg(unitsHex(expected[i])));
            break;
        }
        // Each case gives one expected entry per saved line, so a lost or added line shows up as a
        // wrong count.
        expectLines(loaded, expected, *encoding);
    }
    return 0;
}
