#pragma once

#include "text/LineList.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace txtmerge {

class TextEncoding;

// A piece of the merge's input: some lines of one file, decoded, in the file's order; whole
// lines, but for a line longer than a piece, which a reader that may cut long lines hands over
// in parts.
struct LinePiece
{
    qsizetype file = -1;       // the input's place in the list
    bool skipped = false;      // the input is not a regular file and is left out
    bool first = false;        // the file's first piece
    bool last = false;         // the file's last piece
    std::uint64_t fileBytes = 0; // bytes of the file consumed by this piece
    const TextEncoding* encoding = nullptr;  // the file's text is read in it
    // On a file's last piece: how many of its bytes formed no character in that encoding, and,
    // when there were some, the encoding detection finds in the file (null if it cannot tell).
    std::uint64_t undecodableBytes = 0;
    const TextEncoding* suggested = nullptr;
    // The first line goes on with the last of the piece before; the last line goes on in the
    // next piece (its break in the list is not the file's).
    bool firstLineContinues = false;
    bool lastLineOpen = false;
    LineList lines;
};

// Reads and decodes the inputs, one after the other, on a helper thread, a few pieces ahead of
// whoever takes them, so that reading and decoding run beside the rest of the merge. At most a
// few pieces are held at any time, whatever the size of the files. Every regular file gives at
// least one piece (an empty file one without lines), the last marked as such.
class LineReadAhead
{
public:
    struct Input
    {
        QByteArray path;  // the system's bytes
        // Null: the encoding detected in the file (see DetectFileEncoding), on the helper.
        const TextEncoding* encoding = nullptr;
    };
    // openOnly: open each file, so that one that cannot be read is still reported, but read
    // nothing (each file gives one empty piece). morePieces: pieces the taker holds at once
    // beyond one, so that the helper still has one to fill. cutLongLines: a line longer than a
    // piece comes in parts (see LinePiece), for a taker that needs no line whole.
    LineReadAhead(std::vector<Input> inputs, std::size_t pieceBytes, bool openOnly = false,
                  int morePieces = 0, bool cutLongLines = false);
    ~LineReadAhead();  // stops the helper and waits for it
    LineReadAhead(const LineReadAhead&) = delete;
    LineReadAhead& operator=(const LineReadAhead&) = delete;

    // The next piece, waiting for it; null once every input has been given. Rethrows what the
    // helper failed with (EFOpenError, EOutOfMemory). Hand each piece back when done with it.
    std::unique_ptr<LinePiece> next();
    void giveBack(std::unique_ptr<LinePiece> piece);

private:
    void run();
    std::unique_ptr<LinePiece> takeSpare();  // on the helper; null when stopping
    void post(std::unique_ptr<LinePiece> piece);

    const std::vector<Input> m_inputs;
    const std::size_t m_pieceBytes;
    const bool m_openOnly;
    const bool m_cutLongLines;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<LinePiece>> m_ready;
    std::vector<std::unique_ptr<LinePiece>> m_spare;
    std::exception_ptr m_failure;
    bool m_finished = false;  // the helper has posted its last piece or its failure
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace txtmerge
