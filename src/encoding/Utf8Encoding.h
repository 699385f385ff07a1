/*
 * Declares the UTF-8 kind of TextEncoding, which adds no fields of its own: it converts both ways
 * and lets a caller check or cut input that arrives in blocks.
 */
#pragma once

#include "TextEncoding.h"

namespace txtmerge {

// "UTF-8": code page 65001, preamble EF BB BF.
class Utf8Encoding final : public TextEncoding
{
public:
    Utf8Encoding();
    void decode(const char* bytes, std::size_t size, PodBuffer<char16_t>& out) const override;
    std::unique_ptr<TextEncoder> newEncoder() const override;
    std::size_t undecodableBytes(const char* bytes, std::size_t size,
                                 bool complete) const override;
    std::size_t wholeCharacters(const char* bytes, std::size_t size) const override;
};

} // namespace txtmerge
