#pragma once

#include "conversion/ScriptConversion.h"
#include "io/LineReadAhead.h"

#include <deque>
#include <exception>
#include <memory>

namespace txtmerge {

// The pieces of the merge's input in their order, each converted (when the job asks for a
// conversion) by the conversion's threads a few pieces ahead of whoever takes them, so that
// several pieces, small files or parts of a large one, are converted at once.
class ConvertedPieces
{
public:
    // conversion: null for none; it, reader and workers outlive this. piecesAhead: how many
    // pieces are converted at once beyond the one taken (see MemoryPlan), at least 1; the reader
    // must have as many more.
    ConvertedPieces(LineReadAhead& reader, ScriptConversion* conversion, WorkerThreads& workers,
                    int piecesAhead);
    ~ConvertedPieces();  // waits for the conversions under way
    ConvertedPieces(const ConvertedPieces&) = delete;
    ConvertedPieces& operator=(const ConvertedPieces&) = delete;

    // As LineReadAhead::next(), converted; a failure of the reader comes in its place in the
    // order, after the pieces read before it.
    std::unique_ptr<LinePiece> next();
    void giveBack(std::unique_ptr<LinePiece> piece) { m_reader.giveBack(std::move(piece)); }

private:
    struct Ahead
    {
        std::unique_ptr<LinePiece> piece;  // null: the reader's end or failure
        ScriptConversion::Ticket ticket;
        std::exception_ptr failure;
    };

    LineReadAhead& m_reader;
    ScriptConversion* m_conversion;
    WorkerThreads& m_workers;
    const std::size_t m_piecesAhead;
    std::deque<Ahead> m_ahead;
    bool m_ended = false;  // the reader has given its last piece or its failure
};

} // namespace txtmerge
