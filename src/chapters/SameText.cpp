/*
 * Compares two files by the stored bytes of their decoded lines, so files in different encodings
 * can still be equal. Each stream hides where its pieces end, and the loop compares what both have
 * ready, takes that much from each and asks again.
 */
#include "SameText.h"

#include "DecodedText.h"

#include <algorithm>
#include <cstring>

namespace txtmerge {

namespace {

// The stored bytes of a file's lines as one stream, whatever its pieces.
class StoredStream
{
public:
    StoredStream(const QByteArray& path, const TextEncoding& encoding) : m_text(path, &encoding, 0)
    {
    }
    // The bytes not yet taken; empty at the end.
    std::size_t available()
    {
        // A loop, since a new piece may add no stored bytes.
        while (m_at == m_text.lines().storedSize()) {
            if (!m_text.next())
                return 0;
            m_at = 0;
        }
        return m_text.lines().storedSize() - m_at;
    }
    const char* data() const { return m_text.lines().storedText(0) + m_at; }
    void take(std::size_t bytes) { m_at += bytes; }
    bool incomplete() const { return m_text.incomplete(); }

private:
    DecodedText m_text;
    std::size_t m_at = 0;
};

} // namespace

bool SameDecodedText(const QByteArray& first, const TextEncoding& firstEncoding,
                     const QByteArray& second, const TextEncoding& secondEncoding)
{
    StoredStream a(first, firstEncoding), b(second, secondEncoding);
    for (;;) {
        const std::size_t inA = a.available(), inB = b.available();
        // Equal only if both run out in the same round and neither stream reports itself
        // incomplete.
        if (inA == 0 || inB == 0)
            return inA == inB && !a.incomplete() && !b.incomplete();
        // With 10 bytes ready in one and 4 in the other, 4 are compared and 6 wait.
        const std::size_t size = std::min(inA, inB);
        if (std::memcmp(a.data(), b.data(), size) != 0)
            return false;
        a.take(size);
        b.take(size);
    }
}

} // namespace txtmerge
