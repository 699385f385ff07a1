#include "ConvertedPieces.h"

#include <algorithm>

namespace txtmerge {

ConvertedPieces::ConvertedPieces(LineReadAhead& reader, ScriptConversion* conversion,
                                 WorkerThreads& workers, int piecesAhead)
    : m_reader(reader), m_conversion(conversion), m_workers(workers),
      m_piecesAhead(std::size_t(std::max(piecesAhead, 1)))
{
}

ConvertedPieces::~ConvertedPieces()
{
    // A piece's lines are the conversion's until it is through with them.
    for (const Ahead& ahead : m_ahead) {
        if (ahead.ticket) {
            try {
                ScriptConversion::wait(ahead.ticket);
            } catch (...) {
            }
        }
    }
}

std::unique_ptr<LinePiece> ConvertedPieces::next()
{
    if (!m_conversion)
        return m_reader.next();
    while (!m_ended && m_ahead.size() < m_piecesAhead) {
        Ahead ahead;
        try {
            ahead.piece = m_reader.next();
        } catch (...) {
            ahead.failure = std::current_exception();
        }
        m_ended = !ahead.piece;
        if (ahead.piece && !ahead.piece->skipped && ahead.piece->lines.Count() > 0)
            ahead.ticket = m_conversion->convertLater(ahead.piece->lines, m_workers);
        m_ahead.push_back(std::move(ahead));
    }
    if (m_ahead.empty())
        return nullptr;
    Ahead ahead = std::move(m_ahead.front());
    m_ahead.pop_front();
    if (ahead.failure)
        std::rethrow_exception(ahead.failure);
    if (ahead.ticket)
        ScriptConversion::wait(ahead.ticket);
    return std::move(ahead.piece);
}

} // namespace txtmerge
