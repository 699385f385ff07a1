#include "StoredTextWriter.h"

#include "ByteSink.h"
#include "text/StoredText.h"
#include "encoding/TextEncoding.h"
#include "base/YieldTimer.h"

#include <QStringView>

#include "base/AsciiRuns.h"

#include <algorithm>

namespace txtmerge {

namespace {
// Bytes are handed to the system in blocks of this size, so the whole encoded text is never held
// at once.
constexpr std::size_t blockSize = std::size_t(1) << 20;
// Stored bytes handed to the encoder at once: their UTF-16 form stays in the cache.
constexpr std::size_t chunkBytes = std::size_t(32) << 10;
// Runs of ASCII shorter than this stay with the encoder: leaving it costs more than they save.
constexpr std::size_t asciiRunWorthIt = 16;
// The number of leading bytes below 0x80.
std::size_t asciiPrefix(const char* bytes, std::size_t size)
{
    return asciiruns::asciiPrefix(reinterpret_cast<const unsigned char*>(bytes), size);
}

} // namespace

StoredTextWriter::StoredTextWriter(ByteSink& file, const TextEncoding& encoding,
                                   bool loneSurrogates)
    : m_file(file), m_loneSurrogates(loneSurrogates)
{
    if (encoding.kind() != TextEncoding::Kind::Utf8)
        m_encoder = encoding.newEncoder();
    const QByteArray& preamble = encoding.preamble();
    m_block.append(preamble.constData(), std::size_t(preamble.size()));
}

StoredTextWriter::~StoredTextWriter() = default;

void StoredTextWriter::flushFullBlock()
{
    if (m_block.size() >= blockSize) {
        m_file.write(m_block.data(), m_block.size());
        m_block.clear();
    }
}

void StoredTextWriter::addPassingAscii(const char* bytes, std::size_t size, YieldTimer* timer)
{
    // Runs of ASCII are copied as they are; the encoder gets the stretches in between, each with
    // the first ASCII byte after it, so that it has written everything before the next run.
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < size) {
        const std::size_t ascii = asciiPrefix(bytes + i, size - i);
        m_block.append(bytes + i, ascii);
        i += ascii;
        flushFullBlock();
        if (i >= size)
            break;
        std::size_t end = i;
        for (;;) {
            while (end < size && in[end] >= 0x80)
                ++end;
            const std::size_t run = asciiPrefix(bytes + end, size - end);
            if (run >= asciiRunWorthIt || end + run >= size) {
                end = std::min(size, end + 1);  // up to and including the run's first byte
                break;
            }
            end += run;
        }
        encode(bytes + i, end - i, timer);
        i = end;
    }
}

void StoredTextWriter::encode(const char* bytes, std::size_t size, YieldTimer* timer)
{
    while (size > 0) {
        const std::size_t take =
            storedtext::characterBoundary(bytes, std::min(size, chunkBytes));
        char16_t* units = m_chunk.appendSpace(take);
        const std::size_t count = storedtext::toUtf16(bytes, take, units);
        m_encoder->encode(QStringView(units, qsizetype(count)), m_block);
        m_chunk.clear();
        flushFullBlock();
        bytes += take;
        size -= take;
        if (timer)
            timer->check();
    }
}

void StoredTextWriter::add(const char* bytes, std::size_t size, YieldTimer* timer)
{
    if (m_encoder && m_encoder->keepsAsciiAsIs())
        addPassingAscii(bytes, size, timer);
    else if (m_encoder)
        encode(bytes, size, timer);
    else
        addUtf8(bytes, size, timer);
}

void StoredTextWriter::addUtf8(const char* bytes, std::size_t size, YieldTimer* timer)
{
    while (size > 0) {
        const std::size_t take = storedtext::characterBoundary(bytes, std::min(size, blockSize));
        if (m_loneSurrogates) {
            storedtext::copyAsUtf8(bytes, take, m_block.appendSpace(take));
            m_block.commit(take);
        } else if (take >= blockSize / 4) {
            // The store is the UTF-8 body already: a large run goes out without a copy.
            m_file.write(m_block.data(), m_block.size());
            m_block.clear();
            m_file.write(bytes, take);
        } else {
            m_block.append(bytes, take);
        }
        flushFullBlock();
        bytes += take;
        size -= take;
        if (timer)
            timer->check();
    }
}

void StoredTextWriter::finish()
{
    if (m_encoder)
        m_encoder->finish(m_block);
    m_file.write(m_block.data(), m_block.size());
    m_block.clear();
}

std::uint64_t StoredTextWriter::unencodableCharacters() const
{
    return m_encoder ? m_encoder->unencodableCharacters() : 0;
}

} // namespace txtmerge
