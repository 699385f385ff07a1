/*
 * Orders names so that the numbers in them count by value, whether written in Arabic digits or
 * Chinese numerals. A name is cut into number and text pieces, and two names compare piece by
 * piece, the first difference deciding. Sorting works out the pieces of each name once and yields
 * a list of places, from which the two sorting functions rebuild their lists.
 */
#include "NaturalOrder.h"

#include "FileNameText.h"
#include "NumeralDigits.h"
#include "NumeralValue.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

namespace txtmerge {

namespace {

using numerals::arabicDigit;
using numerals::chineseDigit;
using numerals::chineseUnit;

bool isChineseNumeral(QChar c)
{
    return chineseDigit(c) >= 0 || chineseUnit(c) > 0;
}

// Chinese numerals beyond this all read as this: no chapter number comes near it.
constexpr std::uint64_t valueCap = std::uint64_t(1) << 60;

// One piece of a name: a number, kept as its decimal digits without leading zeros so that
// numbers of any length compare, or a stretch of other text with its collation key.
struct Piece
{
    // Empty for the number zero as well as for text, so only the key tells the two apart.
    QString digits;                      // for a number
    std::optional<QCollatorSortKey> key; // for text
};

QCollator& collator()
{
    // One per thread, made at the thread's first use with the default locale of that moment; a
    // later change of the default locale does not reach it.
    thread_local QCollator instance = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return instance;
}

// Cuts a name into maximal runs of one kind: "第012章" gives text, the number "12" and text. Each
// branch takes at least one character, so the loop ends.
std::vector<Piece> piecesOf(const QString& name)
{
    std::vector<Piece> pieces;
    const qsizetype size = name.size();
    qsizetype at = 0;
    while (at < size) {
        qsizetype end = at;
        if (arabicDigit(name[at]) >= 0) {
            QString digits;
            // Zeros are dropped until another digit has been kept: "007" gives "7", and "000"
            // gives an empty string.
            for (; end < size && arabicDigit(name[end]) >= 0; ++end)
                if (!digits.isEmpty() || arabicDigit(name[end]) != 0)
                    digits += QChar(u'0' + arabicDigit(name[end]));
            pieces.push_back({digits, std::nullopt});
        } else if (isChineseNumeral(name[at])) {
            while (end < size && isChineseNumeral(name[end]))
                ++end;
            // A run of numerals that yields no value counts as the cap, and so sorts after the
            // smaller numbers.
            const std::uint64_t value =
                ChineseNumeralValue(QStringView(name).mid(at, end - at), valueCap)
                    .value_or(valueCap);
            // Zero becomes the empty string, as it does for Arabic digits, so that both compare
            // equal.
            pieces.push_back({value == 0 ? QString() : QString::number(value), std::nullopt});
        } else {
            while (end < size && arabicDigit(name[end]) < 0 && !isChineseNumeral(name[end]))
                ++end;
            pieces.push_back({QString(), collator().sortKey(name.mid(at, end - at))});
        }
        at = end;
    }
    return pieces;
}

// Without leading zeros the longer number is the greater, so "9" comes before "10"; at equal
// length the order of the digit characters is the order of the values.
int compareDigits(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int comparePieces(const std::vector<Piece>& a, const std::vector<Piece>& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const bool aText = a[i].key.has_value(), bText = b[i].key.has_value();
        int order = 0;
        if (aText && bText)
            order = a[i].key->compare(*b[i].key);
        else if (!aText && !bText)
            order = compareDigits(a[i].digits, b[i].digits);
        else
            order = aText ? 1 : -1; // a number sorts before text at the same place
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    // All shared pieces are equal, so the name with fewer pieces comes first: "a" before "a1".
    // Different names can still compare equal, as "a1" and "a01" do.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

// The length of the number text begins with, or 0 if it begins with none. The first character
// settles the kind, and a run never passes from Arabic digits into Chinese numerals.
qsizetype NumberLength(QStringView text)
{
    if (text.isEmpty())
        return 0;
    qsizetype end = 0;
    if (arabicDigit(text[0]) >= 0) {
        while (end < text.size() && arabicDigit(text[end]) >= 0)
            ++end;
    } else {
        while (end < text.size() && isChineseNumeral(text[end]))
            ++end;
    }
    return end;
}

int CompareNaturally(const QString& a, const QString& b)
{
    return comparePieces(piecesOf(a), piecesOf(b));
}

// Gives the places of the names in sorted order: for "b10", "b2" the result is 1, 0. Names that
// compare equal keep the order they came in.
QList<int> NaturalOrderOf(const QStringList& names)
{
    std::vector<std::vector<Piece>> keys;
    keys.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        keys.push_back(piecesOf(name));
    QList<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return comparePieces(keys[std::size_t(x)], keys[std::size_t(y)]) < 0;
    });
    return order;
}

void SortNaturally(QStringList& names)
{
    QStringList sorted;
    sorted.reserve(names.size());
    for (const int place : NaturalOrderOf(names))
        sorted << names[place];
    names.swap(sorted);
}

// The names are compared by their shown text, but the bytes returned are the ones given,
// unchanged; the two lists share their indexes.
QList<QByteArray> SortedNaturally(const QList<QByteArray>& names)
{
    QStringList shown;
    shown.reserve(names.size());
    for (const QByteArray& name : names)
        shown << FileNameText(name);
    QList<QByteArray> sorted;
    sorted.reserve(names.size());
    for (const int place : NaturalOrderOf(shown))
        sorted << names[place];
    return sorted;
}

} // namespace txtmerge
