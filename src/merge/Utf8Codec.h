#pragma once

#include "PodBuffer.h"

#include <cstddef>
#include <cstdint>

// Bulk UTF-8 conversion with a fast path for runs of ASCII.

// Decodes size bytes into out, which must hold at least size units (no sequence yields more
// units than it has bytes). Each maximal subpart of an ill-formed sequence becomes one U+FFFD,
// as Unicode recommends, and decoding goes on after it. Returns the number of units written.
std::size_t decodeUtf8(const char* bytes, std::size_t size, char16_t* out);

// Widen or narrow the leading run of ASCII (below 0x80) and return its length. out must have
// room for size values.
std::size_t widenAsciiPrefix(const char* bytes, std::size_t size, char16_t* out);
std::size_t narrowAsciiPrefix(const char16_t* text, std::size_t size, char* out);

// Encodes size units into out, which must hold at least 3 * size bytes. A surrogate that is not
// part of a pair becomes U+FFFD. Returns the number of bytes written.
std::size_t encodeUtf8(const char16_t* text, std::size_t size, char* out);
