#pragma once

#include "HeadingRule.h"
#include "RulePattern.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

namespace txtmerge {

// Heading rules compiled once, with the exclusions that keep body lines out of what they find.
// Which lines a rule may find at all: lines of at most mostCharacters once their blanks
// (spaces, tabs, ideographic spaces) are trimmed. A rule's pattern is matched with ^ and $ at
// the line's ends (as legado matches its rules over a text with MULTILINE), the line given
// after a line break, so that a look-behind for a blank (?<=\s) finds one before the line.
// Immutable once made: the threads of a merge may share one.
class HeadingRuleSet
{
public:
    static constexpr int mostCharacters = 64;

    struct Rule
    {
        HeadingRule rule;
        RulePattern pattern;
        // Of these, a line holds one for the pattern to find it (HeadingNeededTexts); none when
        // the pattern's form does not tell.
        QStringList needed;
    };

    // The program's own rules (HeadingRules.json) and exclusions: 第N章 and its like, Chapter N,
    // numbered, bracketed and starred titles, a number alone; a line ending as a sentence is
    // none of them, and 部分, 部队, 集合, 节课, 回合 and their like are never headings.
    static HeadingRuleSet shipped();
    // Those of the shipped rules that have these names.
    static HeadingRuleSet shippedRules(const QStringList& names);
    // The rules file the program ships, as it is: a legado TOC rule file, with kinds.
    static QByteArray shippedJson();

    // One rule from --chapter-pattern: a heading is a short line it matches anywhere, the line
    // trimmed of its blanks (anchor it with ^ to match at the start). The shipped exclusions
    // hold. Nothing with error set to ICU's words and the place.
    static std::optional<HeadingRuleSet> ofPattern(const QString& pattern, QString& error);

    // The enabled rules of a rules file's text (legado's TOC-rule JSON: a list of {"name",
    // "rule", "example", "enable", "serialNumber"}, and "kind" where it is ours), in the order
    // of their serial numbers, with the shipped exclusions. A rule ICU cannot compile, or one
    // with an empty pattern, is left out and named in skipped ("name: the reason"). Nothing with
    // error set to what is wrong and where ("line 3, column 7: …", "rule 4: …") when the text
    // is no such list.
    static std::optional<HeadingRuleSet> ofJson(const QByteArray& json, QString& error,
                                                QStringList& skipped);
    // The enabled rules of a list (see ParseHeadingRules), in its order, with the shipped
    // exclusions; a rule ICU cannot compile, or one with an empty pattern, is left out and named
    // in skipped.
    static HeadingRuleSet ofRules(const std::vector<HeadingRule>& rules, QStringList& skipped);

    // A line any rule finds that pattern finds too is no heading (--heading-exclude). False with
    // error set when ICU cannot compile it.
    bool addExclusion(const QString& pattern, QString& error);

    const std::vector<Rule>& rules() const { return m_rules; }
    const std::vector<RulePattern>& exclusions() const { return m_exclusions; }
    // Whether the rules see the line trimmed of its blanks, and no line break before it.
    bool trimmedInput() const { return m_trimmed; }

private:
    HeadingRuleSet();
    std::vector<Rule> m_rules;
    std::vector<RulePattern> m_exclusions;
    bool m_trimmed = false;
};

} // namespace txtmerge
