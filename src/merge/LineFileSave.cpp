#include "LineList.h"

#include "SafeFileWriter.h"
#include "StoredText.h"
#include "TextEncoding.h"
#include "YieldTimer.h"

#include <algorithm>

namespace {
// Encoded bytes are handed to the system in blocks of this size, so the whole encoded text is
// never held at once.
constexpr std::size_t blockSize = std::size_t(4) << 20;
// Stored bytes handed to the encoder at once: the chunk's UTF-16 form stays in the cache.
constexpr std::size_t chunkBytes = std::size_t(32) << 10;
} // namespace

void LineList::SaveToFile(const QString& fileName, const TextEncoding& encoding,
                          const std::function<void()>& yield) const
{
    YieldTimer timer(yield);
    SafeFileWriter file(fileName);
    const QByteArray& preamble = encoding.preamble();

    if (encoding.kind() == TextEncoding::Kind::Utf8) {
        // The store is the UTF-8 body already, line breaks included.
        PodBuffer<char> block;
        block.append(preamble.constData(), std::size_t(preamble.size()));
        std::size_t done = 0;
        if (!m_loneSurrogates) {
            const std::size_t head = std::min(m_text.size(), blockSize - block.size());
            block.append(m_text.data(), head);
            file.write(block.data(), block.size());
            for (done = head; done < m_text.size(); done += blockSize) {
                timer.check();
                file.write(m_text.data() + done, std::min(blockSize, m_text.size() - done));
            }
        } else {
            file.write(block.data(), block.size());
            while (done < m_text.size()) {
                timer.check();
                const std::size_t size = storedtext::characterBoundary(
                    m_text.data() + done, std::min(blockSize, m_text.size() - done));
                block.resize(size);
                storedtext::copyAsUtf8(m_text.data() + done, size, block.data());
                file.write(block.data(), size);
                done += size;
            }
        }
        file.commit();
        return;
    }

    std::unique_ptr<TextEncoder> encoder = encoding.newEncoder();
    PodBuffer<char> block;
    // Room for a full block, or for the whole text when that is smaller: no encoding here takes
    // more than three bytes for a unit, and a small list need not cost megabytes.
    block.reserve(std::min(blockSize + blockSize / 4, 3 * m_text.size() + 64));
    block.append(preamble.constData(), std::size_t(preamble.size()));
    PodBuffer<char16_t> chunk;
    chunk.resize(std::min(chunkBytes, m_text.size()));
    for (std::size_t done = 0; done < m_text.size();) {
        const std::size_t size = storedtext::characterBoundary(
            m_text.data() + done, std::min(chunkBytes, m_text.size() - done));
        const std::size_t units = storedtext::toUtf16(m_text.data() + done, size, chunk.data());
        encoder->encode(QStringView(chunk.data(), qsizetype(units)), block);
        done += size;
        if (block.size() >= blockSize) {
            file.write(block.data(), block.size());
            block.clear();
        }
        timer.check();
    }
    encoder->finish(block);
    file.write(block.data(), block.size());
    file.commit();
}
