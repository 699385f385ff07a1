#include "Utf16Encoding.h"

#include <QtEndian>

#include <cstring>

namespace txtmerge {

Utf16Encoding::Utf16Encoding(ByteOrder order)
    : TextEncoding(order == LittleEndian ? Kind::Unicode : Kind::BigEndianUnicode,
                   order == LittleEndian ? 1200 : 1201,
                   order == LittleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2)),
      m_order(order)
{
}

namespace {

// Copies units between the host's order and the file's order.
void copyUnits(const char* from, std::size_t units, char* to, Utf16Encoding::ByteOrder order)
{
    // An empty buffer may have no memory at all, and memcpy must never see a null pointer.
    if (units == 0)
        return;
    if (order == Utf16Encoding::LittleEndian)
        qFromLittleEndian<quint16>(from, qsizetype(units), to);
    else
        qFromBigEndian<quint16>(from, qsizetype(units), to);
}

class Utf16Encoder final : public TextEncoder
{
public:
    explicit Utf16Encoder(Utf16Encoding::ByteOrder order) : m_order(order) {}
    void encode(QStringView text, PodBuffer<char>& out) override
    {
        const auto units = std::size_t(text.size());
        char* at = out.appendSpace(2 * units);
        // Swapping is its own inverse, so the same copy serves both directions.
        copyUnits(reinterpret_cast<const char*>(text.utf16()), units, at, m_order);
        out.commit(2 * units);
    }

private:
    Utf16Encoding::ByteOrder m_order;
};

} // namespace

void Utf16Encoding::decode(const char* bytes, std::size_t size, PodBuffer<char16_t>& out) const
{
    const std::size_t units = size / 2;
    char16_t* at = out.appendSpace(units);
    copyUnits(bytes, units, reinterpret_cast<char*>(at), m_order);
    out.commit(units);
}

std::unique_ptr<TextEncoder> Utf16Encoding::newEncoder() const
{
    return std::make_unique<Utf16Encoder>(m_order);
}

std::size_t Utf16Encoding::undecodableBytes(const char*, std::size_t size, bool complete) const
{
    return complete ? size % 2 : 0;  // every pair of bytes is a unit; an odd last byte is lost
}

std::size_t Utf16Encoding::wholeCharacters(const char* bytes, std::size_t size) const
{
    // Whole units; a high surrogate at the end waits for its low half.
    std::size_t whole = size & ~std::size_t(1);
    if (whole >= 2) {
        const auto* last = reinterpret_cast<const unsigned char*>(bytes + whole - 2);
        const unsigned unit =
            m_order == LittleEndian ? last[0] | last[1] << 8 : last[0] << 8 | last[1];
        if (unit >= 0xD800 && unit <= 0xDBFF)
            whole -= 2;
    }
    return whole;
}

} // namespace txtmerge
