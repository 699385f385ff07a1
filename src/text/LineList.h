#pragma once

#include "base/PodBuffer.h"
#include "StoredText.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>

namespace txtmerge {

class TextEncoding;

// An ordered list of text lines that keeps duplicates and never sorts. The lines are held
// compactly: all of them in one buffer in their stored form (UTF-8 that also keeps lone
// surrogates, see StoredText.h), each followed by CR LF, and one end offset per line. A gigabyte
// of text costs no heap block and no string header per line, mostly-ASCII text takes one byte a
// character, and saving as UTF-8 writes the buffer as it is.
class LineList
{
public:
    LineList() = default;
    LineList(const LineList& other) { Assign(other); }
    LineList& operator=(const LineList& other)
    {
        Assign(other);
        return *this;
    }
    LineList(LineList&&) noexcept = default;
    LineList& operator=(LineList&&) noexcept = default;

    void Clear();
    // Keeps the first count lines.
    void Truncate(qsizetype count)
    {
        m_ends.resize(std::size_t(count));
        m_text.resize(count == 0 ? 0 : std::size_t(m_ends[std::size_t(count) - 1]));
    }
    void Add(QStringView line);
    void AddStrings(const LineList& other);
    void Assign(const LineList& other);
    qsizetype Count() const { return qsizetype(m_ends.size()); }
    QString operator[](qsizetype index) const;
    QString Strings(qsizetype index) const { return (*this)[index]; }

    // The stored bytes of the line at index, without its line break. Two lines are equal exactly
    // when their stored bytes are.
    struct Bytes
    {
        const char* data;
        std::size_t size;
    };
    Bytes storedBytes(qsizetype index) const
    {
        const std::size_t start = startOf(std::size_t(index));
        return {m_text.data() + start, std::size_t(m_ends[std::size_t(index)] - start - 2)};
    }

    // Appends the lines of text: CR LF, a lone CR and a lone LF each end a line, and a break at
    // the very end makes no empty last line.
    void AddText(const char16_t* text, std::size_t size);
    // The same for a text that comes in pieces: state carries the splitting from one piece to the
    // next, and EndPieces ends the last line. AddAsciiPiece takes the leading bytes below 0x80 and
    // returns how many it took.
    using SplitState = storedtext::SplitState;
    void AddTextPiece(const char16_t* text, std::size_t size, SplitState& state);
    std::size_t AddAsciiPiece(const char* bytes, std::size_t size, SplitState& state);
    // The same for UTF-8 bytes of a piece, decoded as AddUtf8Text decodes them.
    void AddUtf8Piece(const char* bytes, std::size_t size, SplitState& state);
    void EndPieces(SplitState& state);
    // Appends the lines of UTF-8 bytes, decoded as the "UTF-8" encoding decodes them and split as
    // AddText splits, in one pass.
    void AddUtf8Text(const char* bytes, std::size_t size);

    // Appends a line given in its stored form (as storedBytes gives it), without its break.
    void AddStored(const char* bytes, std::size_t size)
    {
        char* at = m_text.appendSpace(size + 2);
        if (size)
            std::memcpy(at, bytes, size);
        at[size] = '\r';
        at[size + 1] = '\n';
        m_text.commit(size + 2);
        const std::uint64_t end = m_text.size();
        m_ends.append(&end, 1);
    }

    // Makes room for other's lines, so that adding them (or some of them) moves no buffer.
    void reserveFor(const LineList& other)
    {
        m_text.reserve(m_text.size() + other.m_text.size());
        m_ends.reserve(m_ends.size() + other.m_ends.size());
    }

    // Bytes of memory in use for the lines.
    std::size_t memoryUsed() const;
    // The stored form of the lines from first on, line breaks included (see StoredText.h).
    const char* storedText(qsizetype first) const { return m_text.data() + startOf(first); }
    bool mayHoldLoneSurrogates() const { return m_loneSurrogates; }
    // Lines added by their stored form (AddStored) from a list that may hold lone surrogates.
    void noteLoneSurrogates(bool may) { m_loneSurrogates = m_loneSurrogates || may; }
    // Bytes of the stored form, line breaks included.
    std::size_t storedSize() const { return m_text.size(); }
    // Bytes the stored form may grow to before its buffer moves.
    std::size_t storedCapacity() const { return m_text.capacity(); }

    void swap(LineList& other) noexcept
    {
        m_text.swap(other.m_text);
        m_ends.swap(other.m_ends);
        std::swap(m_loneSurrogates, other.m_loneSurrogates);
    }

private:
    std::size_t startOf(std::size_t index) const { return index == 0 ? 0 : m_ends[index - 1]; }

    // Lines with their CR LF; each end offset is just after its line's LF.
    PodBuffer<char> m_text;
    PodBuffer<std::uint64_t> m_ends;
    bool m_loneSurrogates = false;  // some line may hold one: a UTF-8 save must replace it
};

} // namespace txtmerge
