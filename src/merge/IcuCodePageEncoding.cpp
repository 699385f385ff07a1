/*
 * Converts between code page bytes and UTF-16 through ICU, using a fixed table that ties each code
 * page number to one converter. create() looks the name up and opens the converter once as a
 * trial; after that the object keeps just the name. decode() opens a fresh converter for each
 * call, while an encoder keeps one open across calls, since its text comes in parts. All of them
 * go through openConverter(), which makes unconvertible input turn into a replacement instead of
 * an error.
 */
#include "IcuCodePageEncoding.h"

#include "Errors.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace {

// Canonical names, so that no alias picks another vendor's table.
struct CodePageName
{
    int codePage;
    const char* converter;
};
// A code page that is not listed here is refused: converterName() gives null and create() throws.
constexpr CodePageName converterNames[] = {
    {874, "windows-874-2000"},   {932, "ibm-943_P15A-2003"},   {936, "windows-936-2000"},
    {949, "windows-949-2000"},   {950, "windows-950-2000"},    {1250, "ibm-5346_P100-1998"},
    {1251, "ibm-5347_P100-1998"}, {1252, "ibm-5348_P100-1997"}, {1253, "ibm-5349_P100-1998"},
    {1254, "ibm-5350_P100-1998"}, {1255, "ibm-9447_P100-2002"}, {1256, "ibm-9448_X100-2005"},
    {1257, "ibm-9449_P100-2002"}, {1258, "ibm-5354_P100-1998"}, {20127, "US-ASCII"},
    {437, "ibm-437_P100-1995"},  {65000, "UTF-7"},
};

QByteArray preambleOf(int codePage)
{
    switch (codePage) {
    case 1200:
        return QByteArray("\xFF\xFE", 2);
    case 1201:
        return QByteArray("\xFE\xFF", 2);
    case 65001:
        return QByteArray("\xEF\xBB\xBF", 3);
    default:
        return {};
    }
}

// Ties the handle to its owner, so that openConverter() can throw halfway and the converter is
// still closed.
struct ConverterCloser
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Every byte sequence that forms no character becomes U+FFFD, whatever the table's own
// substitute would be.
void toUnicodeReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                          UConverterCallbackReason reason, UErrorCode* error)
{
    // ICU also calls this when a converter is reset, closed or cloned. Those reasons come after
    // UCNV_IRREGULAR and carry no bad bytes, so nothing may be written for them. For the others,
    // clearing the error is what lets the conversion go on.
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// Every character that the code page cannot hold becomes the substitute "?". ICU's own
// substitution callback would drop the default-ignorable ones (U+FEFF, U+200B, ...) instead.
void fromUnicodeSubstitute(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                           UChar32, UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    // Writes the bytes set by ucnv_setSubstChars() in openConverter(), so the "?" is chosen there.
    ucnv_cbFromUWriteSub(args, 0, error);
}

Converter openConverter(const char* name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    // U_FAILURE lets ICU's warnings pass, such as the one for an ambiguous alias.
    if (U_FAILURE(error) || !converter)
        throw InvalidCodePage();
    ucnv_setToUCallBack(converter.get(), toUnicodeReplacement, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(converter.get(), fromUnicodeSubstitute, nullptr, nullptr, nullptr,
                          &error);
    // One check after the three calls is enough: an ICU function returns at once when the error it
    // is given already holds a failure.
    ucnv_setSubstChars(converter.get(), "?", 1, &error);
    if (U_FAILURE(error))
        throw InvalidCodePage();
    return converter;
}

// Keeps its converter between calls, so text may be cut anywhere, even inside a surrogate pair:
// the first half waits in the converter for the next encode().
class IcuEncoder final : public TextEncoder
{
public:
    explicit IcuEncoder(const char* name) : m_converter(openConverter(name)) {}

    void encode(QStringView text, PodBuffer<char>& out) override
    {
        const auto* source = reinterpret_cast<const UChar*>(text.utf16());
        convert(source, source + text.size(), false, out);
    }
    // Needed once after the last encode(): it flushes what the converter still holds, such as a
    // lone high surrogate or the open end of a UTF-7 sequence.
    void finish(PodBuffer<char>& out) override
    {
        const UChar* none = nullptr;
        convert(none, none, true, out);
    }

private:
    void convert(const UChar* source, const UChar* sourceEnd, bool flush, PodBuffer<char>& out)
    {
        const int maxBytes = ucnv_getMaxCharSize(m_converter.get());
        for (;;) {
            // Ten units at two bytes each ask for 36 bytes. The extra 16 leave room when there is
            // no source at all, as in finish().
            const std::size_t room = std::size_t(sourceEnd - source) * maxBytes + 16;
            char* target = out.appendSpace(room);
            char* const start = target;
            UErrorCode error = U_ZERO_ERROR;
            ucnv_fromUnicode(m_converter.get(), &target, start + room, &source, sourceEnd,
                             nullptr, flush, &error);
            // What was written counts even when the buffer overflowed; ICU has moved source
            // forward to match.
            out.commit(std::size_t(target - start));
            // The next round goes on from the new source with new space, and bytes that did not
            // fit come out of the converter first.
            if (error == U_BUFFER_OVERFLOW_ERROR)
                continue;
            if (U_FAILURE(error))
                throw InvalidCodePage();
            return;
        }
    }

    Converter m_converter;
};

} // namespace

const char* IcuCodePageEncoding::converterName(int codePage)
{
    for (const auto& entry : converterNames)
        if (entry.codePage == codePage)
            return entry.converter;
    return nullptr;
}

IcuCodePageEncoding::IcuCodePageEncoding(Kind kind, int codePage, const char* converter)
    : TextEncoding(kind, codePage, preambleOf(codePage)), m_converter(converter)
{
}

std::unique_ptr<TextEncoding> IcuCodePageEncoding::create(Kind kind, int codePage)
{
    const char* name = converterName(codePage);
    if (!name)
        throw InvalidCodePage();
    openConverter(name);  // fails here, at first use, rather than in the middle of a merge
    return std::unique_ptr<TextEncoding>(new IcuCodePageEncoding(kind, codePage, name));
}

// Code page 437 stands in when US-ASCII cannot be opened. The two agree on the ASCII letters,
// digits and punctuation, but 437 also has characters for bytes from 128 up, which US-ASCII would
// turn into U+FFFD.
std::unique_ptr<TextEncoding> IcuCodePageEncoding::createAscii()
{
    try {
        return create(Kind::Ascii, 20127);
    } catch (const EEncodingError&) {
        return create(Kind::Ascii, 437);
    }
}

// The bytes have to be a whole text: each call starts from a new state and flushes at its end, so
// a character cut off there becomes U+FFFD instead of waiting for more. Sharing no converter also
// keeps calls independent of each other.
void IcuCodePageEncoding::decode(const char* bytes, std::size_t size,
                                 PodBuffer<char16_t>& out) const
{
    Converter converter = openConverter(m_converter);
    const char* source = bytes;
    const char* const sourceEnd = bytes + size;
    for (;;) {
        // One unit per byte covers every table in use; the loop handles anything more.
        const std::size_t room = std::size_t(sourceEnd - source) + 16;
        UChar* target = reinterpret_cast<UChar*>(out.appendSpace(room));
        UChar* const start = target;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, start + room, &source, sourceEnd, nullptr, true,
                       &error);
        out.commit(std::size_t(target - start));
        if (error == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(error))
            throw InvalidCodePage();
        return;
    }
}

// Each encoder has a converter of its own, so several outputs can be encoded side by side without
// mixing their states.
std::unique_ptr<TextEncoder> IcuCodePageEncoding::newEncoder() const
{
    return std::make_unique<IcuEncoder>(m_converter);
}
