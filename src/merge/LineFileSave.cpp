#include "LineList.h"

#include "SafeFileWriter.h"
#include "TextEncoding.h"

namespace {
// Encoded bytes are handed to the system in blocks of this size, so the whole encoded text is
// never held at once.
constexpr std::size_t blockSize = std::size_t(4) << 20;
} // namespace

void LineList::SaveToFile(const QString& fileName, const TextEncoding& encoding) const
{
    SafeFileWriter file(fileName);
    std::unique_ptr<TextEncoder> encoder = encoding.newEncoder();
    PodBuffer<char> block;
    block.reserve(blockSize + blockSize / 4);
    block.append(encoding.preamble().constData(), std::size_t(encoding.preamble().size()));

    static constexpr char16_t lineBreak[] = u"\r\n";
    for (qsizetype i = 0; i < Count(); ++i) {
        encoder->encode((*this)[i], block);
        encoder->encode(QStringView(lineBreak, 2), block);
        if (block.size() >= blockSize) {
            file.write(block.data(), block.size());
            block.clear();
        }
    }
    encoder->finish(block);
    file.write(block.data(), block.size());
    file.commit();
}
