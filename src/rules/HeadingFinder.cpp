/*
 * Picks one rule for a book from a sample of its lines, then runs the later lines through that
 * rule and gives each heading it finds a level. Sampled lines go through prepare(), which fills
 * m_input and m_title, and through find() for the rules in turn; the counts kept in each Matcher
 * are what choose() weighs. After that headingOf() discards lines by cheap checks on their bytes
 * before it decodes them and runs the regular expression, and place() turns the kind into a level.
 * The levels rest on the headings placed before, so lines must come in book order and once each,
 * with choose() called before headingOf().
 */
#include "HeadingFinder.h"

#include "RulePattern.h"
#include "text/BlankBytes.h"
#include "text/CharacterCount.h"

#include <algorithm>
#include <vector>

namespace txtmerge {

// A rule's needed texts: a line holds one of them, or the rule cannot find it. A bit for each
// character of the Basic Multilingual Plane that begins one, then the texts compared where such a
// character stands.
class TextSieve
{
public:
    explicit TextSieve(const QStringList& texts)
    {
        // With no texts m_bits stays unallocated, which is how empty() tells that there is nothing
        // to sieve by.
        if (texts.isEmpty())
            return;
        m_bits.assign(65536 / 64, 0);
        for (const QString& text : texts) {
            const char16_t first = text.front().unicode();
            // For 第, U+7B2C or 31532, this sets bit 44 of word 492. Texts that share a first
            // character share the bit, so a set bit only means that the texts must be compared.
            m_bits[first / 64] |= std::uint64_t(1) << (first % 64);
            m_texts.push_back(text);
            m_bytes.push_back(text.toUtf8());
        }
    }
    bool empty() const { return m_bits.empty(); }

    // Whether text holds one of the texts.
    bool passes(QStringView text) const
    {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (begins(text[i].unicode()))
                for (const QString& needed : m_texts)
                    if (text.sliced(i).startsWith(needed))
                        return true;
        return false;
    }
    // The same for stored UTF-8, read without decoding it whole.
    bool passes(const char* bytes, std::size_t size) const
    {
        // The cast to unsigned char keeps bytes from 0x80 up from turning negative where char is
        // signed.
        const auto byte = [&](std::size_t i) {
            return char16_t(static_cast<unsigned char>(bytes[i]));
        };
        for (std::size_t i = 0; i < size;) {
            const char16_t lead = byte(i);
            std::size_t length = 1;
            char16_t c = lead;
            if (lead >= 0xE0 && lead < 0xF0 && i + 2 < size) {
                // The bytes E7 AC AC give 0x7000, 0xB00 and 0x2C, which together are U+7B2C, the
                // same number the constructor set a bit for. A sequence cut short by the end of
                // the line fails the size test and falls through to the last branch, which steps
                // one byte.
                c = char16_t((lead & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 |
                             (byte(i + 2) & 0x3F));
                length = 3;
            } else if (lead >= 0xC0 && lead < 0xE0 && i + 1 < size) {
                c = char16_t((lead & 0x1F) << 6 | (byte(i + 1) & 0x3F));
                length = 2;
            } else if (lead >= 0x80) {
                c = 0; // past U+FFFF, or a byte that goes on a character: begins no text
            }
            if (c != 0 && begins(c))
                for (const QByteArray& needed : m_bytes)
                    if (QByteArrayView(bytes + i, size - i).startsWith(needed))
                        return true;
            i += length;
        }
        return false;
    }

private:
    // Needs a sieve that is not empty: without texts there is no word to index, so callers ask
    // empty() before passes().
    bool begins(char16_t c) const { return m_bits[c / 64] >> (c % 64) & 1; }

    std::vector<std::uint64_t> m_bits;
    std::vector<QString> m_texts;
    std::vector<QByteArray> m_bytes;
};

struct HeadingFinder::Matcher
{
    RuleMatcher matcher;
    QString name;
    QString openings;      // none: any
    TextSieve needed;      // none: any
    bool exceeded = false; // told once
    // The sample's count.
    int count = 0;
    // Place in the sample of the last heading counted. It starts at 0, which is also a real place,
    // so counted tells whether it means anything yet.
    std::uint64_t lastCounted = 0;
    bool counted = false;
    bool opensFile = false; // found a file's first line that is not blank
};

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

QStringView trimBlanks(QStringView line)
{
    while (!line.isEmpty() && isBlank(line.front()))
        line = line.mid(1);
    while (!line.isEmpty() && isBlank(line.back()))
        line.chop(1);
    return line;
}

// The first character of stored UTF-8, or 0 when it is none that an opening may be: past the
// Basic Multilingual Plane, or no well-formed character.
char16_t firstCharacter(const char* bytes, std::size_t size)
{
    const auto byte = [&](std::size_t i) { return char16_t(static_cast<unsigned char>(bytes[i])); };
    if (size >= 1 && byte(0) < 0x80)
        return byte(0);
    // Lead bytes C0 and C1 could only begin overlong forms, so they fall through to 0, as do stray
    // continuation bytes and characters cut off by the end.
    if (size >= 2 && byte(0) >= 0xC2 && byte(0) < 0xE0)
        return char16_t((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F));
    if (size >= 3 && byte(0) >= 0xE0 && byte(0) < 0xF0)
        return char16_t((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
    return 0;
}

// A line of more bytes than this, blanks aside, holds more characters than a heading may:
// none takes more than four bytes.
constexpr std::size_t mostBytes = 4 * HeadingRuleSet::mostCharacters;

} // namespace

HeadingFinder::HeadingFinder(const HeadingRuleSet& rules) : m_rules(rules)
{
    // Matchers stand in the order of rules.rules(), so m_choice indexes both lists.
    m_matchers.reserve(rules.rules().size());
    for (const HeadingRuleSet::Rule& rule : rules.rules())
        m_matchers.push_back({RuleMatcher(rule.pattern), rule.rule.name, rule.rule.openings,
                              TextSieve(rule.needed)});
    // The first exclusion is reported under a fixed name and the others by their pattern's text.
    // Their openings and needed texts are left empty, so find() goes straight to the regular
    // expression for them.
    int number = 0;
    for (const RulePattern& exclusion : rules.exclusions())
        m_exclusions.push_back(
            {RuleMatcher(exclusion),
             number++ == 0 ? QStringLiteral("shipped exclusion") : exclusion.text(),
             {},
             TextSieve({})});
}

// Defined here because Matcher is complete only in this file, and destroying the vectors needs its
// full type.
HeadingFinder::~HeadingFinder() = default;

const HeadingRule* HeadingFinder::chosenRule() const
{
    return m_choice < 0 ? nullptr : &m_rules.rules()[std::size_t(m_choice)].rule;
}

bool HeadingFinder::prepare(QStringView line)
{
    const QStringView trimmed = trimBlanks(line);
    // The size is in UTF-16 units and leaves out the blanks at the ends, so a deeply indented
    // short line still passes.
    if (trimmed.isEmpty() || trimmed.size() > HeadingRuleSet::mostCharacters)
        return false;
    m_input.clear();
    if (m_rules.trimmedInput()) {
        m_input.append(trimmed);
        // m_title is a view into m_input, so it is set after the last append, which may move the
        // text, and holds until the next prepare(). Callers that keep the title copy it with
        // toString().
        m_title = m_input;
    } else {
        // Here the rules see a line break and then the line with its blanks. The break is no blank
        // to trimBlanks(), so the title is taken from the second character on.
        m_input.append(u'\n');
        m_input.append(line);
        m_title = trimBlanks(QStringView(m_input).mid(1));
    }
    return true;
}

HeadingFinder::Match HeadingFinder::find(Matcher& matcher, qsizetype* start)
{
    // The cheap tests come before the regular expression. The opening is compared with the title,
    // not the input, which may begin with a line break or blanks.
    if (!matcher.openings.isEmpty() && (m_title.isEmpty() || m_title.front().isSurrogate() ||
                                        !matcher.openings.contains(m_title.front())))
        return Match::NotFound;
    if (!matcher.needed.empty() && !matcher.needed.passes(m_input))
        return Match::NotFound;
    // An empty match finds a heading too, as Java's find() does for legado: "^" makes every
    // short line one.
    qsizetype at = 0;
    switch (matcher.matcher.find(m_input, &at)) {
    case RuleMatcher::Outcome::Found:
        if (start)
            *start = at;
        return Match::Found;
    case RuleMatcher::Outcome::NotFound:
        return Match::NotFound;
    case RuleMatcher::Outcome::Exceeded:
        break;
    }
    // The flag is set before the callback, so a rule is reported once, though it is still tried on
    // later lines.
    if (!matcher.exceeded) {
        matcher.exceeded = true;
        if (exceeded)
            exceeded(matcher.name);
    }
    return Match::Exceeded;
}

bool HeadingFinder::excluded()
{
    for (Matcher& exclusion : m_exclusions)
        if (find(exclusion) != Match::NotFound)
            return true; // past its limits too: the line stays a paragraph
    return false;
}

void HeadingFinder::sample(const char* bytes, std::size_t size)
{
    const std::size_t leading = blankbytes::leading(bytes, size);
    const std::size_t trailing = blankbytes::trailing(bytes + leading, size - leading);
    if (size - leading - trailing > mostBytes) {
        // The line is measured without being decoded to text, and still moves the sample on, plus
        // one for its line break; otherwise the distances between headings and the sample's size
        // would come out too small.
        m_sampled += CharactersOfUtf8(bytes, size) + 1;
        m_atFileStart = false; // text: no heading is this long
        return;
    }
    sample(QString::fromUtf8(bytes, qsizetype(size)));
}

void HeadingFinder::fileBegins()
{
    m_atFileStart = true;
}

void HeadingFinder::sample(QStringView line)
{
    // The line's own place, taken before its length is added; a match's start is added to it
    // below.
    const std::uint64_t at = m_sampled;
    m_sampled += std::uint64_t(line.size()) + 1;
    bool blank = true;
    for (const QChar c : line)
        blank = blank && (c == u' ' || c == u'\t' || c == u'\u3000');
    const bool opensFile = m_atFileStart && !blank;
    if (!blank)
        m_atFileStart = false;
    if (!prepare(line))
        return;
    bool found = false;
    for (Matcher& matcher : m_matchers) {
        qsizetype start = 0;
        if (find(matcher, &start) != Match::Found)
            continue;
        // Exclusions are costly and do not depend on the rule, so they run once, at the first rule
        // that finds the line. This comes before any count, so an excluded line counts for no
        // rule.
        if (!found) {
            found = true;
            if (excluded())
                return;
        }
        matcher.opensFile = matcher.opensFile || opensFile;
        const std::uint64_t place = at + std::uint64_t(start);
        // lastCounted moves only when a heading counts. With matches at 0, 600 and 1100, the first
        // counts, the second is too near, and the third counts because it is measured from 0, not
        // from 600. A long dense list therefore still counts about once per passage.
        if (!matcher.counted || place > matcher.lastCounted + countedApart) {
            ++matcher.count;
            matcher.lastCounted = place;
            matcher.counted = true;
        }
    }
    if (found && !m_sampleHasChapters) {
        // Whether the book has chapters, for its 第N节 to be sections, whichever rule wins.
        const std::optional<HeadingKind> kind = HeadingKindOfText(m_title);
        m_sampleHasChapters =
            (!kind || *kind == HeadingKind::Chapter) && m_title.startsWith(u'第');
    }
}

void HeadingFinder::choose()
{
    m_chosen = true;
    // The strict comparison keeps the earlier rule on a tie. A rule too sparse does not raise
    // m_chosenCount, so it cannot shut out a later one with fewer matches. In a sample of 512000
    // characters, 10 headings cover 500000 and fail, 11 cover 550000 and pass, unless one opened a
    // file. If none qualifies, m_choice stays -1 and headingOf() finds nothing.
    for (std::size_t i = 0; i < m_matchers.size(); ++i)
        if (m_matchers[i].count > m_chosenCount &&
            (m_matchers[i].opensFile ||
             std::uint64_t(m_matchers[i].count) * sparsest >= m_sampled)) {
            m_chosenCount = m_matchers[i].count;
            m_choice = int(i);
        }
}

bool HeadingFinder::prepareBytes(const char* bytes, std::size_t size)
{
    const std::size_t leading = blankbytes::leading(bytes, size);
    const std::size_t trailing = blankbytes::trailing(bytes + leading, size - leading);
    return leading + trailing < size && size - leading - trailing <= mostBytes &&
           prepare(QString::fromUtf8(bytes, qsizetype(size)));
}

std::optional<QString> HeadingFinder::titleByAnyRule(const char* bytes, std::size_t size)
{
    if (!prepareBytes(bytes, size))
        return std::nullopt;
    // The first rule that finds the line settles it: when an exclusion matches too, the other
    // rules are not tried, since the exclusions would answer the same.
    for (Matcher& matcher : m_matchers)
        if (find(matcher) == Match::Found)
            return excluded() ? std::nullopt : std::optional(m_title.toString());
    return std::nullopt;
}

std::optional<Heading> HeadingFinder::headingOf(const char* bytes, std::size_t size)
{
    if (m_choice < 0)
        return std::nullopt;
    const std::size_t leading = blankbytes::leading(bytes, size);
    const std::size_t trailing = blankbytes::trailing(bytes + leading, size - leading);
    if (leading + trailing == size || size - leading - trailing > mostBytes)
        return std::nullopt;
    // The rule's openings, read from the bytes: most lines go no further.
    const QString& openings = m_matchers[std::size_t(m_choice)].openings;
    if (!openings.isEmpty()) {
        // Read past the leading blanks, so that it is the character find() will see at the front
        // of m_title.
        const char16_t first = firstCharacter(bytes + leading, size - leading);
        if (first == 0 || !openings.contains(QChar(first)))
            return std::nullopt;
    }
    const TextSieve& needed = m_matchers[std::size_t(m_choice)].needed;
    // The whole line is sieved, blanks included, because the rule's input may keep them.
    if (!needed.empty() && !needed.passes(bytes, size))
        return std::nullopt;
    return headingOf(QString::fromUtf8(bytes, qsizetype(size)));
}

std::optional<Heading> HeadingFinder::headingOf(QStringView line)
{
    if (m_choice < 0 || !prepare(line))
        return std::nullopt;
    if (find(m_matchers[std::size_t(m_choice)]) != Match::Found || excluded())
        return std::nullopt;
    // What the title itself says goes before the rule's kind, so one rule can yield volumes,
    // chapters and sections.
    const HeadingKind kind =
        HeadingKindOfText(m_title).value_or(m_rules.rules()[std::size_t(m_choice)].rule.kind);
    return place(kind, m_title.toString());
}

Heading HeadingFinder::untitledChapter(const QString& title)
{
    // place() would mark a chapter as seen, and a later 第N节 would then become a section in a book
    // without chapters of its own. The level it sets does stay, so a section after it may sit
    // below it.
    const bool seen = m_chapterSeen;
    Heading heading = place(HeadingKind::Chapter, title);
    m_chapterSeen = seen; // a file's name tells nothing of the book's headings
    return heading;
}

Heading HeadingFinder::place(HeadingKind kind, const QString& title)
{
    bool ownKind = true;
    // The second test catches a section before any volume or chapter, which would have nothing to
    // sit below.
    if (kind == HeadingKind::Section &&
        ((!m_sampleHasChapters && !m_chapterSeen) || m_lastLevel == 0)) {
        kind = HeadingKind::Chapter;
        ownKind = false; // a section standing in for a chapter: the book has none yet
    }
    Heading heading{.kind = kind, .title = title};
    switch (kind) {
    case HeadingKind::Volume:
        m_volumeSeen = true;
        heading.level = 1;
        m_lastLevel = 1;
        break;
    case HeadingKind::Chapter:
        // A section that stands in does not count as a chapter seen, so in a book of sections
        // alone the following ones become chapters beside it instead of nesting under the first.
        m_chapterSeen = m_chapterSeen || ownKind;
        heading.level = m_volumeSeen ? 2 : 1;
        m_lastLevel = heading.level;
        break;
    case HeadingKind::Section:
        // m_lastLevel is left alone, so sections in a row are siblings: volume 1, chapter 2, then
        // sections 3 and 3. Without a volume, the chapter is 1 and its sections 2.
        heading.level = m_lastLevel + 1;
        break;
    }
    return heading;
}

FoundHeadings FindHeadings(const QStringList& lines, const HeadingRuleSet& rules)
{
    HeadingFinder finder(rules);
    // fileBegins() is not called between lines, so they count as one file and only the first line
    // that is not blank can open it.
    for (qsizetype i = 0; i < lines.size() && !finder.sampleFull(); ++i)
        finder.sample(lines[i]);
    finder.choose();
    FoundHeadings found;
    if (const HeadingRule* rule = finder.chosenRule())
        found.rule = rule->name;
    found.count = finder.chosenCount();
    // Starts again from the first line: sampling places no headings, so the levels are still
    // untouched.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (std::optional<Heading> heading = finder.headingOf(lines[i]))
            found.headings.emplace_back(i, std::move(*heading));
    return found;
}

} // namespace txtmerge
