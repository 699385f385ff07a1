#include "LineList.h"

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
    m_ends.reserve(m_ends.size() + 1);
    m_text.append(reinterpret_cast<const char16_t*>(line.utf16()), std::size_t(line.size()));
    m_ends.push_back(m_text.size());
}

void LineList::AddStrings(const LineList& other)
{
    if (&other == this) {
        LineList copy(other);
        AddStrings(copy);
        return;
    }
    const std::uint64_t base = m_text.size();
    m_text.reserve(m_text.size() + other.m_text.size());
    std::uint64_t* ends = m_ends.appendSpace(other.m_ends.size());
    m_text.append(other.m_text.data(), other.m_text.size());
    for (std::size_t i = 0; i < other.m_ends.size(); ++i)
        ends[i] = base + other.m_ends[i];
    m_ends.commit(other.m_ends.size());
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

QStringView LineList::operator[](qsizetype index) const
{
    const std::size_t start = startOf(std::size_t(index));
    return QStringView(m_text.data() + start, qsizetype(m_ends[std::size_t(index)] - start));
}

namespace {

// Index of the first CR or LF at or after from, or size.
std::size_t findLineBreak(const char16_t* text, std::size_t from, std::size_t size)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(13), lf = _mm_set1_epi16(10);
    while (i + 8 <= size) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)));
        if (mask)
            return i + std::size_t(__builtin_ctz(unsigned(mask))) / 2;
        i += 8;
    }
#endif
    while (i < size && text[i] != 13 && text[i] != 10)
        ++i;
    return i;
}

} // namespace

void LineList::AddText(const char16_t* text, std::size_t size)
{
    m_text.reserve(m_text.size() + size);
    std::size_t i = 0;
    while (i < size) {
        const std::size_t lineEnd = findLineBreak(text, i, size);
        m_text.append(text + i, lineEnd - i);
        m_ends.push_back(m_text.size());
        i = lineEnd;
        if (i < size && text[i] == 13)
            ++i;
        if (i < size && text[i] == 10)
            ++i;
    }
}

void LineList::KeepOnly(const PodBuffer<std::uint8_t>& keep)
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
    }
    m_text.resize(textOut);
    m_ends.resize(linesOut);
}

std::size_t LineList::memoryUsed() const
{
    return m_text.capacity() * sizeof(char16_t) + m_ends.capacity() * sizeof(std::uint64_t);
}

void LineList::releaseSpare()
{
    constexpr std::size_t keepUnits = std::size_t(64) << 20;
    if (m_text.capacity() > keepUnits && m_text.capacity() > 2 * m_text.size()) {
        LineList compact(*this);
        swap(compact);
    }
}
