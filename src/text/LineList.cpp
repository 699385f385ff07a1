/*
 * Edits and reads a list of lines kept as one text buffer plus one end offset per line. The
 * storedtext functions convert and split the text, while the code here keeps the two buffers in
 * step, so that each line's start is the end of the one before. Text in pieces goes through the
 * Add...Piece calls with one shared state, and EndPieces must follow the last of them.
 */
#include "LineList.h"


#include <cstring>

namespace txtmerge {

void LineList::Clear()
{
    m_text.clear();
    m_ends.clear();
    m_loneSurrogates = false;
}

void LineList::Add(QStringView line)
{
    // Room for the end offset is made before any text is written, so that the push_back below need
    // not grow the buffer.
    m_ends.reserve(m_ends.size() + 1);
    m_loneSurrogates |= storedtext::appendUtf16(reinterpret_cast<const char16_t*>(line.utf16()),
                                                std::size_t(line.size()), m_text);
    m_text.append("\r\n", 2);
    m_ends.push_back(m_text.size());
}

void LineList::AddStrings(const LineList& other)
{
    // Growing the buffers could move the very text being read, so a list added to itself is copied
    // first.
    if (&other == this) {
        LineList copy(other);
        AddStrings(copy);
        return;
    }
    const std::uint64_t base = m_text.size();
    reserveFor(other);
    std::uint64_t* ends = m_ends.appendSpace(other.m_ends.size());
    m_text.append(other.m_text.data(), other.m_text.size());
    // The other list's offsets count from its own start: with 10 bytes already here, its ends 4
    // and 9 become 14 and 19.
    for (std::size_t i = 0; i < other.m_ends.size(); ++i)
        ends[i] = base + other.m_ends[i];
    m_ends.commit(other.m_ends.size());
    m_loneSurrogates |= other.m_loneSurrogates;
}

void LineList::Assign(const LineList& other)
{
    if (&other == this)
        return;
    m_text.reserve(other.m_text.size());
    m_ends.reserve(other.m_ends.size());
    Clear();
    AddStrings(other);
}

QString LineList::operator[](qsizetype index) const
{
    const Bytes line = storedBytes(index);
    // One UTF-16 unit per stored byte is always enough, since a character of one to three bytes
    // gives one unit and one of four bytes gives two.
    QString text(qsizetype(line.size), Qt::Uninitialized);
    const std::size_t units =
        storedtext::toUtf16(line.data, line.size, reinterpret_cast<char16_t*>(text.data()));
    text.truncate(qsizetype(units));
    return text;
}

void LineList::AddText(const char16_t* text, std::size_t size)
{
    SplitState state;
    AddTextPiece(text, size, state);
    EndPieces(state);
}

void LineList::AddTextPiece(const char16_t* text, std::size_t size, SplitState& state)
{
    m_loneSurrogates |= storedtext::appendUtf16LinePiece(text, size, m_text, m_ends, state);
}

std::size_t LineList::AddAsciiPiece(const char* bytes, std::size_t size, SplitState& state)
{
    return storedtext::appendUtf8LinePiece(bytes, size, m_text, m_ends, state, true);
}

void LineList::AddUtf8Piece(const char* bytes, std::size_t size, SplitState& state)
{
    storedtext::appendUtf8LinePiece(bytes, size, m_text, m_ends, state);
}

void LineList::EndPieces(SplitState& state) { storedtext::endLines(m_text, m_ends, state); }

void LineList::AddUtf8Text(const char* bytes, std::size_t size)
{
    storedtext::appendUtf8Lines(bytes, size, m_text, m_ends);
}

std::size_t LineList::memoryUsed() const
{
    return m_text.capacity() + m_ends.capacity() * sizeof(std::uint64_t);
}

} // namespace txtmerge
