#pragma once

#include "HeadingRuleSet.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace txtmerge {

class RuleMatcher;

// A heading as the book's contents hold it: what it is, its level there (1 at the top), and its
// text, the line without the blanks at its ends.
struct Heading
{
    HeadingKind kind = HeadingKind::Chapter;
    int level = 1;
    QString title;
};

// Finds a book's headings, line by line in the book's order, by one rule of a set: the rule that
// finds the most headings in the book's first sampleCharacters characters (line breaks count as
// one), as legado picks its TOC rule. A heading within countedApart characters of the last one
// counted for the same rule does not count again, so that a list of short numbered lines in one
// passage counts once; on a tie the rule listed first wins, and a rule that finds nothing is
// never chosen, nor one that finds only a few lines of a long text: its headings must open a
// file (a chapter file's first line) or come at least every sparsest characters of the sample
// on average, else a few lines of text that happen to look like headings ("[1] …", "12") would
// cut the book into chapters. Levels come from what each heading is (HeadingKindOfText, else its
// rule's kind): a volume is at level 1 and holds the chapters after it (at level 2, else 1), a
// section sits below the heading before it, and is a section only where the book has chapters too
// (its sample, or a chapter before it): 第N节 in a book without 第N章 is a chapter. A rule or
// exclusion that runs past ICU's limits on a line leaves that line no heading, and is told to
// exceeded, once each. One thread's; the rule set outlives it.
class HeadingFinder
{
public:
    static constexpr std::uint64_t sampleCharacters = 512'000;
    static constexpr std::uint64_t countedApart = 1'000;
    // The length past which a chapter with no heading inside is cut anyway.
    static constexpr std::uint64_t sparsest = 50'000;

    explicit HeadingFinder(const HeadingRuleSet& rules);
    ~HeadingFinder();
    HeadingFinder(const HeadingFinder&) = delete;
    HeadingFinder& operator=(const HeadingFinder&) = delete;

    // The choice: the book's lines from its start, until the sample is full (or the book ends),
    // then choose(). A line is its stored UTF-8 bytes or its text; fileBegins() before each
    // file's first (the lines begin a file to start with).
    void fileBegins();
    void sample(const char* bytes, std::size_t size);
    void sample(QStringView line);
    bool sampleFull() const { return m_sampled >= sampleCharacters; }
    void choose();
    bool chosen() const { return m_chosen; }
    // The rule chosen and how many headings it counted in the sample; null when none found any.
    const HeadingRule* chosenRule() const;
    int chosenCount() const { return m_chosenCount; }

    // Once chosen: whether the next line of the book is a heading, and which.
    std::optional<Heading> headingOf(const char* bytes, std::size_t size);
    std::optional<Heading> headingOf(QStringView line);
    // A chapter that no heading names (a file without one), titled title.
    Heading untitledChapter(const QString& title);

    // Without a choice and without levels: whether any rule of the set finds the line (its
    // stored UTF-8), and its title. For a check that reads lines one by one.
    std::optional<QString> titleByAnyRule(const char* bytes, std::size_t size);

    // A rule or exclusion that ran past its limits, by its name; once each.
    std::function<void(const QString& rule)> exceeded;

private:
    struct Matcher;
    enum class Match
    {
        Found,
        NotFound,
        Exceeded
    };
    // A line short enough to be a heading, as the rules see it; false for any other.
    bool prepare(QStringView line);
    // The line's bytes as prepare() takes them, when they may be a heading at all.
    bool prepareBytes(const char* bytes, std::size_t size);
    Match find(Matcher& matcher, qsizetype* start = nullptr);
    bool excluded();
    Heading place(HeadingKind kind, const QString& title);

    const HeadingRuleSet& m_rules;
    std::vector<Matcher> m_matchers;   // one a rule, in the set's order
    std::vector<Matcher> m_exclusions; // one an exclusion
    QString m_input;                   // the line as the rules see it
    QStringView m_title;               // in m_input: the line without blanks at its ends
    // The sample's counts.
    std::uint64_t m_sampled = 0;
    bool m_chosen = false;
    int m_choice = -1;
    int m_chosenCount = 0;
    bool m_sampleHasChapters = false;
    bool m_atFileStart = true; // no line of the file that is not blank sampled yet
    // The levels so far.
    bool m_volumeSeen = false;
    bool m_chapterSeen = false;
    int m_lastLevel = 0; // of the last volume or chapter; 0 before the first
};

// The headings of lines, as a book of them would have them: the choice over the first of them,
// then each line in turn. For a preview: the rule chosen and its count, each heading with the
// place (from 0) of its line.
struct FoundHeadings
{
    QString rule; // empty when no rule found any heading
    int count = 0;
    std::vector<std::pair<qsizetype, Heading>> headings;
};
FoundHeadings FindHeadings(const QStringList& lines, const HeadingRuleSet& rules);

} // namespace txtmerge
