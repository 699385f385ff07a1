#include "HeadingPrefilter.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

namespace txtmerge {

namespace {

// Texts of which a match holds one.
using Characters = std::set<QString>;

// Past this many, a set is no sieve worth having: a class such as [一-龥] lets most Chinese text
// through anyway.
constexpr std::size_t mostCharacters = 4096;

// Reads a pattern's text part by part. Every part is stepped over whole, whatever it holds, so
// that a part the reader cannot be sure of only leaves that part out of the choice.
class Reader
{
public:
    explicit Reader(const QString& pattern) : m_text(pattern) {}

    std::optional<Characters> all()
    {
        std::optional<Characters> needed = alternatives();
        if (m_at != m_text.size())
            return std::nullopt;
        return needed;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    char16_t peek(qsizetype ahead = 0) const
    {
        return m_at + ahead < m_text.size() ? m_text[m_at + ahead].unicode() : u'\0';
    }

    // a|b|c up to a ')' or the end: a match goes one way, so each needs its characters.
    std::optional<Characters> alternatives()
    {
        std::optional<Characters> all = Characters();
        for (;;) {
            const std::optional<Characters> one = sequence();
            if (!one)
                all.reset();
            else if (all)
                all->insert(one->begin(), one->end());
            if (peek() != u'|')
                return all;
            ++m_at;
        }
    }

    // Of the parts that must match, and the runs of single characters among them ("后记"), the
    // one with the longest shortest text, then the fewest texts; nothing when none tells.
    std::optional<Characters> sequence()
    {
        std::optional<Characters> best;
        const auto consider = [&](Characters candidate) {
            if (candidate.empty())
                return;
            if (!best || shortest(candidate) > shortest(*best) ||
                (shortest(candidate) == shortest(*best) && candidate.size() < best->size()))
                best = std::move(candidate);
        };
        QString run; // single characters one after the other, each of which must match
        while (!atEnd() && peek() != u'|' && peek() != u')') {
            const qsizetype start = m_at;
            m_exact = false;
            const bool group = peek() == u'(';
            std::optional<Characters> atom = this->atom();
            const bool exact = atom && m_exact && !group; // a group's own parts set m_exact
            if (!atom) {
                m_at = start;
                if (!skipAtom())
                    return std::nullopt;
            }
            const bool quantified = QStringView(u"?*+{").contains(QChar(peek()));
            const std::optional<bool> optional = quantifier();
            if (!optional)
                return std::nullopt;
            if (atom && atom->empty() && !quantified)
                continue; // an anchor or a look-around: the run goes on past it
            // Only a character that matches itself alone goes on a run: a group's text is one that
            // its match holds, not the whole of it.
            const bool single = exact && !*optional;
            if (single && !quantified) {
                run += *atom->begin();
                continue;
            }
            consider(Characters{run});
            run.clear();
            if (single)
                run = *atom->begin(); // x+ ends a run and may begin the next
            else if (atom && !*optional)
                consider(std::move(*atom));
        }
        consider(Characters{run});
        return best;
    }

    static qsizetype shortest(const Characters& texts)
    {
        qsizetype least = std::numeric_limits<qsizetype>::max();
        for (const QString& text : texts)
            least = std::min(least, text.size());
        return least;
    }

    // Whether the quantifier after a part lets it match nothing; nothing for a malformed one.
    std::optional<bool> quantifier()
    {
        bool optional = false;
        const char16_t q = peek();
        if (q == u'?' || q == u'*') {
            ++m_at;
            optional = true;
        } else if (q == u'+') {
            ++m_at;
        } else if (q == u'{') {
            const qsizetype close = m_text.indexOf(u'}', m_at);
            if (close < 0)
                return std::nullopt;
            bool ok = false;
            const int least =
                m_text.mid(m_at + 1, close - m_at - 1).section(u',', 0, 0).trimmed().toInt(&ok);
            if (!ok)
                return std::nullopt;
            optional = least == 0;
            m_at = close + 1;
        } else {
            return false;
        }
        if (peek() == u'?' || peek() == u'+')
            ++m_at; // lazy or possessive: the same characters
        return optional;
    }

    // The characters a part begins with: empty for one that matches nothing (an anchor, a
    // look-around, flags), nothing when it cannot tell.
    std::optional<Characters> atom()
    {
        const char16_t c = peek();
        switch (c) {
        case u'(':
            return group();
        case u'[':
            return characterClass();
        case u'\\':
            return escaped();
        case u'^':
        case u'$':
            ++m_at;
            return Characters();
        default:
            if (QStringView(u".*+?{").contains(QChar(c)) || QChar::isSurrogate(c) || c == 0)
                return std::nullopt;
            ++m_at;
            m_exact = true;
            return Characters{QString(QChar(c))};
        }
    }

    std::optional<Characters> group()
    {
        ++m_at;
        if (peek() == u'?') {
            ++m_at;
            const char16_t kind = peek();
            if (kind == u'=' || kind == u'!' ||
                (kind == u'<' && (peek(1) == u'=' || peek(1) == u'!'))) {
                m_at += kind == u'<' ? 2 : 1;
                if (!skipGroupBody())
                    return std::nullopt;
                return Characters(); // a look-around matches nothing
            }
            if (kind == u':' || kind == u'>') {
                ++m_at;
            } else {
                // Flags, (?m) or (?s:…), which leave the characters as they are (those that do
                // not give up on the whole pattern first).
                while (!atEnd() && peek() != u')' && peek() != u':') {
                    if (!QStringView(u"msdu-").contains(QChar(peek())))
                        return std::nullopt;
                    ++m_at;
                }
                if (atEnd())
                    return std::nullopt;
                if (peek() == u')') {
                    ++m_at;
                    return Characters();
                }
                ++m_at;
            }
        }
        std::optional<Characters> inner = alternatives();
        if (peek() != u')')
            return std::nullopt;
        ++m_at;
        return inner;
    }

    // [abc], [a-z], with escaped literals; nothing for a negated, nested or empty class, or one
    // holding \d, \s, \p{…}.
    std::optional<Characters> characterClass()
    {
        ++m_at;
        if (peek() == u'^' || peek() == u']')
            return std::nullopt;
        Characters characters;
        while (!atEnd() && peek() != u']') {
            const std::optional<char16_t> low = classCharacter();
            if (!low)
                return std::nullopt;
            char16_t high = *low;
            if (peek() == u'-' && peek(1) != u']' && peek(1) != 0) {
                ++m_at;
                const std::optional<char16_t> end = classCharacter();
                if (!end || *end < *low || std::size_t(*end - *low) > mostCharacters)
                    return std::nullopt;
                high = *end;
            }
            for (char32_t u = *low; u <= high; ++u)
                characters.insert(QString(QChar(char16_t(u))));
        }
        if (peek() != u']')
            return std::nullopt;
        ++m_at;
        return characters;
    }

    std::optional<char16_t> classCharacter()
    {
        if (peek() == u'\\') {
            const std::optional<char16_t> c = literalEscape(peek(1));
            if (c)
                m_at += 2;
            return c;
        }
        const char16_t c = peek();
        if (c == u'[' || c == u'&' || c == 0 || QChar::isSurrogate(c))
            return std::nullopt;
        ++m_at;
        return c;
    }

    // What \c stands for when it is one character: \t, \[, \( and the like.
    static std::optional<char16_t> literalEscape(char16_t c)
    {
        switch (c) {
        case u't':
            return u'\t';
        case u'f':
            return u'\f';
        case u'e':
            return u'\x1B';
        case u'a':
            return u'\a';
        default:
            break;
        }
        if (QStringView(u"-[]\\^.$|()?*+{}/=!<>:,#&~\"'%@` ").contains(QChar(c)) ||
            (c >= 0x80 && !QChar::isSurrogate(c)))
            return c;
        return std::nullopt;
    }

    std::optional<Characters> escaped()
    {
        const char16_t c = peek(1);
        if (QStringView(u"bBAzZG").contains(QChar(c))) {
            m_at += 2;
            return Characters(); // matches nothing
        }
        const std::optional<char16_t> literal = literalEscape(c);
        if (!literal)
            return std::nullopt;
        m_at += 2;
        m_exact = true;
        return Characters{QString(QChar(*literal))};
    }

    // Steps over one part whatever it holds; false where the text ends inside it.
    bool skipAtom()
    {
        switch (peek()) {
        case u'(':
            ++m_at;
            return skipGroupBody();
        case u'[':
            return skipClass();
        case u'\\':
            return skipEscape();
        default:
            ++m_at;
            return true;
        }
    }

    // From inside a group to just past its ')'.
    bool skipGroupBody()
    {
        while (!atEnd()) {
            if (peek() == u')') {
                ++m_at;
                return true;
            }
            if (!skipAtom())
                return false;
        }
        return false;
    }

    // A class, the classes nested in it too.
    bool skipClass()
    {
        ++m_at;
        if (peek() == u'^')
            ++m_at;
        if (peek() == u']')
            ++m_at; // a ']' first is one of the class's characters
        while (!atEnd()) {
            const char16_t c = peek();
            if (c == u']') {
                ++m_at;
                return true;
            }
            if (c == u'[' ? !skipClass() : c == u'\\' ? !skipEscape() : (++m_at, false))
                return false;
        }
        return false;
    }

    // \x, \p{…}, \x{…}, \N{…}, \Q…\E.
    bool skipEscape()
    {
        const char16_t c = peek(1);
        if (c == 0)
            return false;
        m_at += 2;
        if (c == u'Q') {
            const qsizetype end = m_text.indexOf(QStringLiteral("\\E"), m_at);
            m_at = end < 0 ? m_text.size() : end + 2;
        } else if (QStringView(u"pPxN").contains(QChar(c)) && peek() == u'{') {
            const qsizetype end = m_text.indexOf(u'}', m_at);
            if (end < 0)
                return false;
            m_at = end + 1;
        }
        return true;
    }

    const QString& m_text;
    qsizetype m_at = 0;
    bool m_exact = false; // the part just read is one character that matches itself alone
};

} // namespace

QStringList HeadingNeededTexts(const QString& pattern)
{
    // Flags that change what a character matches, anywhere in the pattern.
    static const QRegularExpression caseOrSpacing(QStringLiteral(R"(\(\?[a-zA-Z-]*[ixX])"));
    if (pattern.contains(caseOrSpacing))
        return {};
    const std::optional<Characters> needed = Reader(pattern).all();
    if (!needed || needed->empty() || needed->size() > mostCharacters)
        return {};
    QStringList texts;
    for (const QString& text : *needed) {
        // A line break is no character of the line itself, which is all a sieve sees.
        if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r'))
            return {};
        texts.append(text);
    }
    return texts;
}

} // namespace txtmerge
