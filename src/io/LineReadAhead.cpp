/*
 * Sends a pool of pieces round between two threads. The helper in run() takes a spare piece, fills
 * it with decoded lines and posts it to the ready queue; the taker gets it from next() and returns
 * it with giveBack(). When no piece is spare the helper waits, which bounds the memory, so a taker
 * that keeps its pieces stalls it. One mutex guards both queues and the flags, and one condition
 * variable serves both sides.
 */
#include "LineReadAhead.h"

#include "base/Errors.h"
#include "base/RegularFile.h"
#include "base/ThreadName.h"
#include "encoding/TextEncoding.h"
#include "FileChunkReader.h"
#include "FileEncodingDetection.h"
#include "text/LineDecoding.h"

#include <new>

namespace txtmerge {

namespace {
// Pieces in flight: one being filled, one waiting, one being merged.
constexpr int pieceCount = 3;

// What detection makes of a file that did not decode in the encoding chosen for it; null when
// the file cannot be read again (it may have gone since).
const TextEncoding* suggestionFor(const QByteArray& path)
{
    // The file is read again here only for a hint, so a failure to read it must not end the merge.
    try {
        return &DetectFileEncoding(path);
    } catch (const Exception&) {
        return nullptr;
    }
}
} // namespace

LineReadAhead::LineReadAhead(std::vector<Input> inputs, std::size_t pieceBytes, bool openOnly,
                             int morePieces, bool cutLongLines)
    : m_inputs(std::move(inputs)), m_pieceBytes(pieceBytes), m_openOnly(openOnly),
      m_cutLongLines(cutLongLines)
{
    for (int i = 0; i < pieceCount + morePieces; ++i)
        m_spare.push_back(std::make_unique<LinePiece>());
    // Started last, since run() draws on the pool filled above.
    m_thread = std::thread([this] {
        NameThisThread("reader");
        run();
    });
}

LineReadAhead::~LineReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so the helper cannot miss it between testing its condition and going
        // to sleep. It takes effect in takeSpare(): a piece being filled is finished first.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::unique_ptr<LinePiece> LineReadAhead::next()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished; });
    // Pieces made before a failure are given out before it is thrown.
    if (!m_ready.empty()) {
        std::unique_ptr<LinePiece> piece = std::move(m_ready.front());
        m_ready.pop_front();
        return piece;
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
    return nullptr;
}

void LineReadAhead::giveBack(std::unique_ptr<LinePiece> piece)
{
    {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(piece));
    }
    m_changed.notify_all();
}

std::unique_ptr<LinePiece> LineReadAhead::takeSpare()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_spare.empty() || m_stop; });
    if (m_stop)
        return nullptr;
    std::unique_ptr<LinePiece> piece = std::move(m_spare.back());
    m_spare.pop_back();
    // A returned piece still holds its old values. They are reset one by one, so a field added to
    // LinePiece needs a line here too.
    const LinePiece empty;
    piece->file = empty.file;
    piece->skipped = piece->first = piece->last = false;
    piece->fileBytes = 0;
    piece->encoding = nullptr;
    piece->undecodableBytes = 0;
    piece->suggested = nullptr;
    piece->firstLineContinues = piece->lastLineOpen = false;
    piece->lines.Clear();
    return piece;
}

void LineReadAhead::post(std::unique_ptr<LinePiece> piece)
{
    {
        std::lock_guard lock(m_mutex);
        m_ready.push_back(std::move(piece));
    }
    m_changed.notify_all();
}

void LineReadAhead::run()
{
    std::exception_ptr failure;
    try {
        PodBuffer<char> bytes;
        PodBuffer<char16_t> scratch;
        for (qsizetype index = 0; index < qsizetype(m_inputs.size()); ++index) {
            const Input& input = m_inputs[std::size_t(index)];
            std::unique_ptr<LinePiece> piece = takeSpare();
            if (!piece)
                return;
            piece->file = index;
            if (!IsRegularFile(input.path)) {
                piece->skipped = true;
                post(std::move(piece));
                continue;
            }
            const TextEncoding& encoding =
                input.encoding ? *input.encoding
                : m_openOnly   ? TextEncoding::UTF8()
                               : DetectFileEncoding(input.path);
            FileChunkReader reader(input.path, encoding, m_pieceBytes, m_cutLongLines);
            piece->first = true;
            piece->encoding = &encoding;
            std::uint64_t consumed = 0;
            std::uint64_t undecodable = 0;
            bool afterCr = false, lineOpen = false; // where the piece before ended
            // Each filled piece is posted at once and another taken, so the file's end is reported
            // by a further piece, mostly without lines: a 100-byte file read in one chunk gives a
            // first piece with fileBytes 100, then a last one with 0.
            while (!m_openOnly && reader.next(bytes)) {
                piece->firstLineContinues = lineOpen;
                undecodable += AppendDecodedPiece(piece->lines, bytes.data(), bytes.size(),
                                                  encoding, scratch, afterCr, lineOpen);
                // Only a cut within a line leaves one open: the file's last line is whole.
                lineOpen = lineOpen && reader.cutInLine();
                piece->lastLineOpen = lineOpen;
                piece->fileBytes = reader.bytesRead() - consumed;
                consumed = reader.bytesRead();
                post(std::move(piece));
                if (!(piece = takeSpare()))
                    return;
                piece->file = index;
                piece->encoding = &encoding;
            }
            // A cut that fell at the very end of the file: the line it left open ends here.
            if (lineOpen) {
                // With 16-byte chunks, a file of 16 ASCII letters and no break can be cut after
                // the last letter, and then next() finds nothing more. The piece before promised a
                // continuation, so an empty line supplies it.
                piece->firstLineContinues = true;
                piece->lines.AddStored(nullptr, 0);
            }
            piece->last = true;
            piece->fileBytes = reader.bytesRead() - consumed;
            piece->undecodableBytes = undecodable;
            if (undecodable != 0)
                piece->suggested = input.encoding ? suggestionFor(input.path) : &encoding;
            post(std::move(piece));
        }
    } catch (const std::bad_alloc&) {
        failure = std::make_exception_ptr(OutOfMemory());
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(m_mutex);
        // Stored together with m_finished under one lock, so next() cannot take a failure for the
        // normal end.
        m_failure = failure;
        m_finished = true;
    }
    m_changed.notify_all();
}

} // namespace txtmerge
