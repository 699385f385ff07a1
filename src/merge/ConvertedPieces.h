#pragma once

#include "conversion/ScriptConversion.h"
#include "io/LineReadAhead.h"
#include "rules/LineCleanup.h"

#include <deque>
#include <exception>
#include <memory>

namespace txtmerge {

class PieceCleanup;

// The pieces of the merge's input in their order, each cleaned (when the job has cleanup rules,
// see PieceCleanup) and then converted (when it asks for a conversion) by the merge's workers a
// few pieces ahead of whoever takes them, so that several pieces, small files or parts of a
// large one, are made ready at once.
class ConvertedPieces
{
public:
    // conversion, cleanup: null for none; they, reader and workers outlive this. piecesAhead:
    // how many pieces are made ready at once beyond the one taken (see MemoryPlan), at least 1;
    // the reader must have as many more.
    ConvertedPieces(LineReadAhead& reader, ScriptConversion* conversion, WorkerThreads& workers,
                    int piecesAhead, PieceCleanup* cleanup = nullptr);
    ~ConvertedPieces(); // waits for the work under way
    ConvertedPieces(const ConvertedPieces&) = delete;
    ConvertedPieces& operator=(const ConvertedPieces&) = delete;

    // As LineReadAhead::next(), cleaned and converted, the cleanup's part in order done (see
    // PieceCleanup::inOrder); a failure of the reader comes in its place in the order, after the
    // pieces read before it.
    std::unique_ptr<LinePiece> next();
    void giveBack(std::unique_ptr<LinePiece> piece) { m_reader.giveBack(std::move(piece)); }

private:
    class Preparation;
    struct Ahead
    {
        std::unique_ptr<LinePiece> piece; // null: the reader's end or failure
        std::shared_ptr<Preparation> preparation;
        std::uint64_t sequence = 0;
        std::exception_ptr failure;
    };

    LineReadAhead& m_reader;
    ScriptConversion* m_conversion;
    PieceCleanup* m_cleanup;
    WorkerThreads& m_workers;
    const std::size_t m_piecesAhead;
    std::deque<Ahead> m_ahead;
    std::uint64_t m_sequence = 0; // of the next piece read
    bool m_ended = false;         // the reader has given its last piece or its failure
};

} // namespace txtmerge
