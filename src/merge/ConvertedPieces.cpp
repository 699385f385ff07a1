/*
 * Keeps a queue of input pieces that workers clean and convert while the caller is busy with
 * earlier ones, and hands them out in the order they were read. A call of next() first tops the
 * queue up from the reader, posting a job for each piece, then waits for the job at the front
 * alone. Jobs may finish in any order, but the cleanup's in-order part runs on the thread that
 * calls next(), so it meets the pieces by rising sequence number.
 */
#include "ConvertedPieces.h"

#include "base/Errors.h"
#include "PieceCleanup.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace txtmerge {

// A piece's work on one of the workers: its cleanup, then its conversion.
class ConvertedPieces::Preparation final : public WorkerThreads::Job
{
public:
    Preparation(LinePiece& piece, std::uint64_t sequence, ScriptConversion* conversion,
                PieceCleanup* cleanup)
        : m_piece(piece), m_sequence(sequence), m_conversion(conversion), m_cleanup(cleanup)
    {
    }
    const LineCleanup::Outcome& outcome() const { return m_outcome; }

protected:
    void perform(unsigned worker) override
    {
        try {
            if (m_cleanup)
                m_cleanup->clean(m_piece, m_sequence, worker, m_outcome);
            // Tested after the cleanup, which may have changed the piece: one skipped or left
            // without lines needs no conversion.
            if (m_conversion && !m_piece.skipped && m_piece.lines.Count() > 0)
                m_conversion->convert(m_piece.lines);
        } catch (const std::bad_alloc&) {
            throw OutOfMemory();
        }
    }

private:
    LinePiece& m_piece;
    const std::uint64_t m_sequence;
    ScriptConversion* const m_conversion;
    PieceCleanup* const m_cleanup;
    LineCleanup::Outcome m_outcome;
};

ConvertedPieces::ConvertedPieces(LineReadAhead& reader, ScriptConversion* conversion,
                                 WorkerThreads& workers, int piecesAhead, PieceCleanup* cleanup)
    : m_reader(reader), m_conversion(conversion), m_cleanup(cleanup), m_workers(workers),
      m_piecesAhead(std::size_t(std::max(piecesAhead, 1)))
{
    // A rule given up stops at a piece not yet under way (see PieceCleanup::givenUpAfter).
    if (m_cleanup && m_piecesAhead >= PieceCleanup::givenUpAfter)
        throw std::logic_error("more pieces ahead than a cleanup rule may be given up after");
}

ConvertedPieces::~ConvertedPieces()
{
    // A piece's lines are the workers' until they are through with them.
    for (const Ahead& ahead : m_ahead) {
        // An entry for the reader's end or failure has no job. What wait() throws is dropped, as
        // an exception leaving a destructor would end the program.
        if (ahead.preparation) {
            try {
                ahead.preparation->wait();
            } catch (...) {
            }
        }
    }
}

std::unique_ptr<LinePiece> ConvertedPieces::next()
{
    if (!m_conversion && !m_cleanup)
        return m_reader.next();
    // With three pieces ahead, the first call reads three and leaves two queued; each later call
    // reads one more until the input ends.
    while (!m_ended && m_ahead.size() < m_piecesAhead) {
        Ahead ahead;
        try {
            ahead.piece = m_reader.next();
        } catch (...) {
            ahead.failure = std::current_exception();
        }
        // A failure leaves the piece null too, so the reader is not asked again after either. The
        // entry is still queued, to be thrown or returned as null in its turn.
        m_ended = !ahead.piece;
        if (ahead.piece) {
            ahead.sequence = m_sequence++;
            ahead.preparation = std::make_shared<Preparation>(*ahead.piece, ahead.sequence,
                                                              m_conversion, m_cleanup);
            m_workers.post(ahead.preparation);
        }
        m_ahead.push_back(std::move(ahead));
    }
    if (m_ahead.empty())
        return nullptr;
    Ahead ahead = std::move(m_ahead.front());
    m_ahead.pop_front();
    if (ahead.failure)
        std::rethrow_exception(ahead.failure);
    if (ahead.preparation) {
        // The worker writes the outcome and the lines, so neither may be touched before this
        // returns.
        ahead.preparation->wait();
        if (m_cleanup)
            m_cleanup->inOrder(*ahead.piece, ahead.sequence, ahead.preparation->outcome());
    }
    return std::move(ahead.piece);
}

} // namespace txtmerge
