#pragma once

#include "base/PodBuffer.h"

#include <cstddef>
#include <memory>

namespace txtmerge {

class ByteSink;
class TextEncoder;
class TextEncoding;
class YieldTimer;

// Writes stored text (see StoredText.h) to a file in one of the six encodings, preamble first,
// handing the system large blocks. UTF-8 needs no encoding: large runs are written straight
// from the store; code pages where ASCII is ASCII get runs of it copied as they are.
class StoredTextWriter
{
public:
    // loneSurrogates: whether the stored text may hold a lone surrogate, which UTF-8 replaces.
    StoredTextWriter(ByteSink& file, const TextEncoding& encoding, bool loneSurrogates);
    ~StoredTextWriter();

    // Adds stored bytes that begin and end on character boundaries (whole lines, say).
    // Throws EWriteError.
    void add(const char* bytes, std::size_t size, YieldTimer* timer = nullptr);
    // From now on the stored text may hold a lone surrogate.
    void noteLoneSurrogates() { m_loneSurrogates = true; }
    // Writes what is still held. Throws EWriteError.
    void finish();
    // The characters so far that the encoding cannot hold, written as its substitute.
    std::uint64_t unencodableCharacters() const;

private:
    void flushFullBlock();
    // The three ways of adding: straight as UTF-8, through the encoder in chunks, and through the
    // encoder with runs of ASCII passed by it.
    void addUtf8(const char* bytes, std::size_t size, YieldTimer* timer);
    void encode(const char* bytes, std::size_t size, YieldTimer* timer);
    void addPassingAscii(const char* bytes, std::size_t size, YieldTimer* timer);

    ByteSink& m_file;
    std::unique_ptr<TextEncoder> m_encoder;  // none for UTF-8
    bool m_loneSurrogates;
    PodBuffer<char> m_block;
    PodBuffer<char16_t> m_chunk;
};

} // namespace txtmerge
