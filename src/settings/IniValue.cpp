/*
 * Converts setting values to the text stored after the equals sign and back. Writing adds double
 * quotes just where reading would otherwise strip blanks or quotes, so both directions must change
 * together. Number parsing is a separate step on text already trimmed and unquoted, and rejects
 * bad input whole instead of returning a partial number.
 */
#include "IniValue.h"

namespace txtmerge {

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool isEnclosedInQuotes(QStringView text)
{
    // The size test stops a lone quote from counting as both ends, which would give the caller's
    // slice a negative length.
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    return digit < base ? digit : -1;
}

} // namespace

bool isIniBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimIniBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isIniBlank(text[begin]))
        ++begin;
    while (end > begin && isIniBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString readableIniValue(QStringView stored)
{
    QStringView value = trimIniBlanks(stored);
    if (isEnclosedInQuotes(value))
        value = value.sliced(1, value.size() - 2);
    // Cut after unquoting, so the enclosing quotes don't use up the limit.
    return value.left(MaxIniTextLength).toString();
}

QString storableIniValue(const QString& value)
{
    const bool changedByReader =
        !value.isEmpty() &&
        (isIniBlank(value.front()) || isIniBlank(value.back()) || isEnclosedInQuotes(value));
    if (!changedByReader)
        return value;
    // The reader strips one pair only, so 'a' stored as "'a'" comes back with its own quotes.
    return u'"' + value + u'"';
}

std::optional<qint32> parseIniInteger(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < size && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        i += 1;
    } else if (i + 1 < size && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == size)
        return std::nullopt;

    // One more than the largest positive value, the magnitude of the smallest negative one.
    constexpr quint64 limit = quint64(1) << 31;
    quint64 magnitude = 0;
    for (; i < size; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
        // Checked at each digit, so the product never exceeds 2^31 * 16 and cannot overflow 64
        // bits.
        if (magnitude > limit)
            return std::nullopt;
    }
    // Negated in 64 bits because 2147483648, valid here as -2147483648, does not fit a positive
    // qint32.
    if (negative)
        return qint32(-qint64(magnitude));
    if (magnitude == limit)
        return std::nullopt;
    return qint32(magnitude);
}

} // namespace txtmerge
