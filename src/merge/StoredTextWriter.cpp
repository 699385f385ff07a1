#include "StoredTextWriter.h"

#include "SafeFileWriter.h"
#include "StoredText.h"
#include "TextEncoding.h"
#include "YieldTimer.h"

#include <QStringView>

#include <algorithm>

namespace {
// Bytes are handed to the system in blocks of this size, so the whole encoded text is never held
// at once.
constexpr std::size_t blockSize = std::size_t(4) << 20;
// Stored bytes handed to the encoder at once: their UTF-16 form stays in the cache.
constexpr std::size_t chunkBytes = std::size_t(32) << 10;
} // namespace

StoredTextWriter::StoredTextWriter(SafeFileWriter& file, const TextEncoding& encoding,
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

void StoredTextWriter::add(const char* bytes, std::size_t size, YieldTimer* timer)
{
    while (size > 0) {
        const std::size_t take =
            storedtext::characterBoundary(bytes, std::min(size, m_encoder ? chunkBytes : blockSize));
        if (m_encoder) {
            char16_t* units = m_chunk.appendSpace(take);
            const std::size_t count = storedtext::toUtf16(bytes, take, units);
            m_encoder->encode(QStringView(units, qsizetype(count)), m_block);
            m_chunk.clear();
        } else if (m_loneSurrogates) {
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
