/*
 * Reads and rewrites the regular expressions of cleanup rules so that they suit folded lines.
 * RequiredLiterals runs LiteralReader, a recursive descent in which alternatives() calls
 * sequence(), sequence() calls atom() and quantifier(), and a group leads back to alternatives().
 * Requirements come up from the innermost parts, and the one with the longest literals is kept.
 * The reader's methods share the position m_at and the flag m_failed, which once set makes the
 * answer nullopt. FoldedPattern is a separate pass that folds the pattern's characters and leaves
 * its syntax standing. The first folds in the Plain form, the second in the Regex form.
 */
#include "CleanupLiterals.h"

#include "CleanupFolding.h"

#include <algorithm>

namespace txtmerge {

namespace {

bool isAsciiAlnum(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHex(QChar c)
{
    return QStringView(u"0123456789abcdefABCDEF").contains(c);
}

// The literals any match must hold, one of anyOf; none known when anyOf is empty. Kept folded as
// plain rules fold (FoldedLine::Form::Plain), the form the lines are scanned in.
struct Requirement
{
    QStringList anyOf;
    // The shortest literal's length: a longer one is found on fewer lines.
    qsizetype score() const
    {
        // The list is as weak as its shortest member: abc and de together score 2. An empty list
        // scores 0, so it never displaces another in consider().
        qsizetype shortest = -1;
        for (const QString& literal : anyOf)
            shortest = shortest < 0 ? literal.size() : std::min(shortest, literal.size());
        return std::max<qsizetype>(shortest, 0);
    }
};

// Reads a pattern as Java's regular expressions do, far enough to know its required literals.
class LiteralReader
{
public:
    explicit LiteralReader(QStringView pattern) : m_p(pattern) {}

    std::optional<QStringList> read()
    {
        const Requirement required = alternatives();
        // A stray closing parenthesis ends the outermost alternatives() with m_at short of the
        // end, which counts as unreadable. The caller gets the same nullopt for that as for a
        // pattern without a known literal.
        if (m_failed || m_at < m_p.size() || required.anyOf.isEmpty())
            return std::nullopt;
        return required.anyOf;
    }

private:
    // Set: one of a few characters, each in the requirement ([=~—]).
    enum class Kind
    {
        Literal,
        Group,
        Set,
        ZeroWidth,
        Other
    };
    struct Atom
    {
        Kind kind = Kind::Other;
        QString text = {};         // a literal's characters
        Requirement required = {}; // a group's
    };
    // least tells whether the atom must occur at all, exactlyOnce whether a literal may join the
    // characters after it. The defaults stand for an atom with no quantifier.
    struct Quantifier
    {
        int least = 1;
        bool exactlyOnce = true;
    };

    bool atEnd() const { return m_at >= m_p.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        // Past the end this gives a null QChar, which equals none of the syntax characters
        // compared with it, so looking ahead needs no bounds check of its own.
        return m_at + ahead < m_p.size() ? m_p[m_at + ahead] : QChar();
    }

    // One code point, as a text.
    QString takeCharacter()
    {
        // A surrogate pair is taken whole, so that a quantifier after it binds the character and
        // not half of it.
        const qsizetype units = peek().isHighSurrogate() && peek(1).isLowSurrogate() ? 2 : 1;
        const QString c = m_p.sliced(m_at, units).toString();
        m_at += units;
        return c;
    }

    static void consider(Requirement& best, const Requirement& candidate)
    {
        // On a tie the earlier candidate stays.
        if (candidate.score() > best.score())
            best = candidate;
    }

    Requirement literal(const QString& run)
    {
        // Folded as a run rather than character by character, so that a letter and the mark after
        // it compose as they do in a line. A run of spaces alone folds to nothing and so requires
        // nothing.
        const QString folded = FoldedText(run, FoldedLine::Form::Plain);
        return folded.isEmpty() ? Requirement() : Requirement{{folded}};
    }

    Requirement alternatives()
    {
        std::vector<Requirement> branches{sequence()};
        while (!atEnd() && peek() == u'|') {
            ++m_at;
            branches.push_back(sequence());
        }
        Requirement all;
        for (const Requirement& branch : branches) {
            // A match may take this branch and hold none of the other branches' literals, so the
            // whole alternation has no requirement: com|net gives com and net, com|.* gives none.
            if (branch.anyOf.isEmpty())
                return {};
            for (const QString& literal : branch.anyOf)
                if (!all.anyOf.contains(literal))
                    all.anyOf << literal;
        }
        return all;
    }

    // Gathers neighbouring literal characters in run and closes the run wherever other text may
    // come between. For ab+c\.com, the b+ closes the run ab, with score 2; then c, the escaped dot
    // and com make c.com, whose score of 5 wins.
    Requirement sequence()
    {
        Requirement best;
        QString run;
        const auto endRun = [&] {
            if (!run.isEmpty())
                consider(best, literal(run));
            run.clear();
        };
        while (!atEnd() && !m_failed && peek() != u'|' && peek() != u')') {
            Atom atom = this->atom();
            const Quantifier quantifier = this->quantifier();
            switch (atom.kind) {
            case Kind::Literal:
                if (quantifier.exactlyOnce) {
                    run += atom.text;
                    break;
                }
                // The quantifier binds the last character only.
                run += atom.text.chopped(atom.text.back().isLowSurrogate() ? 2 : 1);
                // The first copy of a repeated character touches what stands before it, so it
                // still joins the run. The run ends after it because further copies may follow.
                // With least 0 it is left out: ab?c gives the runs a and c.
                if (quantifier.least >= 1)
                    run += atom.text.right(atom.text.back().isLowSurrogate() ? 2 : 1);
                endRun();
                break;
            case Kind::Group:
            case Kind::Set:
                endRun();
                // What may be absent, as in (abc)? or [=~]*, cannot be required.
                if (quantifier.least >= 1)
                    consider(best, atom.required);
                break;
            case Kind::ZeroWidth:
            case Kind::Other:
                endRun();
                break;
            }
        }
        endRun();
        return best;
    }

    Quantifier quantifier()
    {
        Quantifier q;
        if (atEnd())
            return q;
        const QChar c = peek();
        if (c == u'*' || c == u'?') {
            q = {0, false};
            ++m_at;
        } else if (c == u'+') {
            q = {1, false};
            ++m_at;
        } else if (c == u'{') {
            // Read through a local position: m_at moves only once the closing brace is found, so a
            // brace that starts no quantifier is still there for atom().
            qsizetype at = m_at + 1;
            int least = 0, digits = 0;
            // Six digits at most, 999999, keep least within an int.
            while (at < m_p.size() && m_p[at].isDigit() && digits < 6) {
                least = least * 10 + m_p[at++].digitValue();
                ++digits;
            }
            if (digits == 0)
                return q; // not a quantifier: read as an atom next
            bool once = least == 1;
            if (at < m_p.size() && m_p[at] == u',') {
                ++at;
                qsizetype most = 0;
                int mostDigits = 0;
                while (at < m_p.size() && m_p[at].isDigit() && mostDigits < 6) {
                    most = most * 10 + m_p[at++].digitValue();
                    ++mostDigits;
                }
                // {1} and {1,1} mean exactly once and let a run go on. {1,} has no upper digits,
                // so it counts as a repeat.
                once = once && mostDigits > 0 && most == 1;
            }
            if (at >= m_p.size() || m_p[at] != u'}')
                return q;
            m_at = at + 1;
            q = {least, once};
        } else {
            return q;
        }
        if (!atEnd() && (peek() == u'?' || peek() == u'+'))
            ++m_at; // lazy or possessive: the same text
        return q;
    }

    Atom atom()
    {
        const QChar c = peek();
        if (c == u'(')
            return group();
        if (c == u'[') {
            const qsizetype start = m_at;
            skipClass();
            // Cuts off both brackets: for [abc] at 0, m_at is 5 after skipClass(), and the slice
            // is the 3 units from 1.
            return m_failed ? Atom() : classAtom(m_p.sliced(start + 1, m_at - start - 2));
        }
        if (c == u'.') {
            ++m_at;
            return {};
        }
        if (c == u'^' || c == u'$') {
            ++m_at;
            return {Kind::ZeroWidth};
        }
        if (c == u'\\')
            return escape();
        return {Kind::Literal, takeCharacter()};
    }

    Atom escape()
    {
        // m_at is on the backslash when this is called. A result of kind Other ends the run in
        // sequence() and adds no requirement.
        ++m_at;
        if (atEnd()) {
            m_failed = true;
            return {};
        }
        const QChar e = peek();
        if (e == u'Q') {
            ++m_at;
            const qsizetype end = m_p.indexOf(u"\\E", m_at);
            // A quote without \E runs to the end of the pattern.
            const qsizetype stop = end < 0 ? m_p.size() : end;
            QString text = m_p.sliced(m_at, stop - m_at).toString();
            m_at = end < 0 ? stop : stop + 2;
            return text.isEmpty() ? Atom{Kind::ZeroWidth} : Atom{Kind::Literal, text};
        }
        if (e.unicode() >= 0x80 || !isAsciiAlnum(e.unicode()))
            return {Kind::Literal, takeCharacter()}; // an escaped character is itself
        ++m_at;
        switch (e.unicode()) {
        case u'b':
        case u'B':
        case u'A':
        case u'z':
        case u'Z':
        case u'G':
            return {Kind::ZeroWidth};
        case u'p':
        case u'P':
        case u'N':
        case u'x':
            // The argument has to be passed over here, or atom() would take it for literal text:
            // \p{Lu} would seem to require {Lu}. Without braces, \pL has one unit to skip, while
            // \x skips the hex digits that follow.
            if (!atEnd() && peek() == u'{') {
                const qsizetype close = m_p.indexOf(u'}', m_at);
                m_at = close < 0 ? m_p.size() : close + 1;
            } else if (e == u'x') {
                while (!atEnd() && isHex(peek()) && m_at < m_p.size())
                    ++m_at;
            } else if (!atEnd()) {
                ++m_at;
            }
            return {};
        case u'k':
            // The group's name is skipped for the same reason: it is no text of the line.
            if (!atEnd() && peek() == u'<') {
                const qsizetype close = m_p.indexOf(u'>', m_at);
                m_at = close < 0 ? m_p.size() : close + 1;
            }
            return {};
        case u'c':
            if (!atEnd())
                ++m_at;
            return {};
        default: // \d \w \s \uhhhh \0oo \1 …: a class, a code or a reference, not a literal
            return {};
        }
    }

    void skipClass()
    {
        // Starts on the opening bracket and leaves m_at just past the one that closes it. A
        // closing bracket in first place, also after ^, is a member, as in []a].
        ++m_at;
        if (!atEnd() && peek() == u'^')
            ++m_at;
        if (!atEnd() && peek() == u']')
            ++m_at;
        int depth = 1;
        while (!atEnd() && depth > 0) {
            const QChar c = peek();
            if (c == u'\\') {
                // Passes an escaped bracket without counting it. After a backslash that ends the
                // pattern m_at goes beyond the size, which atEnd() allows for; depth is then above
                // 0 and the read fails.
                m_at += 2;
                continue;
            }
            if (c == u'[')
                ++depth;
            else if (c == u']')
                --depth;
            ++m_at;
        }
        if (depth > 0)
            m_failed = true;
    }

    // A class of a few characters, read as the characters it may match, folded as lines are:
    // [Cc] is the literal c, [.．。] one of . and 。; a class of more, or of ranges, negated,
    // nested or with properties is no literal, nor one that may match what the fold leaves out.
    static Atom classAtom(QStringView body)
    {
        constexpr int mostCharacters = 16;
        if (body.startsWith(u'^'))
            return {};
        std::vector<char32_t> members;
        // Reads one member at i and moves i past it. False means something that is not a single
        // character (a nested class, an intersection, a letter escape other than \x{...}), and the
        // class as a whole is then given up.
        const auto characterAt = [&](qsizetype& i, char32_t& c) {
            if (body[i] == u'[' || (body[i] == u'&' && i + 1 < body.size() && body[i + 1] == u'&'))
                return false;
            if (body[i] == u'\\') {
                if (i + 1 >= body.size())
                    return false;
                const QChar e = body[i + 1];
                if (e.unicode() < 0x80 && isAsciiAlnum(e.unicode())) {
                    if (e != u'x' || i + 2 >= body.size() || body[i + 2] != u'{')
                        return false; // \d, \p{…}, \uhhhh: not a few characters
                    const qsizetype close = body.indexOf(u'}', i);
                    bool ok = false;
                    c = close < 0 ? 0 : body.sliced(i + 3, close - i - 3).toUInt(&ok, 16);
                    i = close + 1;
                    return ok;
                }
                ++i;
            }
            if (body[i].isHighSurrogate() && i + 1 < body.size()) {
                c = QChar::surrogateToUcs4(body[i], body[i + 1]);
                i += 2;
            } else {
                c = body[i++].unicode();
            }
            return true;
        };
        for (qsizetype i = 0; i < body.size();) {
            char32_t first = 0, last = 0;
            if (!characterAt(i, first))
                return {};
            last = first;
            // A hyphen in last place has nothing after it to make a range, so the next turn reads
            // it as a member.
            if (i + 1 < body.size() && body[i] == u'-') {
                ++i;
                if (!characterAt(i, last) || last < first)
                    return {};
            }
            // Checked before the range is spelled out, so that a wide one costs nothing: [a-f]
            // adds six members, while in [a-z] the ends are 25 apart and the class is given up.
            if (last - first >= char32_t(mostCharacters))
                return {};
            for (char32_t c = first; c <= last; ++c)
                members.push_back(c);
            if (members.size() > std::size_t(mostCharacters))
                return {};
        }
        Atom atom{Kind::Set};
        for (const char32_t c : members) {
            const QString folded = FoldedText(QString::fromUcs4(&c, 1), FoldedLine::Form::Plain);
            if (folded.isEmpty())
                return {}; // white space, which the plain fold leaves out, would do
            // Members that fold alike count once, which is what brings [Cc] down to a single
            // literal.
            if (!atom.required.anyOf.contains(folded))
                atom.required.anyOf << folded;
        }
        // As a Literal rather than a Set it can join its neighbours: [Cc]om is read as the run
        // com.
        if (atom.required.anyOf.size() == 1)
            return {Kind::Literal, atom.required.anyOf.first()};
        return atom.required.anyOf.isEmpty() ? Atom() : atom;
    }

    Atom group()
    {
        // Starts on the opening parenthesis; on success m_at ends just past the closing one. What
        // follows a question mark decides whether the content counts as matched text.
        ++m_at;
        Kind kind = Kind::Group;
        if (peek() == u'?') {
            ++m_at;
            const QChar c = peek();
            if (c == u'=' || c == u'!') {
                ++m_at;
                // Look-around consumes no text, and the negative kind names what must be absent,
                // so its content must not become a requirement.
                kind = Kind::ZeroWidth;
            } else if (c == u'<' && (peek(1) == u'=' || peek(1) == u'!')) {
                m_at += 2;
                kind = Kind::ZeroWidth;
            } else if (c == u'<') { // a named group
                const qsizetype close = m_p.indexOf(u'>', m_at);
                if (close < 0) {
                    m_failed = true;
                    return {};
                }
                m_at = close + 1;
            } else if (c == u':' || c == u'>') {
                ++m_at;
            } else { // flags, alone "(?i)" or for a group "(?i:...)"
                while (!atEnd() && (peek().isLetter() || peek() == u'-')) {
                    if (peek() == u'x')
                        m_failed = true; // blanks and # would mean something else
                    ++m_at;
                }
                if (peek() == u')') {
                    ++m_at;
                    // Flags alone, as in (?i), require no text, and letter case is already gone
                    // from the literals by the Plain fold.
                    return {Kind::ZeroWidth};
                }
                if (peek() != u':') {
                    m_failed = true;
                    return {};
                }
                ++m_at;
            }
        }
        // Read for look-around too, as this is what finds the matching parenthesis; the result is
        // then dropped.
        Requirement inner = alternatives();
        if (atEnd() || peek() != u')') {
            m_failed = true;
            return {};
        }
        ++m_at;
        if (kind == Kind::ZeroWidth)
            return {Kind::ZeroWidth};
        return {Kind::Group, {}, std::move(inner)};
    }

    QStringView m_p;
    qsizetype m_at = 0;
    bool m_failed = false;
};

// A literal character of the pattern, folded as lines are, written so that the syntax reads it
// as text: ASCII punctuation escaped, and outside a class several characters as one group.
QString literalOf(QStringView text, bool inClass)
{
    // One character may become several: … folds to three dots, written (?:\.\.\.) so that a
    // quantifier after it repeats all three and not just the last.
    const QString folded = FoldedText(text, FoldedLine::Form::Regex);
    QString written;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const QChar c = folded[i];
        // Counts characters, not units: a surrogate pair alone needs no group.
        if (!c.isLowSurrogate())
            ++characters;
        // A backslash before an ASCII letter or digit would make it an escape with a meaning of
        // its own, so these stay bare.
        if (c.unicode() >= 0x80 || isAsciiAlnum(c.unicode()) || c == u' ') {
            written += c;
        } else if (inClass) {
            // By its code: in a class, [: …:] would read as a property, - as a range.
            written += QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
        } else {
            written += u'\\';
            written += c;
        }
    }
    if (!inClass && characters > 1)
        return QStringLiteral("(?:") + written + u')';
    return written;
}

} // namespace

std::optional<QStringList> RequiredLiterals(QStringView pattern)
{
    return LiteralReader(pattern).read();
}

QString FoldedPattern(QStringView pattern)
{
    QString out;
    // Above 0 inside a class, where literalOf() must write neither a group nor bare punctuation.
    int classDepth = 0;
    const qsizetype size = pattern.size();
    const auto characterAt = [&](qsizetype at) {
        return pattern.sliced(at, pattern[at].isHighSurrogate() && at + 1 < size &&
                                          pattern[at + 1].isLowSurrogate()
                                      ? 2
                                      : 1);
    };
    for (qsizetype i = 0; i < size;) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < size) {
            const QChar e = pattern[i + 1];
            if (e == u'Q') {
                const qsizetype end = pattern.indexOf(u"\\E", i + 2);
                const qsizetype stop = end < 0 ? size : end;
                // The quote marks are not copied: each character is written on its own, with the
                // escape it needs, so quoted text stays text after folding.
                for (qsizetype at = i + 2; at < stop;) {
                    const QStringView character = characterAt(at);
                    out += literalOf(character, classDepth > 0);
                    at += character.size();
                }
                i = end < 0 ? size : end + 2;
                continue;
            }
            // \uhhhh, \xhh, \x{h...}: a character given by its code, folded like the others.
            qsizetype digitsFrom = -1, digitsTo = -1, after = -1;
            if (e == u'u' && i + 6 <= size) {
                digitsFrom = i + 2;
                digitsTo = after = i + 6;
            } else if (e == u'x' && i + 2 < size && pattern[i + 2] == u'{') {
                digitsFrom = i + 3;
                // Without a closing brace digitsTo is -1, which the test digitsTo > digitsFrom
                // below turns away.
                digitsTo = pattern.indexOf(u'}', digitsFrom);
                after = digitsTo + 1;
            } else if (e == u'x' && i + 4 <= size) {
                digitsFrom = i + 2;
                digitsTo = after = i + 4;
            }
            bool ok = false;
            const uint code =
                digitsFrom >= 0 && digitsTo > digitsFrom
                    ? pattern.sliced(digitsFrom, digitsTo - digitsFrom).toUInt(&ok, 16)
                    : 0;
            // An ASCII code folds to itself and keeps its escape, since \x2e written as a bare dot
            // would match any character. A surrogate code is no character to fold.
            if (ok && code >= 0x80 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t character = code;
                const QString text = QString::fromUcs4(&character, 1);
                if (FoldedText(text, FoldedLine::Form::Regex) != text) {
                    out += literalOf(text, classDepth > 0);
                    i = after;
                    continue;
                }
            }
            if (e.unicode() < 0x80) { // an escape keeps its meaning
                out += c;
                out += e;
                // Only the backslash and the unit after it are copied here; digits or braces that
                // follow are ASCII and pass through the plain copy at the loop's end.
                i += 2;
                continue;
            }
            const QStringView character = characterAt(i + 1);
            // The backslash before a character beyond ASCII is dropped; literalOf() puts in the
            // escapes that the folded text needs.
            out += literalOf(character, classDepth > 0);
            i += 1 + character.size();
            continue;
        }
        if (c == u'[') {
            ++classDepth;
        } else if (c == u']' && classDepth > 0) {
            --classDepth;
        }
        const QStringView character = characterAt(i);
        // ASCII is copied as it stands, because it may be syntax. A wide full stop folds to a dot
        // that must stay text: it becomes \. outside a class and \x{2e} inside one.
        if (c.unicode() < 0x80 || FoldedText(character, FoldedLine::Form::Regex) == character)
            out += character;
        else
            out += literalOf(character, classDepth > 0);
        i += character.size();
    }
    return out;
}

} // namespace txtmerge
