/*
 * Converts between UTF-8 and UTF-16 through the codec functions, which write into buffer space
 * reserved for the worst case. It also counts undecodable bytes and finds where a block can be cut
 * without splitting a character; no state is kept between calls.
 */
#include "Utf8Encoding.h"

#include "Utf8Codec.h"

namespace txtmerge {

Utf8Encoding::Utf8Encoding() : TextEncoding(Kind::Utf8, 65001, QByteArray("\xEF\xBB\xBF", 3)) {}

void Utf8Encoding::decode(const char* bytes, std::size_t size, PodBuffer<char16_t>& out) const
{
    // One unit per byte is enough: a four-byte sequence gives only two units.
    char16_t* at = out.appendSpace(size);
    out.commit(decodeUtf8(bytes, size, at));
}

namespace {
class Utf8Encoder final : public TextEncoder
{
public:
    void encode(QStringView text, PodBuffer<char>& out) override
    {
        const auto size = std::size_t(text.size());
        // A unit needs at most three bytes; a surrogate pair takes four for its two units.
        char* at = out.appendSpace(3 * size);
        out.commit(encodeUtf8(reinterpret_cast<const char16_t*>(text.utf16()), size, at));
    }
};
} // namespace

std::unique_ptr<TextEncoder> Utf8Encoding::newEncoder() const
{
    return std::make_unique<Utf8Encoder>();
}

std::size_t Utf8Encoding::undecodableBytes(const char* bytes, std::size_t size,
                                           bool complete) const
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t bad = 0;
    for (std::size_t i = 0; i < size;) {
        if (in[i] < 0x80) {
            ++i;
            continue;
        }
        bool whole = false;
        const std::size_t end = utf8SequenceEnd(in, i, size, whole);
        // With 41 E4 B8, i is 1 and end is 3: nothing is counted if more may come, two bytes if
        // the input is complete.
        if (!whole) {
            if (end >= size && !complete)
                break;  // its rest may follow
            bad += end - i;
        }
        i = end;
    }
    return bad;
}

std::size_t Utf8Encoding::wholeCharacters(const char* bytes, std::size_t size) const
{
    // The last sequence begins at most three continuation bytes before the end.
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t start = size;
    for (int back = 0; back < 4 && start > 0; ++back)
        if ((in[--start] & 0xC0) != 0x80)
            break;
    // start equals size only for empty input, and testing that first keeps in[start] inside the
    // block.
    if (start == size || (in[start] & 0xC0) == 0x80 || in[start] < 0x80)
        return size; // ASCII, or continuation bytes that follow no lead: each its own
    bool whole = false;
    const std::size_t end = utf8SequenceEnd(in, start, size, whole);
    // 41 E4 B8 gives 1, leaving E4 B8 for the next block.
    return !whole && end == size ? start : size; // a sequence the end cuts short goes on
}

} // namespace txtmerge
