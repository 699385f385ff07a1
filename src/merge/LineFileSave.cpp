#include "LineList.h"

#include "SafeFileWriter.h"
#include "TextEncoding.h"
#include "YieldTimer.h"

#include <algorithm>

namespace {
// Encoded bytes are handed to the system in blocks of this size, so the whole encoded text is
// never held at once.
constexpr std::size_t blockSize = std::size_t(4) << 20;
// UTF-16 units of text handed to the encoder at once.
constexpr std::size_t chunkUnits = std::size_t(32) << 10;
} // namespace

void LineList::SaveToFile(const QString& fileName, const TextEncoding& encoding,
                          const std::function<void()>& yield) const
{
    YieldTimer timer(yield, 16);
    SafeFileWriter file(fileName);
    std::unique_ptr<TextEncoder> encoder = encoding.newEncoder();
    PodBuffer<char> block;
    // Room for a full block, or for the whole text when that is smaller: no encoding here takes
    // more than three bytes for a unit, and a small list need not cost megabytes.
    const std::size_t wholeText = 3 * (totalUnits() + 2 * std::size_t(Count())) + 64;
    block.reserve(std::min(blockSize + blockSize / 4, wholeText));
    block.append(encoding.preamble().constData(), std::size_t(encoding.preamble().size()));

    // Lines are gathered with their line breaks into a chunk that stays in the cache, and each
    // chunk is encoded in one call: an encoder has a fixed cost per call, and a line is short.
    PodBuffer<char16_t> chunk;
    chunk.reserve(std::min(chunkUnits, totalUnits() + 2 * std::size_t(Count())));
    auto writeFullBlock = [&] {
        if (block.size() >= blockSize) {
            file.write(block.data(), block.size());
            block.clear();
        }
    };
    auto encodeChunk = [&] {
        if (chunk.empty())
            return;
        encoder->encode(QStringView(chunk.data(), qsizetype(chunk.size())), block);
        chunk.clear();
        writeFullBlock();
        timer.tick();
    };
    static constexpr char16_t lineBreak[] = u"\r\n";
    for (std::size_t i = 0, start = 0; i < m_ends.size(); start = m_ends[i++]) {
        const std::size_t units = m_ends[i] - start;
        if (chunk.size() + units + 2 > chunkUnits)
            encodeChunk();
        if (units + 2 > chunkUnits) {  // a line longer than a chunk goes on its own
            encoder->encode(QStringView(m_text.data() + start, qsizetype(units)), block);
            writeFullBlock();
        } else {
            chunk.append(m_text.data() + start, units);
        }
        chunk.append(lineBreak, 2);
    }
    encodeChunk();
    encoder->finish(block);
    file.write(block.data(), block.size());
    file.commit();
}
