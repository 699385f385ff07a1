#pragma once

#include "TextEncoding.h"

namespace txtmerge {

// "Unicode" (UTF-16 little-endian, 1200, FF FE) and "Unicode big endian" (1201, FE FF).
// Every two bytes are one code unit; nothing is validated, a last odd byte is ignored.
class Utf16Encoding final : public TextEncoding
{
public:
    enum ByteOrder { LittleEndian, BigEndian };
    explicit Utf16Encoding(ByteOrder order);
    void decode(const char* bytes, std::size_t size, PodBuffer<char16_t>& out) const override;
    std::unique_ptr<TextEncoder> newEncoder() const override;
    std::size_t undecodableBytes(const char* bytes, std::size_t size,
                                 bool complete) const override;
    std::size_t wholeCharacters(const char* bytes, std::size_t size) const override;

private:
    ByteOrder m_order;
};

} // namespace txtmerge
