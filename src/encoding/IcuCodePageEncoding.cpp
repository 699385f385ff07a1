#include "IcuCodePageEncoding.h"

#include "base/AsciiRuns.h"
#include "base/Errors.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <type_traits>

namespace txtmerge {

namespace {

// Canonical names, so that no alias picks another vendor's table.
struct CodePageName
{
    int codePage;
    const char* converter;
};
constexpr CodePageName converterNames[] = {
    {874, "windows-874-2000"},   {932, "ibm-943_P15A-2003"},   {936, "windows-936-2000"},
    {949, "windows-949-2000"},   {950, "windows-950-2000"},    {1250, "ibm-5346_P100-1998"},
    {1251, "ibm-5347_P100-1998"}, {1252, "ibm-5348_P100-1997"}, {1253, "ibm-5349_P100-1998"},
    {1254, "ibm-5350_P100-1998"}, {1255, "ibm-9447_P100-2002"}, {1256, "ibm-9448_X100-2005"},
    {1257, "ibm-9449_P100-2002"}, {1258, "ibm-5354_P100-1998"}, {20127, "US-ASCII"},
    {437, "ibm-437_P100-1995"},  {65000, "UTF-7"},           {20866, "ibm-878_P100-1996"},
    {51932, "euc-jp-2007"},      {54936, "gb18030"},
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
    ucnv_cbFromUWriteSub(args, 0, error);
}

// As fromUnicodeSubstitute, counting the characters substituted into the uint64_t at context;
// not U+FFFD, which stands for bytes of an input that did not decode, counted there already.
void fromUnicodeCounting(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                         int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                         UErrorCode* error)
{
    if (reason <= UCNV_IRREGULAR && codePoint != 0xFFFD)
        ++*static_cast<std::uint64_t*>(const_cast<void*>(context));
    fromUnicodeSubstitute(nullptr, args, units, length, codePoint, reason, error);
}

// As toUnicodeReplacement, counting the bytes replaced into the size_t at context.
void toUnicodeCounting(const void* context, UConverterToUnicodeArgs* args, const char* bytes,
                       int32_t length, UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason <= UCNV_IRREGULAR)
        *static_cast<std::size_t*>(const_cast<void*>(context)) += std::size_t(length);
    toUnicodeReplacement(nullptr, args, bytes, length, reason, error);
}

Converter openConverter(const char* name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    if (U_FAILURE(error) || !converter)
        throw InvalidCodePage();
    ucnv_setToUCallBack(converter.get(), toUnicodeReplacement, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(converter.get(), fromUnicodeSubstitute, nullptr, nullptr, nullptr,
                          &error);
    ucnv_setSubstChars(converter.get(), "?", 1, &error);
    if (U_FAILURE(error))
        throw InvalidCodePage();
    return converter;
}

// Where a run of ASCII long enough to be worth leaving ICU for begins, at or after from: the
// first of at least asciiRunWorthIt units (or bytes) below 0x80 in a row, or size.
constexpr std::size_t asciiRunWorthIt = 16;

template <typename Unit>
std::size_t nextAsciiRun(const Unit* text, std::size_t from, std::size_t size)
{
    std::size_t run = 0;
    for (std::size_t i = from; i < size; ++i) {
        if (static_cast<std::make_unsigned_t<Unit>>(text[i]) >= 0x80) {
            run = 0;
        } else if (++run == asciiRunWorthIt) {
            return i + 1 - run;
        }
    }
    return size;
}

class IcuEncoder final : public TextEncoder
{
public:
    IcuEncoder(const char* name, bool asciiTransparent)
        : m_converter(openConverter(name)), m_asciiTransparent(asciiTransparent)
    {
        UErrorCode error = U_ZERO_ERROR;
        ucnv_setFromUCallBack(m_converter.get(), fromUnicodeCounting, &m_unencodable, nullptr,
                              nullptr, &error);
        if (U_FAILURE(error))
            throw InvalidCodePage();
    }

    void encode(QStringView text, PodBuffer<char>& out) override
    {
        const auto* source = reinterpret_cast<const UChar*>(text.utf16());
        const auto size = std::size_t(text.size());
        if (!m_asciiTransparent) {
            convert(source, source + size, false, out);
            return;
        }
        // ASCII is copied as it is; ICU sees only the stretches around other characters. A
        // stretch followed by ASCII is flushed, so that a lone surrogate at its end becomes "?"
        // before the ASCII that follows, as it would in one call.
        std::size_t i = 0;
        for (UErrorCode status = U_ZERO_ERROR;
             i < size && ucnv_fromUCountPending(m_converter.get(), &status) > 0; ++i)
            convert(source + i, source + i + 1, false, out);  // settle what was left open
        while (i < size) {
            char* at = out.appendSpace(size - i);
            const std::size_t ascii =
                asciiruns::narrowAscii(reinterpret_cast<const char16_t*>(source) + i, size - i,
                                       reinterpret_cast<unsigned char*>(at), false);
            out.commit(ascii);
            i += ascii;
            if (i >= size)
                break;
            const std::size_t end = nextAsciiRun(source, i, size);
            convert(source + i, source + end, end < size, out);
            i = end;
        }
    }
    void finish(PodBuffer<char>& out) override
    {
        const UChar* none = nullptr;
        convert(none, none, true, out);
    }
    bool keepsAsciiAsIs() const override { return m_asciiTransparent; }
    std::uint64_t unencodableCharacters() const override { return m_unencodable; }

private:
    void convert(const UChar* source, const UChar* sourceEnd, bool flush, PodBuffer<char>& out)
    {
        const int maxBytes = ucnv_getMaxCharSize(m_converter.get());
        for (;;) {
            const std::size_t room = std::size_t(sourceEnd - source) * maxBytes + 16;
            char* target = out.appendSpace(room);
            char* const start = target;
            UErrorCode error = U_ZERO_ERROR;
            ucnv_fromUnicode(m_converter.get(), &target, start + room, &source, sourceEnd,
                             nullptr, flush, &error);
            out.commit(std::size_t(target - start));
            if (error == U_BUFFER_OVERFLOW_ERROR)
                continue;
            if (U_FAILURE(error))
                throw InvalidCodePage();
            return;
        }
    }

    Converter m_converter;
    bool m_asciiTransparent;
    std::uint64_t m_unencodable = 0;
};

// Whether the code page is ASCII in the plain sense: bytes 00 to 7F are U+0000 to U+007F both
// ways, no character is longer than two bytes and there are no shift states. Then a byte below
// 0x80 is always the last byte of its character (alone, or as a trail byte), so the text can be
// cut after it, and runs of ASCII need not go through the converter at all.
bool isAsciiTransparent(const char* name)
{
    Converter converter = openConverter(name);
    switch (ucnv_getType(converter.get())) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS:
    case UCNV_US_ASCII:
    case UCNV_LATIN_1:
        break;
    default:
        return false;
    }
    if (ucnv_getMaxCharSize(converter.get()) > 2)
        return false;
    for (int value = 0; value < 0x80; ++value) {
        const char byte = char(value);
        const UChar unit = UChar(value);
        UChar decoded[4];
        char encoded[4];
        UErrorCode error = U_ZERO_ERROR;
        const int32_t units = ucnv_toUChars(converter.get(), decoded, 4, &byte, 1, &error);
        const int32_t bytes = ucnv_fromUChars(converter.get(), encoded, 4, &unit, 1, &error);
        if (U_FAILURE(error) || units != 1 || decoded[0] != unit || bytes != 1 ||
            encoded[0] != byte)
            return false;
    }
    return true;
}

// Appends the text of bytes as ICU decodes it.
void decodeWithIcu(UConverter* converter, const char* source, const char* sourceEnd, bool flush,
                   PodBuffer<char16_t>& out)
{
    for (;;) {
        // One unit per byte covers every table in use; the loop handles anything more.
        const std::size_t room = std::size_t(sourceEnd - source) + 16;
        UChar* target = reinterpret_cast<UChar*>(out.appendSpace(room));
        UChar* const start = target;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, start + room, &source, sourceEnd, nullptr, flush,
                       &error);
        out.commit(std::size_t(target - start));
        if (error == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(error))
            throw InvalidCodePage();
        return;
    }
}

} // namespace

const char* IcuCodePageEncoding::converterName(int codePage)
{
    for (const auto& entry : converterNames)
        if (entry.codePage == codePage)
            return entry.converter;
    return nullptr;
}

IcuCodePageEncoding::IcuCodePageEncoding(Kind kind, int codePage, const char* converter)
    : TextEncoding(kind, codePage, preambleOf(codePage)),
      m_converter(converter),
      m_asciiTransparent(isAsciiTransparent(converter))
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

std::unique_ptr<TextEncoding> IcuCodePageEncoding::createAscii()
{
    try {
        return create(Kind::Ascii, 20127);
    } catch (const EEncodingError&) {
        return create(Kind::Ascii, 437);
    }
}

void IcuCodePageEncoding::decode(const char* bytes, std::size_t size,
                                 PodBuffer<char16_t>& out) const
{
    Converter converter = openConverter(m_converter);
    if (!m_asciiTransparent) {
        decodeWithIcu(converter.get(), bytes, bytes + size, true, out);
        return;
    }
    // Runs of ASCII are widened here; ICU gets each stretch in between, up to and including the
    // first byte of the next run, after which a new character surely begins.
    std::size_t i = 0;
    while (i < size) {
        const std::size_t ascii =
            asciiruns::widenAscii(reinterpret_cast<const unsigned char*>(bytes) + i, size - i,
                                  out.appendSpace(size - i));
        out.commit(ascii);
        i += ascii;
        if (i >= size)
            break;
        const std::size_t run = nextAsciiRun(bytes, i, size);
        const std::size_t end = run < size ? run + 1 : size;
        decodeWithIcu(converter.get(), bytes + i, bytes + end, true, out);
        i = end;
    }
}

bool IcuCodePageEncoding::decodeInStretches(const char* bytes, std::size_t size,
                                            DecodedStretches& into) const
{
    if (!m_asciiTransparent)
        return false;
    Converter converter = openConverter(m_converter);
    // The stretches between runs of ASCII are cut as decode() cuts them.
    PodBuffer<char16_t> units;
    std::size_t i = 0;
    while (i < size) {
        i += into.ascii(bytes + i, size - i);
        if (i >= size)
            break;
        const std::size_t run = nextAsciiRun(bytes, i, size);
        const std::size_t end = run < size ? run + 1 : size;
        units.clear();
        decodeWithIcu(converter.get(), bytes + i, bytes + end, true, units);
        into.text(units.data(), units.size());
        i = end;
    }
    return true;
}

std::unique_ptr<TextEncoder> IcuCodePageEncoding::newEncoder() const
{
    return std::make_unique<IcuEncoder>(m_converter, m_asciiTransparent);
}

std::size_t IcuCodePageEncoding::undecodableBytes(const char* bytes, std::size_t size,
                                                 bool complete) const
{
    Converter converter = openConverter(m_converter);
    std::size_t bad = 0;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), toUnicodeCounting, &bad, nullptr, nullptr, &error);
    if (U_FAILURE(error))
        throw InvalidCodePage();
    PodBuffer<char16_t> units;
    constexpr std::size_t step = 1 << 16;
    for (std::size_t at = 0; at < size; at += step) {
        const std::size_t end = std::min(size, at + step);
        units.clear();
        decodeWithIcu(converter.get(), bytes + at, bytes + end, complete && end == size, units);
    }
    return bad;
}

std::size_t IcuCodePageEncoding::wholeCharacters(const char* bytes, std::size_t size) const
{
    if (kind() == Kind::Utf7)
        return 0; // base64 runs carry bits from byte to byte
    Converter converter = openConverter(m_converter);
    if (ucnv_getMaxCharSize(converter.get()) == 1)
        return size;
    // ICU keeps the bytes of a character the input cuts short: what it does not decode yet.
    PodBuffer<char16_t> units;
    decodeWithIcu(converter.get(), bytes, bytes + size, false, units);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t pending = ucnv_toUCountPending(converter.get(), &error);
    return U_SUCCESS(error) ? size - std::size_t(std::clamp<int32_t>(pending, 0, int32_t(size)))
                            : 0;
}

} // namespace txtmerge
