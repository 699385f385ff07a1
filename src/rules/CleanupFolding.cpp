/*
 * Folds text with ICU's normalizer, by table where a unit stands alone and by segment elsewhere.
 * Each form has one FoldTable, filled on first use and shared from then on by FoldedLine and
 * QuickFold. FoldedLine::fold walks the line from one normalization boundary to the next and
 * passes each folded unit to append(), which also notes the source range that sourceOf later
 * reads. FoldedText is the same walk for callers who want just the text.
 */
#include "CleanupFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <array>
#include <memory>
#include <new>

namespace txtmerge {

namespace {

constexpr std::uint8_t foldsAlone = QuickFold::foldsAlone;
constexpr std::uint8_t dropped = QuickFold::dropped;
constexpr std::uint8_t boundaryBefore = QuickFold::boundaryBefore;

// Indexed by UTF-16 unit, so a lookup needs no range check; the two arrays take 192 KiB per form.
struct FoldTable
{
    const icu::Normalizer2* normalizer = nullptr;
    bool plain = false;
    std::array<char16_t, 0x10000> folded{};
    std::array<std::uint8_t, 0x10000> flags{};

    explicit FoldTable(bool plainForm) : plain(plainForm)
    {
        UErrorCode status = U_ZERO_ERROR;
        normalizer = plain ? icu::Normalizer2::getNFKCCasefoldInstance(status)
                           : icu::Normalizer2::getNFKCInstance(status);
        if (U_FAILURE(status))
            throw std::bad_alloc(); // ICU's data is built into its library: only memory fails
        for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
            if (U16_IS_SURROGATE(unit)) {
                flags[unit] = boundaryBefore; // a pair goes the slow way; a lone one is inert
                continue;
            }
            std::uint8_t flag = normalizer->hasBoundaryBefore(UChar32(unit)) ? boundaryBefore : 0;
            const icu::UnicodeString alone{UChar(unit)};
            icu::UnicodeString out;
            normalizer->normalize(alone, out, status);
            // A unit that folds to several, such as the ligature ﬁ (f and i), gets no foldsAlone
            // and is left to the segment path.
            if (U_SUCCESS(status) && out.length() <= 1) {
                flag |= foldsAlone;
                if (out.length() == 0 || (plain && u_isUWhiteSpace(out.charAt(0))))
                    flag |= dropped;
                else
                    folded[unit] = out.charAt(0);
            }
            // ICU calls do nothing when handed a failed status, so one failure would otherwise
            // spoil the units after it.
            status = U_ZERO_ERROR;
            flags[unit] = flag;
        }
    }
};

// Each made on first use, by whichever thread comes first (about 10 ms).
const FoldTable& tableOf(FoldedLine::Form form)
{
    if (form == FoldedLine::Form::Plain) {
        static const FoldTable plain(true);
        return plain;
    }
    static const FoldTable regex(false);
    return regex;
}

// The code point at i of text, and its units.
UChar32 codePointAt(QStringView text, qsizetype i, qsizetype& units)
{
    UChar32 c;
    std::int32_t at = std::int32_t(i);
    U16_NEXT(reinterpret_cast<const UChar*>(text.utf16()), at, std::int32_t(text.size()), c);
    units = at - i;
    return c;
}

bool hasBoundaryBefore(const FoldTable& table, QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    // The table answers for single units; a lead surrogate says nothing by itself, so the whole
    // code point is looked up. i must be below text.size().
    if (!U16_IS_LEAD(unit))
        return table.flags[unit] & boundaryBefore;
    qsizetype units;
    return table.normalizer->hasBoundaryBefore(codePointAt(text, i, units));
}

} // namespace

void FoldedLine::append(char16_t unit, qsizetype from, qsizetype to)
{
    m_text.push_back(unit);
    if (!m_sources)
        return;
    m_from.push_back(std::int32_t(from));
    m_to.push_back(std::int32_t(to));
}

void FoldedLine::fold(QStringView line, Form form, bool sources)
{
    const FoldTable& table = tableOf(form);
    m_sources = sources;
    m_text.clear();
    m_from.clear();
    m_to.clear();
    m_text.reserve(std::size_t(line.size()) + 8);
    m_lineSize = line.size();
    const qsizetype size = line.size();
    icu::UnicodeString segment, out;
    for (qsizetype i = 0; i < size;) {
        const char16_t unit = line[i].unicode();
        const std::uint8_t flags = table.flags[unit];
        // i stands on a boundary at each turn, so only what follows can still compose with this
        // unit. In e + U+0301 the mark has no boundary before it, so both go to ICU as one
        // segment.
        if ((flags & foldsAlone) && (i + 1 == size || hasBoundaryBefore(table, line, i + 1))) {
            if (!(flags & dropped))
                append(table.folded[unit], i, i + 1);
            ++i;
            continue;
        }
        // A segment up to the next boundary, folded by ICU.
        qsizetype end = i, units = 0;
        codePointAt(line, end, units);
        end += units;
        while (end < size && !hasBoundaryBefore(table, line, end)) {
            codePointAt(line, end, units);
            end += units;
        }
        segment.setTo(reinterpret_cast<const UChar*>(line.utf16()) + i, std::int32_t(end - i));
        UErrorCode status = U_ZERO_ERROR;
        table.normalizer->normalize(segment, out, status);
        // The segment then stays as it was, and the line is still covered to its end.
        if (U_FAILURE(status))
            out = segment;
        for (std::int32_t k = 0; k < out.length();) {
            const UChar32 c = out.char32At(k);
            const std::int32_t next = k + U16_LENGTH(c);
            // Each folded unit gets the whole segment as its source, as ICU does not tell which
            // unit gave which: é from e + U+0301 at 0 maps to 0..2, and both letters of ﬁ map to
            // the one ligature.
            if (!(table.plain && u_isUWhiteSpace(c)))
                for (std::int32_t u = k; u < next; ++u)
                    append(out.charAt(u), i, end);
            k = next;
        }
        i = end;
    }
}

std::pair<qsizetype, qsizetype> FoldedLine::sourceOf(qsizetype start, qsizetype end) const
{
    // Needs a fold made with sources. At start == size() there is no entry in m_from, hence the
    // line's own length.
    if (start >= end) {
        const qsizetype at = start < size() ? m_from[std::size_t(start)] : m_lineSize;
        return {at, at};
    }
    return {m_from[std::size_t(start)], m_to[std::size_t(end - 1)]};
}

std::size_t FoldedLine::memoryUsed() const
{
    // Capacity, not size: clearing the vectors for the next line keeps their memory.
    return m_text.capacity() * sizeof(char16_t) +
           (m_from.capacity() + m_to.capacity()) * sizeof(std::int32_t);
}

QuickFold::QuickFold(FoldedLine::Form form)
    : m_folded(tableOf(form).folded.data()), m_flags(tableOf(form).flags.data())
{
}

QString FoldedText(QStringView text, FoldedLine::Form form)
{
    FoldedLine folded;
    folded.fold(text, form);
    // toString() copies the text, since text() only views the buffer of a local.
    return folded.text().toString();
}

} // namespace txtmerge
