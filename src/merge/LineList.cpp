/*
 * Keeps many lines in two buffers: the units of all lines one after another, and for each line the
 * offset where it ends. A line starts where the one before it ended, so an empty line is just a
 * repeated offset. Text comes in line by line, from another list or as raw text to be split, and
 * every way in must leave the last offset equal to the text's size. KeepOnly() and releaseSpare()
 * later shrink the contents or the memory.
 */
#include "LineList.h"

#include "YieldTimer.h"

#include "Utf8Codec.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void LineList::Clear()
{
    m_text.clear();
    m_ends.clear();
}

void LineList::Add(QStringView line)
{
    // Room for the offset is made first, so that running out of memory cannot leave units in the
    // text that belong to no line.
    m_ends.reserve(m_ends.size() + 1);
    m_text.append(reinterpret_cast<const char16_t*>(line.utf16()), std::size_t(line.size()));
    m_ends.push_back(m_text.size());
}

void LineList::AddStrings(const LineList& other)
{
    // Appending to itself would read from buffers that are growing, hence the copy.
    if (&other == this) {
        LineList copy(other);
        AddStrings(copy);
        return;
    }
    const std::uint64_t base = m_text.size();
    m_text.reserve(m_text.size() + other.m_text.size());
    std::uint64_t* ends = m_ends.appendSpace(other.m_ends.size());
    m_text.append(other.m_text.data(), other.m_text.size());
    // The other list's offsets count from its own start: with 5 units already here, its ends 2 and
    // 3 become 7 and 8.
    for (std::size_t i = 0; i < other.m_ends.size(); ++i)
        ends[i] = base + other.m_ends[i];
    m_ends.commit(other.m_ends.size());
}

void LineList::Assign(const LineList& other)
{
    if (&other == this)
        return;
    // Both buffers grow before the old lines go, so a failure to get memory leaves the list as it
    // was.
    m_text.reserve(other.m_text.size());
    m_ends.reserve(other.m_ends.size());
    Clear();
    AddStrings(other);
}

// The view points into the text buffer and holds only until the list is next changed.
QStringView LineList::operator[](qsizetype index) const
{
    const std::size_t start = startOf(std::size_t(index));
    return QStringView(m_text.data() + start, qsizetype(m_ends[std::size_t(index)] - start));
}

// Splits at CR, LF or CR LF: "a", LF, LF, "b" gives ends 1, 1, 2, the middle line being empty. A
// break at the very end opens no further line. Each call stands alone, so a CR LF cut between two
// calls would count as two breaks.
void LineList::AddText(const char16_t* text, std::size_t size)
{
    // One pass: units are copied until a CR or LF, which ends the line and is not copied.
    char16_t* const out = m_text.appendSpace(size);
    const std::uint64_t base = m_text.size();
    std::size_t i = 0, written = 0;  // written never passes i, so out has room for a full step
    bool lineOpen = false;          // units were taken since the last line break
    while (i < size) {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi16(13), lf = _mm_set1_epi16(10);
        while (i + 8 <= size) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            // All eight units are stored before the breaks are known; those from a break on are
            // overwritten later or left uncommitted.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), units);
            const unsigned breaks = unsigned(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf))));
            // The mask has two bits a unit: a break at unit 3 sets bits 6 and 7, and 6 / 2 gives
            // the 3 units before it.
            const std::size_t plain = breaks ? std::size_t(__builtin_ctz(breaks)) / 2 : 8;
            written += plain;
            i += plain;
            lineOpen |= plain != 0;
            if (breaks)
                break;
        }
#endif
        // Takes the last units, fewer than eight, or everything when SSE2 is not there; after a
        // break found above it stops at once.
        while (i < size && text[i] != 13 && text[i] != 10) {
            out[written++] = text[i++];
            lineOpen = true;
        }
        if (i >= size)
            break;
        m_ends.push_back(base + written);
        lineOpen = false;
        i += (text[i] == 13 && i + 1 < size && text[i + 1] == 10) ? 2 : 1;
    }
    if (lineOpen)
        m_ends.push_back(base + written);
    m_text.commit(written);
}

void LineList::AddUtf8Text(const char* bytes, std::size_t size)
{
    char16_t* const out = m_text.appendSpace(size);  // no byte gives more than one unit
    m_text.commit(decodeUtf8Lines(bytes, size, out, m_ends, m_text.size()));
}

// Needs a flag for each line. Kept lines slide down over dropped ones: ends 2, 5, 6 with flags 1,
// 0, 1 become 2, 3. Writing never overtakes reading, and start is carried along because the
// previous end may already be overwritten.
void LineList::KeepOnly(const PodBuffer<std::uint8_t>& keep, YieldTimer* timer)
{
    std::size_t textOut = 0, linesOut = 0, start = 0;
    for (std::size_t i = 0; i < m_ends.size(); ++i) {
        const std::size_t end = m_ends[i];
        if (keep[i]) {
            if (textOut != start)
                std::memmove(m_text.data() + textOut, m_text.data() + start,
                             (end - start) * sizeof(char16_t));
            textOut += end - start;
            m_ends[linesOut++] = textOut;
        }
        start = end;
        if (timer)
            timer->tick();
    }
    m_text.resize(textOut);
    m_ends.resize(linesOut);
}

// Counts what is allocated, not what is filled.
std::size_t LineList::memoryUsed() const
{
    return m_text.capacity() * sizeof(char16_t) + m_ends.capacity() * sizeof(std::uint64_t);
}

void LineList::releaseSpare()
{
    // In units of two bytes, so 128 MiB. Above it, a buffer less than half full is replaced by a
    // compact copy, and both exist for a moment: 100 Mi units holding 40 Mi are copied, holding 60
    // Mi they stay.
    constexpr std::size_t keepUnits = std::size_t(64) << 20;
    if (m_text.capacity() > keepUnits && m_text.capacity() > 2 * m_text.size()) {
        LineList compact(*this);
        swap(compact);
    }
}
