// Decodes arbitrary bytes with one of the six encodings (the first byte chooses it, and for
// "ANSI" also the code page) and splits the text into lines, the way every input file of a merge
// is read. The decoders are checked against independent references, the loader against the
// decoder, and a re-encoding of the decoded text must decode to a stable result.

#include "FuzzSupport.h"
#include "LineFile.h"

#include "encoding/IcuCodePageEncoding.h"
#include "text/LineList.h"
#include "encoding/TextEncoding.h"

#include <unicode/ucnv.h>

#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

using namespace txtmerge;

namespace {

using Kind = TextEncoding::Kind;

// The ANSI code pages that a user's locale can select.
constexpr int ansiCodePages[] = {1252, 936,  932,  949,  950,  874,  1250,
                                 1251, 1253, 1254, 1255, 1256, 1257, 1258};

// One byte carries two choices: the remainder by 6 is the kind, and for ANSI the quotient picks
// the code page. Quotients run from 0 to 42 and wrap around the 14 table entries, so a quotient of
// 15 gives entry 1, code page 936. Reordering the table changes what stored inputs test.
const TextEncoding& pickEncoding(unsigned char selector)
{
    const auto kind = Kind(selector % 6);
    if (kind != Kind::Ansi)
        return TextEncoding::shared(kind);
    // Built on the first ANSI input and kept for the whole run, so the returned reference stays
    // valid between inputs.
    static const std::vector<std::unique_ptr<TextEncoding>> ansi = [] {
        std::vector<std::unique_ptr<TextEncoding>> made;
        for (int codePage : ansiCodePages)
            made.push_back(IcuCodePageEncoding::create(Kind::Ansi, codePage));
        return made;
    }();
    return *ansi[(selector / 6) % ansi.size()];
}

QString describe(const TextEncoding& encoding)
{
    return QStringLiteral("code page %1").arg(encoding.CodePage());
}

// Line splitting written the plain way: CR LF, CR and LF each end a line; a break at the very
// end makes no empty last line.
QList<QStringView> referenceLines(QStringView text)
{
    // The views point into the caller's text, which must outlive the list. "a\r\n\nb" gives "a",
    // "" and "b": the CR LF is taken as one break, and the LF after it ends an empty line.
    QList<QStringView> lines;
    qsizetype start = 0, i = 0;
    while (i < text.size()) {
        const char16_t unit = text[i].unicode();
        if (unit != u'\r' && unit != u'\n') {
            ++i;
            continue;
        }
        lines << text.sliced(start, i - start);
        // Only CR followed by LF counts as one break; LF followed by CR is two.
        i += (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        start = i;
    }
    // After a final break start equals the size, so "a\n" gives one line and empty text gives
    // none.
    if (start < text.size())
        lines << text.sliced(start);
    return lines;
}

// Compares the lines from index first to the end of the list; whatever stands before first is the
// caller's to check. The count is tested before the loop, and a failed check does not return, so
// the indexing below stays in range.
void expectLines(const LineList& list, qsizetype first, const QList<QStringView>& expected,
                 const char* what)
{
    FUZZ_CHECK(list.Count() == first + expected.size(), QStringLiteral("%1: %2 lines, expected %3")
                                                            .arg(what)
                                                            .arg(list.Count() - first)
                                                            .arg(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString line = list[first + i];  // the list hands out a copy: keep it alive
        FUZZ_CHECK(
            !line.contains(u'\r') && !line.contains(u'\n'),
            QStringLiteral("%1: line %2 holds a break: %3").arg(what).arg(i).arg(unitsHex(line)));
        FUZZ_CHECK(line == expected[i], QStringLiteral("%1: line %2 is %3, expected %4")
                                            .arg(what)
                                            .arg(i)
                                            .arg(unitsHex(line), unitsHex(expected[i])));
    }
}

// Copies the units, so the string does not depend on the buffer afterwards.
QString toQString(const PodBuffer<char16_t>& text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// Wraps an ICU converter in one of two modes. By default ICU substitutes U+FFFD for ill-formed
// input and carries on; with stopOnError it stops there and reports an error. The handle is not
// closed, as icuUtf8 keeps its two converters in statics for the whole run.
struct Converter
{
    explicit Converter(bool stopOnError)
    {
        UErrorCode error = U_ZERO_ERROR;
        handle = ucnv_open("UTF-8", &error);
        if (stopOnError)
            ucnv_setToUCallBack(handle, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        // ICU calls do nothing when handed a failed status, so this one check covers both calls
        // above.
        FUZZ_CHECK(U_SUCCESS(error), QStringLiteral("ICU has no UTF-8 converter"));
    }
    UConverter* handle;
};

// ICU's UTF-8 converter, with its own replacement of ill-formed sequences.
QString icuUtf8(const char* bytes, std::size_t size, bool& wellFormed)
{
    static Converter lenient(false), strict(true);
    // UTF-8 never needs more UTF-16 units than it has bytes: one byte gives at most one unit, and
    // a four-byte sequence gives two. The extra unit is room for the terminating zero.
    QString text(qsizetype(size) + 1, Qt::Uninitialized);
    auto* units = reinterpret_cast<UChar*>(text.data());
    UErrorCode error = U_ZERO_ERROR;
    ucnv_resetToUnicode(lenient.handle);
    const int32_t length =
        ucnv_toUChars(lenient.handle, units, int32_t(text.size()), bytes, int32_t(size), &error);
    FUZZ_CHECK(U_SUCCESS(error), QStringLiteral("ICU UTF-8 conversion failed"));
    text.truncate(length);

    error = U_ZERO_ERROR;
    ucnv_resetToUnicode(strict.handle);
    QString scratch(qsizetype(size) + 1, Qt::Uninitialized);
    // This pass is run only for its status; the converted text is thrown away.
    ucnv_toUChars(strict.handle, reinterpret_cast<UChar*>(scratch.data()), int32_t(scratch.size()),
                  bytes, int32_t(size), &error);
    wellFormed = U_SUCCESS(error);
    return text;
}

// Encodes the decoded text and decodes it again. How much must survive depends on the kind: UTF-16
// has to give back the very bytes, UTF-8 the same text, and the lossy kinds only a result that
// follows known replacements or no longer changes.
void checkStableReencoding(const TextEncoding& encoding, const char* bytes, std::size_t size,
                           const QString& decoded)
{
    const QByteArray again = encoding.GetBytes(decoded);
    const QString redecoded = encoding.GetString(again);
    switch (encoding.kind()) {
    case Kind::Unicode:
    case Kind::BigEndianUnicode:
        // Clearing the lowest bit drops an odd last byte, which forms no unit: of 5 input bytes, 4
        // must come back.
        FUZZ_CHECK(again == QByteArray(bytes, qsizetype(size & ~std::size_t(1))),
                   QStringLiteral("UTF-16 bytes changed by a round trip"));
        FUZZ_CHECK(redecoded == decoded, QStringLiteral("UTF-16 text changed by a round trip"));
        break;
    case Kind::Utf8:
        FUZZ_CHECK(!hasLoneSurrogate(decoded),
                   QStringLiteral("UTF-8 decoding made a lone surrogate: ") + unitsHex(decoded));
        FUZZ_CHECK(redecoded == decoded,
                   QStringLiteral("UTF-8 text changed by a round trip: %1 -> %2")
                       .arg(unitsHex(decoded), unitsHex(redecoded)));
        break;
    case Kind::Utf7:
        // Text with a lone surrogate is exempt from the comparison.
        if (!hasLoneSurrogate(decoded))
            FUZZ_CHECK(redecoded == decoded,
                       QStringLiteral("UTF-7 text changed by a round trip: %1 -> %2")
                           .arg(unitsHex(decoded), unitsHex(redecoded)));
        break;
    case Kind::Ascii: {
        QString expected = decoded;
        for (QChar& unit : expected) {
            FUZZ_CHECK(unit.unicode() < 0x80 || unit.unicode() == 0xFFFD,
                       QStringLiteral("ASCII decoding made %1").arg(unit.unicode(), 4, 16));
            // U+FFFD has no ASCII form, so encoding must turn it into "?". A decoded "A" and
            // U+FFFD must therefore come back as "A?".
            if (unit.unicode() == 0xFFFD)
                unit = u'?';
        }
        FUZZ_CHECK(redecoded == expected, QStringLiteral("ASCII round trip gave %1, expected %2")
                                              .arg(unitsHex(redecoded), unitsHex(expected)));
        break;
    }
    case Kind::Ansi:
    case Kind::CodePage: {
        // A character without a place in the code page becomes "?", after which nothing changes.
        const QString third = encoding.GetString(encoding.GetBytes(redecoded));
        // The comparison is with redecoded and not with decoded, because the first encoding may
        // already have lost characters.
        FUZZ_CHECK(third == redecoded,
                   QStringLiteral("%1 round trip not stable: %2 -> %3")
                       .arg(describe(encoding), unitsHex(redecoded), unitsHex(third)));
        break;
    }
    }
}

} // namespace

// Decodes the input once, then puts the result through the reference for its encoding, the round
// trip, the line splitter and the file loader. A failed check aborts, so a return means that the
// checks that apply to this encoding held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const TextEncoding& encoding = pickEncoding(data[0]);
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t byteCount = size - 1;

    PodBuffer<char16_t> text;
    encoding.decode(bytes, byteCount, text);
    const QString decoded = toQString(text);

    if (encoding.kind() == Kind::Unicode || encoding.kind() == Kind::BigEndianUnicode) {
        // This check also keeps the byte reads below in range, as 2 * i + 1 stays under byteCount.
        FUZZ_CHECK(text.size() == byteCount / 2, QStringLiteral("UTF-16 unit count"));
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The casts keep a signed char of 0x80 or more from spreading its sign into the other
            // half. Bytes 41 D8 give D841 for Unicode and 41D8 for BigEndianUnicode.
            const auto first = std::uint8_t(bytes[2 * i]), second = std::uint8_t(bytes[2 * i + 1]);
            const char16_t expected = encoding.kind() == Kind::Unicode
                                          ? char16_t(first | second << 8)
                                          : char16_t(first << 8 | second);
            FUZZ_CHECK(text[i] == expected, QStringLiteral("UTF-16 unit %1").arg(i));
        }
    }
    bool wellFormed = false;
    if (encoding.kind() == Kind::Utf8) {
        const QString reference = icuUtf8(bytes, byteCount, wellFormed);
        FUZZ_CHECK(
            decoded == reference,
            QStringLiteral("UTF-8 decoded %1, ICU %2").arg(unitsHex(decoded), unitsHex(reference)));
        // Only well-formed input can be asked to return its bytes: a stray FF decodes to U+FFFD,
        // which encodes as the three bytes EF BF BD.
        if (wellFormed)
            FUZZ_CHECK(encoding.GetBytes(decoded) == QByteArray(bytes, qsizetype(byteCount)),
                       QStringLiteral("well-formed UTF-8 not encoded back to its bytes"));
    }
    checkStableReencoding(encoding, bytes, byteCount, decoded);

    // Splitting appends after what the list already holds.
    LineList list;
    // This line takes index 0, so the split text is compared from index 1 on.
    list.Add(u"before");
    list.AddText(text.data(), text.size());
    FUZZ_CHECK(list[0] == u"before", QStringLiteral("AddText changed an earlier line"));
    expectLines(list, 1, referenceLines(decoded), "AddText");

    // The loader: the same bytes from a file, the preamble skipped, replace the list's lines.
    static const QString path = fuzzScratchPath(QStringLiteral("input.txt"));
    fuzzWriteFile(path, bytes, byteCount);
    const QByteArray& preamble = encoding.preamble();
    const bool marked =
        !preamble.isEmpty() && QByteArrayView(bytes, qsizetype(byteCount)).startsWith(preamble);
    // The file keeps its preamble and only the reference text leaves it out, so the loader has to
    // do the skipping itself.
    const std::size_t skip = marked ? std::size_t(preamble.size()) : 0;
    const QString body =
        encoding.GetString(QByteArrayView(bytes + skip, qsizetype(byteCount - skip)));
    // The list still holds "before" and the split lines here; comparing from index 0 shows that
    // loading replaced them.
    LoadFromFile(list, path, encoding);
    expectLines(list, 0, referenceLines(body), "LoadFromFile");
    return 0;
}
