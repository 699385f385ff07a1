#include "LineFile.h"

#include "InputFile.h"

#include "text/LineDecoding.h"
#include "text/LineList.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "text/TextEncoding.h"


#include <cstring>
#include <limits>

namespace txtmerge {

namespace {

// Buffers reused from one load to the next, so that merging many files touches no new memory.
struct LoadScratch
{
    PodBuffer<char> bytes;
    PodBuffer<char16_t> text;
    LineList spare;

    void trim()
    {
        constexpr std::size_t keep = std::size_t(256) << 20;
        if (bytes.capacity() > keep)
            bytes.release();
        if (text.capacity() > keep / 2)
            text.release();
        spare.Clear();
        spare.releaseSpare();
    }
};

LoadScratch& loadScratch()
{
    thread_local LoadScratch scratch;
    return scratch;
}

// Reads the whole file as it is at opening. A file that shrinks meanwhile gives what was there:
// nothing is invented.
void readWholeFile(const QString& fileName, PodBuffer<char>& bytes)
{
    InputFile file(NativePath(fileName));
    // A file larger than the address space cannot be held whole: never a part of it.
    if (file.size() >= std::numeric_limits<std::size_t>::max() / 2)
        throw OutOfMemory();
    const auto size = std::size_t(file.size());
    bytes.clear();
    char* at = bytes.appendSpace(size);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t got = file.read(at + done, size - done);
        if (got == 0)
            break;
        done += got;
    }
    bytes.commit(done);
}

bool startsWith(const PodBuffer<char>& bytes, const QByteArray& prefix)
{
    return !prefix.isEmpty() && bytes.size() >= std::size_t(prefix.size()) &&
           std::memcmp(bytes.data(), prefix.constData(), std::size_t(prefix.size())) == 0;
}

} // namespace

void LoadFromFile(LineList& lines, const QString& fileName, const TextEncoding& encoding)
{
    LoadScratch& scratch = loadScratch();
    try {
        readWholeFile(fileName, scratch.bytes);
        const std::size_t skip = startsWith(scratch.bytes, encoding.preamble())
                                     ? std::size_t(encoding.preamble().size())
                                     : 0;
        const char* const body = scratch.bytes.data() + skip;
        const std::size_t size = scratch.bytes.size() - skip;
        // Decode into the spare list and swap, so that a failure leaves this list unchanged.
        scratch.spare.Clear();
        AppendDecodedLines(scratch.spare, body, size, encoding, scratch.text);
        lines.swap(scratch.spare);
    } catch (...) {
        scratch.trim();
        throw;
    }
    scratch.trim();
}

} // namespace txtmerge
