// The whole-file load and save of a list of lines, made of the pieces the merge runs (its
// decoders, StoredTextWriter, SafeFileWriter): the tests' way to read and write a file of lines
// in one call, and a reference for the merge's reading in pieces.

#include "LineFile.h"

#include "base/Errors.h"
#include "base/NativePath.h"
#include "base/YieldTimer.h"
#include "io/InputFile.h"
#include "io/SafeFileWriter.h"
#include "io/StoredTextWriter.h"
#include "text/LineDecoding.h"
#include "text/LineList.h"
#include "encoding/TextEncoding.h"

#include <cstring>
#include <limits>

namespace txtmerge {

void LoadFromFile(LineList& lines, const QString& fileName, const TextEncoding& encoding)
{
    InputFile file(NativePath(fileName));
    // A file larger than the address space cannot be held whole: never a part of it.
    if (file.size() >= std::numeric_limits<std::size_t>::max() / 2)
        throw OutOfMemory();
    PodBuffer<char> bytes;
    const auto size = std::size_t(file.size());
    char* at = bytes.appendSpace(size);
    std::size_t done = 0;
    while (done < size) {  // a file that shrinks meanwhile gives what was there
        const std::size_t got = file.read(at + done, size - done);
        if (got == 0)
            break;
        done += got;
    }
    bytes.commit(done);
    const QByteArray& preamble = encoding.preamble();
    const std::size_t skip =
        !preamble.isEmpty() && done >= std::size_t(preamble.size()) &&
                std::memcmp(bytes.data(), preamble.constData(), std::size_t(preamble.size())) == 0
            ? std::size_t(preamble.size())
            : 0;
    // Decoded into a list of its own, so that a failure leaves lines unchanged.
    LineList loaded;
    PodBuffer<char16_t> scratch;
    AppendDecodedLines(loaded, bytes.data() + skip, done - skip, encoding, scratch);
    lines.swap(loaded);
}

void SaveToFile(const LineList& lines, const QString& fileName, const TextEncoding& encoding,
                const std::function<void()>& yield)
{
    YieldTimer timer(yield);
    SafeFileWriter file(fileName);
    StoredTextWriter writer(file, encoding, lines.mayHoldLoneSurrogates());
    writer.add(lines.storedText(0), lines.storedSize(), &timer);
    writer.finish();
    file.commit();
}

} // namespace txtmerge
