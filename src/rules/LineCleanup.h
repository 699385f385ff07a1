#pragma once

#include "CleanupFolding.h"
#include "CleanupRules.h"
#include "text/LineList.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace txtmerge {

class LineList;

// Which lines are titles, for the rules' title scope: the lines a book makes headings of. One
// thread's: a heading test that keeps a matcher is not shared.
class CleanupTitles
{
public:
    virtual ~CleanupTitles() = default;
    // line: its stored bytes (see LineList::storedBytes).
    virtual bool isTitle(const char* line, std::size_t size) = 0;
};

// Cleans lines by the rules of a merge, before anything else sees them: each rule that applies
// to a line (title or not, and to this book) rewrites it where it finds its pattern, in the
// rules' order, each on what the ones before it left. A line that the rules leave blank is
// deleted, its break with it; a line no rule touches stays as it was, byte for byte. When a
// regular expression exceeds ICU's limits on a line, that line stays as it was and the rule
// is told of (Outcome::exceeded). One thread's; the rules are shared. Each regular expression
// is matched by a RuleMatcher made for the line, so that no backtracking stack outlives it.
class LineCleanup
{
public:
    // A longer line (in its stored bytes) is left as it is: no paragraph is, and the folding's
    // buffers stay bounded.
    static constexpr std::size_t mostBytes = std::size_t(64) << 10;
    // ICU's steps a match of a rule may take on a line (about 6 ms), far more than any sane rule
    // takes on a line of a novel; its backtracking stack is RuleMatcher's default.
    static constexpr std::int32_t timeLimit = 50;
    // A rule that ran past its limit on this many lines of one clean() is not tried on the rest
    // of them, so that a rule built to backtrack costs a few limits a piece, not one a line.
    static constexpr int mostExceeded = 3;
    // Bytes of memory each one may hold at most, besides the rules: the folding's buffers for a
    // line of mostBytes, and a matcher's backtracking stack (one at a time).
    static constexpr std::size_t mostMemory = std::size_t(3) << 20;

    // bookName: the name a rule's scope and excludeScope are looked up by.
    LineCleanup(std::shared_ptr<const CleanupRules> rules, const QString& bookName);
    ~LineCleanup();
    LineCleanup(const LineCleanup&) = delete;
    LineCleanup& operator=(const LineCleanup&) = delete;

    // A rule that changed a line: the line's number among those cleaned (from 0), the rule's
    // among rules(), and with keepTexts the line before and after it; deleted on the last rule
    // of a line the rules left blank.
    struct Hit
    {
        qsizetype line = 0;
        int rule = 0;
        QString before;
        QString after;
        bool deleted = false;
    };
    struct Exceeded
    {
        qsizetype line = 0;
        int rule = 0;
    };
    struct Outcome
    {
        std::vector<Hit> hits;
        std::vector<Exceeded> exceeded;
        qsizetype lines = 0; // cleaned
        // The lines the rules deleted or made several of: each one's place and the lines made.
        std::vector<std::pair<qsizetype, qsizetype>> reshaped;
        qsizetype rewritten = 0;
        qsizetype deleted = 0;
        void clear() { *this = Outcome(); }
    };

    // The lines of in, cleaned, into out (cleared first). titles: which are headings (null: none
    // is). The first line of in may go on from the piece before (firstContinues) and the last in
    // the next (lastOpen): parts of a line too long to clean, left as they are. A rewritten line
    // whose replacement holds a line break becomes several lines.
    // givenUp: per rule, whether it is not to be tried on these lines at all (null: each is).
    void clean(const LineList& in, LineList& out, CleanupTitles* titles, bool firstContinues,
               bool lastOpen, bool keepTexts, Outcome& outcome,
               const std::vector<std::uint8_t>* givenUp = nullptr);
    // One title (a chapter's, from its file's name) as the title rules leave it; as it was when
    // they would leave nothing or one exceeds its limits.
    QString cleanTitle(const QString& title);

    const CleanupRules& rules() const { return *m_rules; }
    std::size_t memoryUsed() const;

private:
    enum class Fate
    {
        Kept,
        Rewritten,
        Deleted,
        Exceeded
    };
    // The rules that may change text, in their order, into m_candidates.
    void gather(bool title);
    // The rules that may change the line, of any scope, into m_quick by the quick scan of its
    // stored bytes; false when the line needs to be folded whole for it.
    bool quickGather(const LineList::Bytes& line);
    // m_quick's rules for the line's scope, with those tried everywhere, into m_candidates.
    void takeQuick(bool title);
    // Whether a rule tried on every line may find something in it: on the line quickly folded,
    // so that a line none finds anything in is not decoded nor folded whole.
    bool everywhereFinds(const LineList::Bytes& line);
    // Whether it matters to the line's rules that it is a title (m_quick's, when quickGathered).
    bool scopeMatters(bool quickGathered) const;
    // quickGathered: m_quick holds the line's rules.
    Fate cleanLine(QStringView line, bool title, QString& text, qsizetype lineIndex,
                   Outcome* outcome, bool keepTexts, bool quickGathered);
    // The rule applied to text into out; false when it found nothing.
    bool applyPlain(const CleanupRules::Rule& rule, QStringView text, QString& out);
    RuleMatcher::Outcome applyRegex(std::size_t number, QStringView text, QString& out);

    std::shared_ptr<const CleanupRules> m_rules;
    std::vector<std::uint8_t> m_forTitles; // per rule: applies to titles of this book
    std::vector<std::uint8_t> m_forOthers; // and to its other lines
    bool m_needsTitles = false;            // the two differ for some rule
    bool m_everywhere = false;   // a regular expression of no literal applies: every line is tried
    std::vector<int> m_exceeded; // per rule: lines of the clean() it ran past its limit on
    FoldedLine m_plain;
    bool m_plainFolded = false; // m_plain holds the text being cleaned, with its sources
    FoldedLine m_regex;
    enum class Folded : std::uint8_t
    {
        Not,
        Text,
        WithSources
    };
    Folded m_regexFolded = Folded::Not; // what m_regex holds of the text being cleaned
    std::vector<char16_t> m_units;
    std::vector<std::uint32_t> m_candidates;
    std::vector<std::uint32_t> m_quick;
    std::optional<QuickFold> m_quickRegex; // made when a rule tried everywhere first needs it
    std::vector<char16_t> m_everywhereText;
    std::vector<std::uint8_t> m_seen; // per rule, while gathering
    QString m_applied;
};

} // namespace txtmerge
