#pragma once

#include "CleanupFolding.h"
#include "CleanupPhrases.h"
#include "ReplaceRule.h"
#include "RulePattern.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace txtmerge {

// The cleanup rules of a merge, compiled once and read by any number of threads at once (each
// cleaning through a LineCleanup of its own). A plain rule finds its pattern folded (see
// FoldedLine: width, letter case and spaces do not count) and puts its replacement, as it is, in
// the place of what it found. A regular expression is compiled by ICU from its pattern folded by
// NFKC (width does not count, letter case does unless it says (?i)) and matched on the line
// folded alike; its replacement reads $n, ${name} and \ as Java does, and each group it names
// is taken from the line as it was.
//
// The plain patterns and the literals each regular expression's matches must hold are gathered
// into one automaton (CleanupPhrases), so that a line costs one scan and a rule is tried only on
// the lines that hold what it looks for.
class CleanupRules
{
public:
    // The most rules a merge takes: each regular expression holds its compiled form, and each
    // thread a matcher for it.
    static constexpr std::size_t mostRules = 5000;

    struct Part // of a regular expression's replacement
    {
        QString text;   // put as it is
        int group = -1; // or the text of this group
    };
    struct Rule
    {
        ReplaceRule read; // as the file has it
        QString folded;   // a plain rule's pattern, folded
        std::optional<RulePattern> regex;
        std::vector<Part> replacement;
        bool everywhere = false; // a regular expression with no literal known: tried on every line
    };

    // Compiles the enabled rules of sets (each a file's, in the order the files were given),
    // each set's in the order of their "order", then of the file. Nothing when a rule is
    // malformed, with error naming its file and place: a pattern ICU cannot read, a replacement
    // that names a group the pattern has not, more than mostRules. Rules that could only do harm
    // are left out, each with its warning: an empty pattern (or, for a plain rule, one of white
    // space only), and as legado does, a regular expression that ends in an unescaped '|'.
    static std::shared_ptr<const CleanupRules> compile(std::vector<std::vector<ReplaceRule>> sets,
                                                       QString& error, QStringList& warnings);

    const std::vector<Rule>& rules() const { return m_rules; }
    bool empty() const { return m_rules.empty(); }
    // Whether a rule applies to headings; whether one applies to headings and not to the other
    // lines, or the other way round (only then does it matter which lines are headings).
    bool anyForTitles() const { return m_anyForTitles; }
    bool scopesDiffer() const { return m_scopesDiffer; }

    // Hands the rules that may change text, as numbers, in no order and maybe more than once:
    // the plain ones whose pattern it holds and the regular expressions whose literal it holds;
    // folded is the text folded for plain rules.
    template <typename Found> void candidates(QStringView folded, Found&& found) const
    {
        if (!m_phrases.empty())
            m_phrases.scan(folded, found);
    }
    // The same for a line's stored bytes, by the quick fold; false when the line needs to be
    // folded whole, and found may have been given some rules.
    template <typename Found>
    bool quickCandidates(const char* stored, std::size_t size, Found&& found) const
    {
        if (m_phrases.empty())
            return true;
        std::uint32_t state = 0;
        return m_quickFold.fold(stored, size,
                                [&](char16_t unit) { state = m_phrases.step(state, unit, found); });
    }
    // The regular expressions that no literal picks: candidates on every line.
    const std::vector<std::uint32_t>& everywhere() const { return m_everywhere; }

    // Bytes of memory the compiled rules hold, about (ICU does not tell its own).
    std::size_t memoryUsed() const { return m_memory; }

private:
    std::vector<Rule> m_rules;
    CleanupPhrases m_phrases;
    QuickFold m_quickFold{FoldedLine::Form::Plain};
    std::vector<std::uint32_t> m_everywhere;
    bool m_anyForTitles = false;
    bool m_scopesDiffer = false;
    std::size_t m_memory = 0;
};

} // namespace txtmerge
