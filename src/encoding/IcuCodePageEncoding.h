#pragma once

#include "TextEncoding.h"

namespace txtmerge {

// A code page served by an ICU converter: the "ANSI" code page of the locale, US-ASCII, UTF-7
// and the legacy code pages that detection finds. Decoding is lenient (bytes that form no character become U+FFFD); a character that the
// code page cannot hold is written as "?".
class IcuCodePageEncoding final : public TextEncoding
{
public:
    // Throw EEncodingError when ICU has no table for the code page.
    static std::unique_ptr<TextEncoding> create(Kind kind, int codePage);
    // US-ASCII (20127), or code page 437 where the former is missing.
    static std::unique_ptr<TextEncoding> createAscii();

    // The ICU converter name for a Windows code page number, or nullptr.
    static const char* converterName(int codePage);

    void decode(const char* bytes, std::size_t size, PodBuffer<char16_t>& out) const override;
    std::unique_ptr<TextEncoder> newEncoder() const override;
    std::size_t undecodableBytes(const char* bytes, std::size_t size,
                                 bool complete) const override;
    std::size_t wholeCharacters(const char* bytes, std::size_t size) const override;
    // Where ASCII is plain ASCII, runs of it go straight into the list.
    bool decodeInStretches(const char* bytes, std::size_t size,
                           DecodedStretches& into) const override;

private:
    IcuCodePageEncoding(Kind kind, int codePage, const char* converter);
    const char* m_converter;
    bool m_asciiTransparent;  // ASCII runs may skip the converter; see isAsciiTransparent
};

} // namespace txtmerge
